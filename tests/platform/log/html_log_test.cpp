/*
 * Runs GHtmlLog against a faked clock, command line and system root, then reads the HTML file back
 * to check its head, system report, messages and closing lines. Most tests let the log go out of
 * scope before reading, because its destructor writes the closing lines with the error total.
 * Messages extracts the numbered lines and InOrder looks for the expected ones among them, so
 * report lines that depend on the machine may lie between. The fakes hold for the whole process
 * and are undone in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/test/w32test.h"
#include "host/files/w32file.h"
#include "platform/log/GHtmlLog.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quorvel_test::TempFolder;

// SYSTEMTIME has the day of the week in third place, so this is 5 March 2024, 07:08:09, and the 2
// stands for Tuesday.
constexpr SYSTEMTIME kOpened = {2024, 3, 2, 5, 7, 8, 9, 0};

// The texts of the file's message lines ("%7d> text"), in order.
std::vector<std::string> Messages(const std::string& file) {
  std::vector<std::string> texts;
  std::istringstream lines(file);
  std::string line;
  // The whole line has to match, so the head and the closing lines, which carry no number, are
  // left out. Markup inside a message stays part of its text.
  static const std::regex kLine(R"(^ *[0-9]+> (.*)$)");
  std::smatch match;
  while (std::getline(lines, line))
    if (std::regex_match(line, match, kLine)) texts.push_back(match[1]);
  return texts;
}

// Pads with asterisks to 50 characters: "System" gets 44 of them. The name must not be longer than
// 50, or the unsigned subtraction wraps round.
std::string Banner(const std::string& name) { return name + std::string(50 - name.size(), '*'); }

// True when `expected` occur in `texts` in this order (others may lie between).
testing::AssertionResult InOrder(const std::vector<std::string>& texts,
                                 const std::vector<std::string>& expected) {
  // Taking the earliest match for each expected text is enough to decide the order. A text is used
  // up by one entry, so an entry listed twice must also occur twice. On failure, `at` is the index
  // of the first entry not found.
  size_t at = 0;
  for (const std::string& text : texts)
    if (at < expected.size() && text == expected[at]) ++at;
  if (at == expected.size()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "missing or out of order: \"" << expected[at] << "\"";
}

class HtmlLog : public testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1);
    // The report's Paths section shows this folder and the system32 folder under it.
    setenv("QUORVEL_WINDOWS_DIR", "/opt/quorvel/windows", 1);
    // Started from the game's folder, the log stays in it.
    setenv("QUORVEL_GAME_DIR", folder_.path().c_str(), 1);
    w32test::SetLocalTime(&kOpened);
    w32test::SetCommandLine("\"\\opt\\quorvel\\quorvel\" /s");
  }
  // Later tests in the same program would otherwise inherit the clock, the command line and the
  // system root.
  void TearDown() override {
    unsetenv("QUORVEL_GAME_DIR");
    w32test::SetLocalTime(nullptr);
    w32test::SetCommandLine(nullptr);
    w32test::SetSystemRoot(nullptr);
  }

  // A stand-in for the system's "/" with one processor and 8 GB of memory.
  void UseFakeSystem(const std::string& cpuinfo) {
    folder_.Write("root/proc/cpuinfo", cpuinfo);
    // The report counts in units of 1000000 bytes: 8000000 kB * 1024 / 1000000 gives 8192 Mb in
    // total, and 2000000 kB gives 2048 Mb free, which leaves 75 percent in use. Without swap, the
    // paging file shows the same figures as the physical memory.
    folder_.Write("root/proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 2000000 kB\nSwapTotal: 0 kB\n");
    folder_.Write("root/proc/sys/kernel/osrelease", "6.1.0-test\n");
    w32test::SetSystemRoot((folder_.path() / "root").c_str());
  }

  std::string LogText() const { return TempFolder::Read(folder_.path() / "Zembra.html"); }

  TempFolder folder_;
};

TEST_F(HtmlLog, EmptyLogHoldsHeadReportAndClosingLines) {
  UseFakeSystem("processor : 0\nmodel name : Test CPU\n");
  { GHtmlLog log("Zembra.html"); }
  const std::string text = LogText();
  // rfind from position 0 can match only at the very start, so this asks whether the text begins
  // with the head.
  EXPECT_EQ(text.rfind("<HTML>\n<HEAD>  <TITLE> Quorvel Log file  </TITLE>  </HEAD>\n<BODY>\n"
                       "<FONT  STYLE='FONT-SIZE: 10pt'>\n<PRE>\n"
                       "<B><FONT color= '0000ff'>Log file opened: 2024/03/05 - 07:08:09 </FONT></B>\n\n",
                       0),
            0u)
      << text;
  const std::string closing =
      "\n<B><FONT color= '0000ff'>Total Errors = 0\nLog file closed: 2024/03/05 - 07:08:09 </FONT></B>\n\n";
  // Checked first because the subtraction below would wrap round for a shorter text.
  ASSERT_GE(text.size(), closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
  const std::string stars(52, '*');
  // The command line stands between two rows of 52 stars as the report's first entry, followed by
  // a numbered but empty line.
  EXPECT_TRUE(InOrder(Messages(text), {stars, "\"\\opt\\quorvel\\quorvel\" /s", stars, "", Banner("System"),
                                       Banner("Processor"), Banner("Memory status"), Banner("Paths")}));
}

TEST_F(HtmlLog, ErrorsAreCountedAndLinesKeepTheirText) {
  {
    GHtmlLog log("Zembra.html");
    log.Error("Control class with id:%s: not registered", "GButton");
    log.Message("plain %d", 1);
    log.Error("second");
    // The text holds percent signs of its own. They must come out unchanged, which fails if the
    // formatted line is used as a format again.
    log.Message("%s", "100% sure, %d %s stay");
    log.Error("%s", std::string(20000, 'x').c_str());
    EXPECT_EQ(log.errorCount, 3);
  }
  const std::string text = LogText();
  EXPECT_NE(text.find("Total Errors = 3\n"), std::string::npos);
  std::vector<std::string> texts = Messages(text);
  EXPECT_TRUE(InOrder(
      texts, {"<B><FONT color= 'ff0000'>Error:</FONT></B> Control class with id:GButton: not registered",
              "plain 1", "<B><FONT color= 'ff0000'>Error:</FONT></B> second", "100% sure, %d %s stay"}));
  // The message is cut to 16383 characters, one less than 16384 for the terminator. The Error
  // prefix is not part of that limit, so the line as a whole is longer.
  const std::string cut = "<B><FONT color= 'ff0000'>Error:</FONT></B> " + std::string(16383, 'x');
  // The closing lines are not numbered, so the last error is also the last message.
  EXPECT_EQ(texts.back(), cut);
}

TEST_F(HtmlLog, ADeletedFileIsMadeAnewByTheNextLine) {
  {
    GHtmlLog log("Zembra.html");
    log.Message("before");
    // On Linux a handle kept open would go on writing to the removed file, and "after" would never
    // appear under this name. The log therefore has to open the file by its path again for the
    // next line.
    fs::remove(folder_.path() / "Zembra.html");
    log.Message("after");
    log.Error("later");
  }
  const std::string text = LogText();
  // The new file starts with the next message: neither the head nor the report is written a second
  // time. The error count lives in the object and so survives the loss of the file.
  EXPECT_EQ(text.find("<HTML>"), std::string::npos);
  EXPECT_EQ(Messages(text),
            (std::vector<std::string>{"after", "<B><FONT color= 'ff0000'>Error:</FONT></B> later"}));
  EXPECT_NE(text.find("Total Errors = 1\n"), std::string::npos);
}

TEST_F(HtmlLog, StartedOutsideTheGamesFolderTheLogGoesToTheStateFolder) {
  fs::create_directories(folder_.path() / "game");
  // The game's folder is now a subfolder, while the program still runs outside it; that difference
  // sends the log to the state folder.
  setenv("QUORVEL_GAME_DIR", (folder_.path() / "game").c_str(), 1);
  const char* previous = std::getenv("XDG_STATE_HOME");
  // Copied because the setenv call below may invalidate the pointer that getenv returned.
  const std::string kept = previous != nullptr ? previous : "";
  setenv("XDG_STATE_HOME", (folder_.path() / "state").c_str(), 1);
  const fs::path file = folder_.path() / "state" / "quorvel" / "Zembra.html";
  {
    GHtmlLog log("Zembra.html");
    EXPECT_EQ(std::string(log.path), file.string());
    log.Error("written there");
  }
  // A variable that was unset comes back empty, which the XDG convention treats as the same.
  setenv("XDG_STATE_HOME", kept.c_str(), 1);
  const std::string text = TempFolder::Read(file);
  EXPECT_EQ(text.rfind("<HTML>", 0), 0u);
  EXPECT_NE(text.find("Error:</FONT></B> written there\n"), std::string::npos);
  EXPECT_NE(text.find("Total Errors = 1\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_.path() / "Zembra.html"));
  EXPECT_FALSE(fs::exists(folder_.path() / "game" / "Zembra.html"));
}

TEST_F(HtmlLog, LinesThatCannotBeWrittenAreLostAndNotCounted) {
  {
    // The folder does not exist yet, so the head and the report are lost along with the first
    // error.
    GHtmlLog log("later/Zembra.html");
    log.Error("lost");
    // An error counts only once its line is in the file, so the total at the end agrees with the
    // errors a reader can find there.
    EXPECT_EQ(log.errorCount, 0);
    fs::create_directory(folder_.path() / "later");
    log.Error("kept");
  }
  const std::string text = TempFolder::Read(folder_.path() / "later" / "Zembra.html");
  EXPECT_EQ(Messages(text), (std::vector<std::string>{"<B><FONT color= 'ff0000'>Error:</FONT></B> kept"}));
  EXPECT_NE(text.find("Total Errors = 1\n"), std::string::npos);
}

TEST_F(HtmlLog, ReportDescribesTheMachine) {
  UseFakeSystem(
      "processor\t: 0\nvendor_id\t: GenuineTest\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: Test CPU @ "
      "3.00GHz\n"
      "stepping\t: 7\ncpu MHz\t\t: 2999.6\n");
  // A display adapter as Linux lists it in sysfs. No subsystem files are written, which is why the
  // report shows the subsystem as 0000:0000.
  const std::string dir = "root/sys/bus/pci/devices/0000:00:02.0/";
  folder_.Write(dir + "class", "0x030000\n");
  folder_.Write(dir + "vendor", "0x1234\n");
  folder_.Write(dir + "device", "0x1111\n");
  { GHtmlLog log("Zembra.html"); }
  const std::string cwd = host::ToWindowsPath(fs::current_path().string());
  // The speed is rounded, not cut: 2999.6 MHz becomes 3000. The vendor and device numbers appear
  // without their 0x.
  EXPECT_TRUE(InOrder(Messages(LogText()), {
                                               Banner("System"),
                                               "   Windows NT detected",
                                               "   Version 5.1.2600 Linux 6.1.0-test; Platform ID:2;",
                                               Banner("Processor"),
                                               "   Number of processors: 1",
                                               "    Processor#0:",
                                               "        Type: Test CPU @ 3.00GHz",
                                               "        ID: x86 Family 6 Model 85 Stepping 7 ",
                                               "        Vendor: GenuineTest ",
                                               "        Speed: 3000 MHz",
                                               Banner("Video card"),
                                               "   Device description: PCI display controller 1234:1111",
                                               "   Device chip: subsystem 0000:0000",
                                               Banner("Screen resolution"),
                                               "   Screen resolution = (1024,768)",
                                               "   Screen 24 bits per pixel ",
                                               Banner("Memory status"),
                                               "   memory in use:  75 percent",
                                               "   free physical memory: 2048 of 8192 Mb",
                                               "   free paging file:     2048 of 8192 Mb",
                                               Banner("Paths"),
                                               "   Windows folder \\opt\\quorvel\\windows",
                                               "   System  folder \\opt\\quorvel\\windows\\system32",
                                               "   Current folder " + cwd,
                                           }));
}

TEST_F(HtmlLog, ReportFallsBackToTheProcessorTypeWithoutProcessorKeys) {
  // With no processor listed, the report has no keys to read and falls back to the processor type.
  UseFakeSystem("");
  w32test::SetVersion(3, 51, 1057, 2, "Service Pack 5");
  { GHtmlLog log("Zembra.html"); }
  // TearDown does not restore the version, so it is done here, after the log has written its
  // report.
  w32test::UseRealVersion();
  std::vector<std::string> texts = Messages(LogText());
  // Version 3.51 gets the 3.X line in addition to the general NT line, and the given service pack
  // text takes the place of the Linux release.
  EXPECT_TRUE(InOrder(
      texts, {"   Windows NT 3.X detected", "   Windows NT detected",
              "   Version 3.51.1057 Service Pack 5; Platform ID:2;", "   ProcessorType: NOT DETECTED = 0"}));
  for (const std::string& text : texts) EXPECT_EQ(text.find("Processor#"), std::string::npos) << text;
}

}  // namespace
