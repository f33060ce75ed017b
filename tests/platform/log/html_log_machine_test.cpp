// The system report written on the machine the tests run on, from what Linux
// tells about it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "host/files/w32file.h"
#include "platform/log/GHtmlLog.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) { return quorvel_test::TempFolder::Read(path); }

// The first match of `pattern`'s group in `text`, or "".
std::string Find(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

// Started again by the display test below, this program writes a log in the
// working folder under the display it was given, and exits.
class LogHelper : public testing::Environment {
 public:
  void SetUp() override {
    if (std::getenv("QUORVEL_LOG_HELPER") == nullptr) return;
    { GHtmlLog log("Zembra.html"); }
    std::exit(0);
  }
};
testing::Environment* const log_helper = testing::AddGlobalTestEnvironment(new LogHelper);

class HtmlLogOnThisMachine : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUORVEL_LOG_HELPER");
    setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1);
    // Started from the game's folder, the log stays in it.
    setenv("QUORVEL_GAME_DIR", folder_.path().c_str(), 1);
  }
  void TearDown() override { unsetenv("QUORVEL_GAME_DIR"); }
  quorvel_test::TempFolder folder_;
};

TEST_F(HtmlLogOnThisMachine, ReportFillsProcessorMemoryDisplayAndFolders) {
  { GHtmlLog log("Zembra.html"); }
  const std::string log = ReadFile(folder_.path() / "Zembra.html");
  const std::string cpuinfo = ReadFile("/proc/cpuinfo");
  const std::string meminfo = ReadFile("/proc/meminfo");

  EXPECT_EQ(Find(log, R"(Number of processors: (\d+))"), std::to_string(std::thread::hardware_concurrency()));
  std::string model = Find(cpuinfo, R"(model name\s*: ([^\n]*))");
  if (!model.empty()) {
    EXPECT_NE(log.find("    Processor#0:\n"), std::string::npos);
    EXPECT_EQ(Find(log, R"(Type: ([^\n]*))"), model);
  }
  long long total_kb = std::stoll(Find(meminfo, R"(MemTotal:\s*(\d+))"));
  EXPECT_EQ(Find(log, R"(free physical memory: \d+ of (\d+) Mb)"), std::to_string(total_kb * 1024 / 1000000));
  EXPECT_NE(Find(log, R"(Screen resolution = \((\d+,\d+)\))"), "");
  EXPECT_NE(Find(log, R"(Screen (\d+) bits per pixel)"), "");
  EXPECT_NE(Find(log, R"(Windows folder (\S+))"), "");
  EXPECT_NE(Find(log, R"(System  folder (\S+))"), "");
  const std::string cwd = host::ToWindowsPath(folder_.path().string());
  EXPECT_EQ(Find(log, R"(Current folder ([^\n]*))"), cwd);
}

TEST_F(HtmlLogOnThisMachine, ScreenSectionShowsTheDisplaysSizeAndDepth) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  // The X11 video driver leaves a D-Bus allocation behind at exit, which is
  // not ours to free; leak checking is off for the helper alone. No session
  // bus: without one named, the bus library would start one on the display
  // (where dbus-launch is installed), writing HOME/.dbus.
  std::string command =
      "QUORVEL_LOG_HELPER=1 SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 "
      "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus xvfb-run -a -s '-screen 0 "
      "1152x864x16' " +
      fs::read_symlink("/proc/self/exe").string() +
      " --gtest_filter=HtmlLog.ADeletedFileIsMadeAnewByTheNextLine >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string log = ReadFile(folder_.path() / "Zembra.html");
  EXPECT_NE(log.find("   Screen resolution = (1152,864)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("   Screen 16 bits per pixel \n"), std::string::npos) << log;
}

}  // namespace
