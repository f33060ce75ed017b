/*
 * Checks which path host::LogFilePath gives a log. A relative name stays in the working folder
 * when that is the game's own and can be written; otherwise it moves to a quorvel folder under
 * XDG_STATE_HOME, or under .local/state in HOME when that variable is missing or relative. The
 * fixture builds a small tree, points the environment at it and clears the process-wide settings
 * afterwards. Tests then vary the environment, the working folder, the folder's permissions and
 * the program's own log folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "host/files/w32file.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears the immutable flag, which keeps even root from writing
// into a folder (file permissions do not).
bool SetImmutable(const fs::path& folder, bool on) {
  // A read-only descriptor is enough, since the flags are changed through ioctl and not by writing
  // to the folder.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // The flags are read first and only one bit is changed, so the folder keeps its others.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

// A game folder, another folder, a home and a state folder, and the
// environment that names them.
class LogPathTest : public testing::Test {
 protected:
  void SetUp() override {
    // Only variables that are set get saved, because getenv gives null for the rest and a string
    // cannot be built from that.
    for (const char* name : {"XDG_STATE_HOME", "HOME", "QUORVEL_GAME_DIR"})
      if (const char* value = std::getenv(name)) saved[name] = value;
    for (const char* name : {"game", "elsewhere", "home", "state"}) fs::create_directories(root.path() / name);
    fs::create_symlink(root.path() / "game", root.path() / "link");
    setenv("QUORVEL_GAME_DIR", (root.path() / "game").c_str(), 1);
    setenv("XDG_STATE_HOME", (root.path() / "state").c_str(), 1);
    setenv("HOME", (root.path() / "home").c_str(), 1);
  }
  void TearDown() override {
    // An empty name turns the separate log folder off; the setting belongs to the process and
    // would reach the next test.
    host::SetOwnLogFolder("");
    // The flag has to go before the permissions are changed, because Linux refuses to change the
    // mode of an immutable folder. Where the flag was not set, this has no effect on the test.
    SetImmutable(root.path() / "game", false);
    fs::permissions(root.path() / "game", fs::perms::owner_all);
    fs::current_path(root.path());
    unsetenv("QUORVEL_GAME_DIR");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }

  quorvel_test::TempFolder root;
  std::map<std::string, std::string> saved;
};

TEST_F(LogPathTest, LogsLeaveTheWorkingFolderUnlessItIsTheGamesOwn) {
  const std::string state = (root.path() / "state" / "quorvel").string();
  const std::string home = (root.path() / "home" / ".local" / "state" / "quorvel").string();
  struct Case {
    const char* name;
    const char* from;  // the working folder, in the root
    // Runs after the loop has restored the usual variables, so a row states only how it differs
    // from them.
    std::function<void()> arrange;
    const char* log;
    std::string expected;
  };
  const Case cases[] = {
      {"the game from its own folder", "game", [] {}, "Zembra.html", "Zembra.html"},
      {"the game folder named through a link", "game",
       [&] { setenv("QUORVEL_GAME_DIR", (root.path() / "link").c_str(), 1); }, "Zembra.html", "Zembra.html"},
      {"another folder", "elsewhere", [] {}, "Zembra.html", state + "/Zembra.html"},
      {"another log", "elsewhere", [] {}, "animator_log.html", state + "/animator_log.html"},
      {"a name in Windows form", "elsewhere", [] {}, "logs\\Zembra.html", state + "/logs/Zembra.html"},
      {"a full name", "elsewhere", [] {}, "/var/tmp/Zembra.html", "/var/tmp/Zembra.html"},
      {"no state folder named", "elsewhere", [] { unsetenv("XDG_STATE_HOME"); }, "Zembra.html",
       home + "/Zembra.html"},
      {"a relative state folder, which does not count", "elsewhere", [] { setenv("XDG_STATE_HOME", "s", 1); },
       "Zembra.html", home + "/Zembra.html"},
      {"a state folder that cannot be made", "elsewhere",
       [&] {
         // A regular file stands where the state folder should be, so no folder can be made below
         // it, even by root. The log's name then comes back unchanged.
         std::ofstream(root.path() / "file") << "x";
         setenv("XDG_STATE_HOME", (root.path() / "file").c_str(), 1);
       },
       "Zembra.html", "Zembra.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous row arranged. HOME needs no reset, as no row changes it.
    setenv("QUORVEL_GAME_DIR", (root.path() / "game").c_str(), 1);
    setenv("XDG_STATE_HOME", (root.path() / "state").c_str(), 1);
    c.arrange();
    fs::current_path(root.path() / c.from);
    EXPECT_EQ(host::LogFilePath(c.log), c.expected);
    for (const std::string& folder : {state, home}) {
      // A search from the end limited to position 0 is a test for a prefix. Rows whose log stays
      // where it was named match neither folder and are not checked here.
      if (c.expected.rfind(folder, 0) == 0) {
        EXPECT_TRUE(fs::is_directory(folder)) << "the folder is made";
      }
    }
  }
}

TEST_F(LogPathTest, AGameFolderTheProgramMayNotWriteSendsTheLogToTheStateFolder) {
  // Reading and entering stay allowed, so the test can still make this its working folder below.
  fs::permissions(root.path() / "game", fs::perms::owner_read | fs::perms::owner_exec);
  // Root passes the access check whatever the mode says, so the immutable flag is tried then. Its
  // result is not needed: the next check asks again and skips the test if the folder can still be
  // written.
  if (access((root.path() / "game").c_str(), W_OK) == 0) SetImmutable(root.path() / "game", true);
  if (access((root.path() / "game").c_str(), W_OK) == 0)
    GTEST_SKIP() << "this file system lets the tests write into any folder";
  fs::current_path(root.path() / "game");
  EXPECT_EQ(host::LogFilePath("Zembra.html"), (root.path() / "state" / "quorvel" / "Zembra.html").string());
}

// The screensaver writes logs of the game's names into a folder of its own
// under the state folder, from wherever it starts (the game's folder too),
// so neither program empties the other's log.
TEST_F(LogPathTest, AProgramWithItsOwnLogFolderNeverWritesTheGamesLog) {
  const std::string state = (root.path() / "state" / "quorvel").string();
  for (const char* from : {"game", "elsewhere"}) {
    SCOPED_TRACE(from);
    fs::current_path(root.path() / from);
    // Set again on each pass, because the end of the pass clears it.
    host::SetOwnLogFolder("zembra");
    const std::string saver = host::LogFilePath("Zembra.html");
    EXPECT_EQ(saver, state + "/zembra/Zembra.html");
    EXPECT_TRUE(fs::is_directory(state + "/zembra")) << "the folder is made";
    // A full name is still taken as it stands, even with a folder of the program's own in force.
    EXPECT_EQ(host::LogFilePath("/var/tmp/Zembra.html"), "/var/tmp/Zembra.html");
    host::SetOwnLogFolder("");
    // With the setting cleared the answer is the bare name from the game's folder and state +
    // "/Zembra.html" from elsewhere, and both differ from the saver's path.
    EXPECT_NE(host::LogFilePath("Zembra.html"), saver) << "the game's log is another file";
  }
}

}  // namespace
