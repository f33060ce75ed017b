#pragma once
// A virtual X server of a test's own, for the few tests that need a real X
// connection (the test programs otherwise run on SDL's dummy driver), and
// the way such a test runs: in a new run of the test program (a death
// test), which finds the server by a variable.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quorvel_test {

// A virtual X server of the test's own; empty name when none can start.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c = 0;
    // The server writes the number, then a newline (it ends if that write
    // fails): the pipe stays open until both came.
    std::string number;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The folder of the files the running checks make (a tool's log), its own
// for each run and removed after it.
inline std::string RunFolder() {
  const char* folder = std::getenv("QUORVEL_TEST_RUN_FOLDER");
  return folder != nullptr ? folder : std::filesystem::temp_directory_path().string();
}

// Runs `checks` (which must end the process: _exit(0) when every check
// holds, another code naming the one that failed) on a display of its own.
// Checks that end the process some other way give the code they end with
// and a pattern of what they write on stderr. Skips the test when no Xvfb
// can start.
inline void RunOnVirtualDisplay(const std::function<void(const std::string&)>& checks, int code = 0,
                                const char* stderr_pattern = "") {
  // The checks run in a new run of this program, which finds the display
  // named here (a server of its own would keep the death test's pipe open).
  constexpr const char* kDisplayVariable = "QUORVEL_TEST_X_DISPLAY";
  constexpr const char* kFolderVariable = "QUORVEL_TEST_RUN_FOLDER";
  std::optional<VirtualDisplay> server;
  std::string name, folder;
  if (const char* given = std::getenv(kDisplayVariable)) {
    name = given;
  } else {
    server.emplace();
    name = server->Name();
    if (name.empty()) GTEST_SKIP() << "no Xvfb to run an X display";
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-display-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    setenv(kDisplayVariable, name.c_str(), 1);
    if (!folder.empty()) setenv(kFolderVariable, folder.c_str(), 1);
  }
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // With no session bus named, SDL's bus library would start one on the
  // display (where dbus-launch is installed), writing HOME/.dbus: the
  // checks run with an address that fails at once.
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
        checks(name);
      },
      testing::ExitedWithCode(code), stderr_pattern);
  if (!server) return;
  unsetenv(kDisplayVariable);
  unsetenv(kFolderVariable);
  // The tools the checks started end with the display.
  server.reset();
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace quorvel_test
