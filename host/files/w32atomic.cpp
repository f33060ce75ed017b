#include "host/files/w32atomic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/test/w32test_atomic.h"
#include "host/files/w32file.h"

namespace {

using w32test::AtomicWriteStep;

std::atomic<AtomicWriteStep> g_fail_at{AtomicWriteStep::kNone};
std::atomic<unsigned> g_sequence{0};

bool Injected(AtomicWriteStep step) { return g_fail_at.load() == step; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside `path`, open for writing, whose name no other writer uses.
int CreateTemporary(const std::string& path, unsigned mode, std::string& temporary) {
  if (Injected(AtomicWriteStep::kCreate)) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(g_sequence++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const void* data, size_t size) {
  if (Injected(AtomicWriteStep::kWrite)) return false;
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

bool SyncAndClose(int fd) {
  const bool synced = !Injected(AtomicWriteStep::kSync) && fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

bool Rename(const std::string& from, const std::string& to) {
  return !Injected(AtomicWriteStep::kRename) && rename(from.c_str(), to.c_str()) == 0;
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
void FailAtomicWriteAt(AtomicWriteStep step) { g_fail_at = step; }
}  // namespace w32test

namespace host {

bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned new_file_mode) {
  if (path == nullptr || *path == '\0' || (data == nullptr && size > 0)) return false;
  const std::string target = ResolvePath(path);
  std::string temporary;
  const int fd = CreateTemporary(target, new_file_mode, temporary);
  if (fd < 0) return false;
  KeepMode(fd, target);
  const bool written = WriteAll(fd, data, size);
  if (!SyncAndClose(fd) || !written || !Rename(temporary, target)) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}

}  // namespace host
