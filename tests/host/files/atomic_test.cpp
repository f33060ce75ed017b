#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/files/w32atomic.h"
#include "tests/ChildProcess.h"
#include "tests/TempFolder.h"

// The flushes and renames this program really makes, recorded while a test
// asks for them: the calls pass through these definitions on their way to
// the C library's.
namespace {
bool g_recording = false;
std::vector<std::string> g_calls;

std::string PathOfDescriptor(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int RecordFlush(const char* name, int fd) {
  if (g_recording) g_calls.push_back(std::string("flush ") + PathOfDescriptor(fd));
  return Next<int (*)(int)>(name)(fd);
}
}  // namespace

extern "C" int fsync(int fd) { return RecordFlush("fsync", fd); }
extern "C" int fdatasync(int fd) { return RecordFlush("fdatasync", fd); }
extern "C" int rename(const char* from, const char* to) noexcept {
  if (g_recording) g_calls.push_back(std::string("rename ") + from + " " + to);
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

namespace {

namespace fs = std::filesystem;

class AtomicWrite : public testing::Test {
 protected:
  void TearDown() override { w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone); }

  std::string PathOf(const char* name) const { return (folder_.path() / name).string(); }

  static std::string Read(const std::string& path) { return quorvel_test::TempFolder::Read(path); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  static bool Write(const std::string& path, const std::string& bytes) {
    return host::WriteFileAtomic(path.c_str(), bytes.data(), bytes.size());
  }

  quorvel_test::TempFolder folder_;
};

TEST_F(AtomicWrite, ReplacesTheWholeFile) {
  const std::string path = PathOf("profiles.xml");
  ASSERT_TRUE(Write(path, "a longer first version"));
  ASSERT_TRUE(Write(path, "short"));
  EXPECT_EQ(Read(path), "short");
  ASSERT_TRUE(Write(path, ""));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(Names(), std::vector<std::string>{"profiles.xml"});
}

TEST_F(AtomicWrite, TakesWindowsStylePaths) {
  fs::create_directory(PathOf("Pict"));
  ASSERT_TRUE(Write(folder_.path().string() + "\\pict\\00000007.bin", "picture"));
  EXPECT_EQ(Read(PathOf("Pict/00000007.bin")), "picture");
}

TEST_F(AtomicWrite, KeepsThePermissionBitsOfTheOldFileOrTakesTheGivenOnes) {
  const std::string path = PathOf("record.bin");
  ASSERT_TRUE(Write(path, "old"));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(Write(path, "new"));
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const std::string made = PathOf("private.reg");  // a new file takes the mode asked for
  ASSERT_TRUE(host::WriteFileAtomic(made.c_str(), "x", 1, 0600));
  EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicWrite, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  const std::string path = PathOf("profiles.xml");
  const std::string old = std::string("old\0contents", 12);
  for (auto step : {w32test::AtomicWriteStep::kCreate, w32test::AtomicWriteStep::kWrite,
                    w32test::AtomicWriteStep::kSync, w32test::AtomicWriteStep::kRename}) {
    w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone);
    ASSERT_TRUE(Write(path, old));
    w32test::FailAtomicWriteAt(step);
    EXPECT_FALSE(Write(path, "new contents"));
    EXPECT_EQ(Read(path), old) << static_cast<int>(step);
    EXPECT_EQ(Names(), std::vector<std::string>{"profiles.xml"}) << static_cast<int>(step);
  }
}

TEST_F(AtomicWrite, FailsWhereNoFileCanBeMade) {
  ASSERT_TRUE(Write(PathOf("plain"), "x"));
  EXPECT_FALSE(Write(PathOf("plain/inside"), "y"));    // the folder is a file
  EXPECT_FALSE(Write(PathOf("missing/inside"), "y"));  // the folder does not exist
  fs::create_directory(PathOf("folder"));
  EXPECT_FALSE(Write(PathOf("folder"), "y"));  // the target is a folder
  EXPECT_FALSE(host::WriteFileAtomic(nullptr, "y", 1));
  EXPECT_EQ(Read(PathOf("plain")), "x");
  EXPECT_TRUE(fs::is_directory(PathOf("folder")));
}

// The new file's bytes are flushed before it is renamed over the old one,
// and the folder, which holds the rename, is flushed after it.
TEST_F(AtomicWrite, FlushesTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
  const std::string path = PathOf("scores.dat");
  ASSERT_TRUE(Write(path, "old"));
  g_calls.clear();
  g_recording = true;
  const bool written = Write(path, "new bytes");
  g_recording = false;
  ASSERT_TRUE(written);
  const std::string target = fs::canonical(path).string();
  const std::string folder = fs::canonical(folder_.path()).string();
  int renameAt = -1;
  std::string temporary;
  for (size_t i = 0; i < g_calls.size(); ++i) {
    if (g_calls[i].rfind("rename ", 0) != 0) continue;
    ASSERT_EQ(renameAt, -1) << "one rename";
    renameAt = static_cast<int>(i);
    const std::string from = g_calls[i].substr(7, g_calls[i].find(' ', 7) - 7);
    temporary = fs::weakly_canonical(from).string();
    EXPECT_EQ(fs::weakly_canonical(g_calls[i].substr(8 + from.size())).string(), target);
  }
  ASSERT_NE(renameAt, -1) << testing::PrintToString(g_calls);
  const auto flushed = [&](const std::string& what, int from, int to) {
    for (int i = from; i < to; ++i)
      if (g_calls[static_cast<size_t>(i)] == "flush " + what) return true;
    return false;
  };
  EXPECT_TRUE(flushed(temporary, 0, renameAt)) << testing::PrintToString(g_calls);
  EXPECT_FALSE(flushed(folder, 0, renameAt)) << testing::PrintToString(g_calls);
  EXPECT_TRUE(flushed(folder, renameAt + 1, static_cast<int>(g_calls.size())))
      << testing::PrintToString(g_calls);
  EXPECT_EQ(Read(path), "new bytes");
}

// What a replacement killed before its rename leaves is removed once its
// writer is gone: no such process, a zombie, or a process of that number
// that began after the temporary was written. A running writer's temporary
// stays, and so does every file not named exactly as the program names its
// temporaries of the files asked about.
TEST_F(AtomicWrite, StaleTemporariesAreRemovedAndARunningWritersAreKept) {
  // The name the writer gives its temporaries, seen at its rename.
  const std::string path = PathOf("profiles.xml");
  g_calls.clear();
  g_recording = true;
  const bool written = Write(path, "saved");
  g_recording = false;
  ASSERT_TRUE(written);
  std::string own;
  for (const std::string& call : g_calls)
    if (call.rfind("rename ", 0) == 0) own = fs::path(call.substr(7, call.find(' ', 7) - 7)).filename().string();
  const std::string ownPid = std::to_string(getpid());
  ASSERT_EQ(own.rfind("profiles.xml.tmp" + ownPid + "-", 0), 0u) << own;

  quorvel_test::RunningProcess running;
  quorvel_test::EndedProcess zombie;
  const std::string gone = std::to_string(quorvel_test::GonePid());
  const std::string live = std::to_string(running.pid());
  ASSERT_GT(running.pid(), 0);
  ASSERT_GT(zombie.pid(), 0);
  // Another number than the writer's own: the process's writes so far (the
  // tests run before this one) decide that.
  const std::string other = std::to_string(std::stoi(own.substr(own.rfind('-') + 1)) + 1);
  const std::string removed[] = {
      std::string(own).replace(16, ownPid.size(), gone),  // the writer's own form
      "profiles.xml.tmp" + gone + "-" + other,
      "HKCU.reg.tmp" + gone + "-0",
      "profiles.xml.tmp" + std::to_string(zombie.pid()) + "-0",
      "profiles.xml.tmp" + live + "-7",  // written an hour before its process began
  };
  const std::string kept[] = {
      "profiles.xml",
      "profiles.xml.tmp" + live + "-3",
      "profiles.xml.tmp" + ownPid + "-9",
      "other.xml.tmp" + gone + "-2",  // not a file asked about
      // not named as the program names its temporaries
      "profiles.xml.tmp" + gone + "-",
      "profiles.xml.tmp0" + gone + "-2",
      "profiles.xml.tmp" + gone + "-2.bak",
      "profiles.xml.tmp" + gone + "-02",
      "profiles.xml.tmp-" + gone + "-2",
      "profiles.xml.tmp" + gone + "_2",
      "profiles.xml.tmp99999999999-2",
  };
  for (const std::string& name : removed) folder_.Write(name, "partial");
  for (const std::string& name : kept)
    if (name != "profiles.xml") folder_.Write(name, "partial");
  fs::create_directory(PathOf(("HKCU.reg.tmp" + gone + "-1").c_str()));  // not a file
  fs::last_write_time(PathOf(removed[4].c_str()), fs::file_time_type::clock::now() - std::chrono::hours(1));

  const int count = host::RemoveStaleTemporaries(
      folder_.path().c_str(), [](const std::string& name) { return name == "profiles.xml" || name == "HKCU.reg"; });

  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.push_back("HKCU.reg.tmp" + gone + "-1");
  std::vector<std::string> left = Names();
  std::sort(expected.begin(), expected.end());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(count, static_cast<int>(std::size(removed)));
  EXPECT_EQ(Read(path), "saved");
}

// A writer that this process may not signal (another user's: kill gives
// EPERM) may be writing for all the cleanup can tell: its temporary stays.
// Such a writer is a process of root's seen from another user: as root, a
// child that has become user 65534 looks at its parent, the writer named in
// the temporary, and reports through a pipe; otherwise this process looks
// at process 1.
TEST_F(AtomicWrite, AWriterThatCannotBeSignalledIsTakenForAliveAndItsTemporaryKept) {
  const auto replaced = [](const std::string& name) { return name == "profiles.xml"; };
  struct Seen {
    int signalError = 0;  // errno of kill(writer, 0); 0 when it succeeded
    int removed = -1;
  } seen;
  std::string temporary;
  if (geteuid() == 0) {
    temporary = "profiles.xml.tmp" + std::to_string(getpid()) + "-0";
    folder_.Write(temporary, "partial");
    // The other user may list the folder and remove from it.
    fs::permissions(folder_.path(), fs::perms::all);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      Seen other;
      if (setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0) {
        other.signalError = kill(getppid(), 0) == 0 ? 0 : errno;
        other.removed = host::RemoveStaleTemporaries(folder_.path().c_str(), replaced);
      }
      _exit(write(report[1], &other, sizeof other) == static_cast<ssize_t>(sizeof other) ? 0 : 1);
    }
    close(report[1]);
    const ssize_t got = read(report[0], &seen, sizeof seen);
    close(report[0]);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof seen)) << "the child reported nothing";
    ASSERT_NE(seen.removed, -1) << "the child could not become user 65534";
  } else {
    temporary = "profiles.xml.tmp1-0";
    folder_.Write(temporary, "partial");
    seen.signalError = kill(1, 0) == 0 ? 0 : errno;
    if (seen.signalError != EPERM) GTEST_SKIP() << "process 1 is this user's: no writer to meet EPERM with";
    seen.removed = host::RemoveStaleTemporaries(folder_.path().c_str(), replaced);
  }
  ASSERT_EQ(seen.signalError, EPERM) << "the writer could be signalled, so this proves nothing";
  EXPECT_EQ(seen.removed, 0);
  EXPECT_TRUE(fs::exists(folder_.path() / temporary)) << "a live writer's temporary was removed";
}

}  // namespace
