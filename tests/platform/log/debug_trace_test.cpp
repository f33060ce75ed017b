/*
 * Follows one trace to its possible destinations: the standard error, the attached log and the
 * buffer that LastDebugTrace returns. The fixture points the game's folders at a temporary folder
 * and clears QUORVEL_DEBUG; the tests then call DebugTrace with both output streams captured. The
 * attached log is state shared by the whole process, so it is detached after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/log/DebugTrace.h"
#include "platform/log/GHtmlLog.h"
#include "tests/TempFolder.h"

namespace {

using quorvel_test::TempFolder;

// Traces the game writes on its way, and where each may go: never to the
// standard output, to the standard error only with QUORVEL_DEBUG, and as a
// line of the log given.
class DebugTraceTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1);
    setenv("QUORVEL_GAME_DIR", folder_.path().c_str(), 1);
    unsetenv("QUORVEL_DEBUG");
  }
  void TearDown() override {
    DebugTraceTo(nullptr);
    unsetenv("QUORVEL_GAME_DIR");
    unsetenv("QUORVEL_DEBUG");
  }

  // What the trace wrote on the standard output and the standard error.
  struct Printed {
    std::string out, err;
  };
  static Printed Trace(int value) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The format ends in a blank and a newline, which the two destinations treat differently: the
    // standard error gets the text as it is, the log line loses the blank.
    DebugTrace("G_PRT_ButtonAnimator::~G_PRT_ButtonAnimator() - iInstanceList.Size() == %d \n", value);
    Printed printed;
    printed.err = testing::internal::GetCapturedStderr();
    printed.out = testing::internal::GetCapturedStdout();
    return printed;
  }
  std::string LogText() const { return TempFolder::Read(folder_.path() / "Zembra.html"); }

  TempFolder folder_;
};

TEST_F(DebugTraceTest, ATerminalSeesTracesOnlyWhenQuorvelDebugIsSet) {
  struct Case {
    const char* value;  // null: unset
    bool printed;
  };
  // An empty value and "0" count the same as no variable at all; "yes" shows that the value need
  // not be a number.
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    if (c.value != nullptr) {
      setenv("QUORVEL_DEBUG", c.value, 1);
    } else {
      unsetenv("QUORVEL_DEBUG");
    }
    const Printed printed = Trace(7);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err,
              c.printed ? "G_PRT_ButtonAnimator::~G_PRT_ButtonAnimator() - iInstanceList.Size() == 7 \n" : "");
  }
}

TEST_F(DebugTraceTest, TracesAreLinesOfTheLogGivenUntilItGoes) {
  auto log = std::make_unique<GHtmlLog>("Zembra.html");
  DebugTraceTo(log.get());
  EXPECT_EQ(Trace(3).out, "");
  // Read while the log still exists, so the trace must reach the file at once and not only when
  // the log closes.
  const std::string text = LogText();
  EXPECT_NE(text.find("> G_PRT_ButtonAnimator::~G_PRT_ButtonAnimator() - iInstanceList.Size() == 3\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(log->errorCount, 0) << "a trace is no error";
  // Destroying the log is all that detaches it here; a pointer left behind would make the next
  // trace use a dead object.
  log.reset();
  EXPECT_EQ(DebugTraceLog(), nullptr) << "a log that went away still takes traces";
  const Printed after = Trace(2);
  EXPECT_EQ(after.out + after.err, "");
  EXPECT_EQ(LogText().find("Size() == 2"), std::string::npos);
}

TEST_F(DebugTraceTest, ALongTraceIsCutToItsBuffer) {
  const std::string text(10000, 'x');
  testing::internal::CaptureStdout();
  DebugTrace("%s", text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // 4095 characters and the terminator make 4096; the rest of the 10000 is dropped.
  EXPECT_EQ(std::string(LastDebugTrace()), text.substr(0, 4095));
}

}  // namespace
