#include "host/files/w32atomic.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "host/files/w32file.h"
#include "host/test/w32test_atomic.h"

namespace {

using w32test::AtomicWriteStep;

std::mutex g_fail_mutex;  // guards the injected failure
AtomicWriteStep g_fail_at = AtomicWriteStep::kNone;
std::string g_fail_folder;  // empty: every folder
std::atomic<unsigned> g_sequence{0};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The step at which the write of `target` is to fail; kNone for none.
AtomicWriteStep FailingStep(const std::string& target) {
  const std::lock_guard<std::mutex> lock(g_fail_mutex);
  if (!g_fail_folder.empty() && FolderOf(target) != g_fail_folder) return AtomicWriteStep::kNone;
  return g_fail_at;
}

constexpr char kTemporaryMark[] = ".tmp";

// A number as std::to_string writes it: digits without a leading zero.
bool ParseUnsigned(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// The file a temporary named `name` was to replace, and its writer, when the
// name is exactly as CreateTemporary makes them.
bool ParseTemporaryName(const std::string& name, std::string& target, pid_t& writer) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos || mark == 0) return false;
  const std::string tail = name.substr(mark + sizeof kTemporaryMark - 1);
  const size_t dash = tail.find('-');
  uint64_t pid = 0;
  uint64_t sequence = 0;
  if (dash == std::string::npos || !ParseUnsigned(tail.substr(0, dash), pid) ||
      !ParseUnsigned(tail.substr(dash + 1), sequence) || pid == 0 || pid > INT32_MAX || sequence > UINT32_MAX)
    return false;
  target = name.substr(0, mark);
  writer = static_cast<pid_t>(pid);
  return true;
}

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9; }

// When process `pid` began, in seconds of the wall clock, and whether it is a
// zombie; false when /proc does not tell. The kernel counts a process's start
// in clock ticks since the boot.
bool ProcessStart(pid_t pid, double& start, bool& zombie) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  const size_t name_end = stat.rfind(')');  // "pid (name) state ...": the name may hold anything
  if (name_end == std::string::npos) return false;
  std::istringstream fields(stat.substr(name_end + 1));
  char state = 0;
  fields >> state;
  std::string skipped;
  for (int field = 4; field < 22; ++field) fields >> skipped;
  uint64_t ticks = 0;
  timespec now{}, since_boot{};
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (!(fields >> ticks) || ticks_per_second <= 0 || clock_gettime(CLOCK_REALTIME, &now) != 0 ||
      clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0)
    return false;
  start =
      Seconds(now) - Seconds(since_boot) + static_cast<double>(ticks) / static_cast<double>(ticks_per_second);
  zombie = state == 'Z';
  return true;
}

// Whether the process that last wrote a temporary at `written` may still be
// writing it.
bool WriterMayRun(pid_t pid, const timespec& written) {
  constexpr double kSpareSeconds = 2.0;
  if (pid == getpid()) return true;
  if (kill(pid, 0) != 0 && errno == ESRCH) return false;
  double start = 0;
  bool zombie = false;
  if (!ProcessStart(pid, start, zombie)) return true;
  return !zombie && start <= Seconds(written) + kSpareSeconds;
}

// A new file beside `path`, open for writing, whose name no other writer uses.
int CreateTemporary(const std::string& path, unsigned mode, std::string& temporary, AtomicWriteStep failing) {
  if (failing == AtomicWriteStep::kCreate) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + kTemporaryMark + std::to_string(getpid()) + "-" + std::to_string(g_sequence++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const void* data, size_t size, AtomicWriteStep failing) {
  if (failing == AtomicWriteStep::kWrite) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The old file's permission bits carry over to its replacement.
void KeepMode(int fd, const std::string& path) {
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
}

bool SyncAndClose(int fd, AtomicWriteStep failing) {
  const bool synced = failing != AtomicWriteStep::kSync && fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

bool Rename(const std::string& from, const std::string& to, AtomicWriteStep failing) {
  return failing != AtomicWriteStep::kRename && rename(from.c_str(), to.c_str()) == 0;
}

// Makes the rename itself durable. Some file systems cannot sync a folder;
// the file is in place by then, so that is not a failure.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

namespace w32test {
void FailAtomicWriteAt(AtomicWriteStep step, const std::string& folder) {
  const std::lock_guard<std::mutex> lock(g_fail_mutex);
  g_fail_at = step;
  g_fail_folder = step == AtomicWriteStep::kNone ? std::string() : folder;
}
}  // namespace w32test

namespace host {

bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned new_file_mode) {
  if (path == nullptr || *path == '\0' || (data == nullptr && size > 0)) return false;
  const std::string target = ResolvePath(path);
  const AtomicWriteStep failing = FailingStep(target);
  std::string temporary;
  const int fd = CreateTemporary(target, new_file_mode, temporary, failing);
  if (fd < 0) return false;
  KeepMode(fd, target);
  const bool written = WriteAll(fd, data, size, failing);
  if (!SyncAndClose(fd, failing) || !written || !Rename(temporary, target, failing)) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

int RemoveStaleTemporaries(const char* folder, const std::function<bool(const std::string& name)>& replaced) {
  if (folder == nullptr || *folder == '\0') return 0;
  const std::string resolved = ResolvePath(folder);
  DIR* listing = opendir(resolved.c_str());
  if (listing == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    std::string target;
    pid_t writer = 0;
    struct stat file;
    if (!ParseTemporaryName(entry->d_name, target, writer) || !replaced(target) ||
        fstatat(dirfd(listing), entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
        WriterMayRun(writer, file.st_mtim))
      continue;
    if (unlinkat(dirfd(listing), entry->d_name, 0) == 0) ++removed;
  }
  closedir(listing);
  return removed;
}

}  // namespace host
