/*
 * Checks where a MessageBoxA call ends up, as the environment decides: recorded and answered by a
 * script when headless, also written to a log file when QUORVEL_MSGBOX_LOG names one, or printed
 * to stderr when there is no display. The records outlive a single test, so the fixture resets
 * them, along with the variables, before and after each one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "host/test/w32test.h"
#include "host/shell/w32msgbox.h"
#include "tests/TempFolder.h"

namespace {

class MessageBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("QUORVEL_MSGBOX_LOG");
    w32test::ResetMessageBoxes();
  }
  void TearDown() override {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("QUORVEL_MSGBOX_LOG");
    w32test::ResetMessageBoxes();
  }
};

HWND FakeWindow(uintptr_t id) { return reinterpret_cast<HWND>(id); }

TEST_F(MessageBoxTest, HeadlessBoxesAreRecordedAndAnsweredByTheScript) {
  // No responder is set yet, so this is the default answer, IDOK.
  EXPECT_EQ(MessageBoxA(FakeWindow(0x10), "first", "Alert", MB_ICONINFORMATION | MB_TASKMODAL), IDOK);
  w32test::SetMessageBoxResponder(
      [](const w32test::MessageBoxRecord& box) { return box.text == "second" ? 7 : IDCANCEL; });
  // The responder's value comes back as it is, though the flags ask for a box with only an OK
  // button.
  EXPECT_EQ(MessageBoxA(nullptr, "second", "Ogg Player", MB_ICONERROR), 7);
  EXPECT_EQ(MessageBoxA(nullptr, "third", nullptr, MB_OK), IDCANCEL);
  const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, FakeWindow(0x10));
  EXPECT_EQ(boxes[0].caption, "Alert");
  EXPECT_EQ(boxes[0].text, "first");
  EXPECT_EQ(boxes[0].flags, MB_ICONINFORMATION | MB_TASKMODAL);
  EXPECT_EQ(boxes[1].owner, nullptr);
  EXPECT_EQ(boxes[1].flags, MB_ICONERROR);
  EXPECT_EQ(boxes[2].caption, "Error");  // the default caption
}

TEST_F(MessageBoxTest, BoxesFromManyThreadsAreAllRecorded) {
  constexpr int kThreads = 4;
  constexpr int kBoxes = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kBoxes; ++i) {
        const std::string text = std::to_string(t) + "/" + std::to_string(i);
        MessageBoxA(nullptr, text.c_str(), "Ogg Player", MB_ICONERROR);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each text is unique ("2/17" is thread 2, box 17), so the set reaches 4 * 50 = 200 only if no
  // record was lost. The order between threads is left unchecked, as it varies.
  std::set<std::string> texts;
  for (const w32test::MessageBoxRecord& box : w32test::MessageBoxes()) texts.insert(box.text);
  EXPECT_EQ(texts.size(), static_cast<size_t>(kThreads * kBoxes));
}

TEST_F(MessageBoxTest, TheLogFileHoldsEveryBoxExactly) {
  quorvel_test::TempFolder folder;
  const std::string log = (folder.path() / "boxes.log").string();
  setenv("QUORVEL_MSGBOX_LOG", log.c_str(), 1);
  // Texts that a line-based log could garble: real tabs and line breaks next to a backslash and
  // "n" that are two plain characters and must not come back as a newline. The empty caption must
  // stay empty; only a null one becomes "Error".
  const std::vector<w32test::MessageBoxRecord> shown = {
      {FakeWindow(0xABCDEF), "Alert", "Cannot open file 800x600\\bmdt1.bin", MB_ICONINFORMATION},
      {nullptr, "tab\there", "two\nlines\r\nand a \\n that is text", MB_ICONWARNING | MB_SETFOREGROUND},
      {nullptr, "", "", MB_OK},
  };
  for (const w32test::MessageBoxRecord& box : shown)
    MessageBoxA(box.owner, box.text.c_str(), box.caption.c_str(), box.flags);
  const std::vector<w32test::MessageBoxRecord> read = w32test::ReadMessageBoxLog(log);
  ASSERT_EQ(read.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(read[i].owner, shown[i].owner) << i;
    EXPECT_EQ(read[i].caption, shown[i].caption) << i;
    EXPECT_EQ(read[i].text, shown[i].text) << i;
    EXPECT_EQ(read[i].flags, shown[i].flags) << i;
  }
}

// All three variables have to go: the first would record the box, either of the others could let
// it be shown and wait for a person.
TEST_F(MessageBoxTest, WithoutADisplayTheTextGoesToStderrWithoutBlocking) {
  unsetenv("QUORVEL_HEADLESS");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Error initializing DirectSound", "Viv Eruvez", MB_ICONERROR), IDOK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Viv Eruvez: Error initializing DirectSound"),
            std::string::npos);
  // Nothing recorded shows that the headless path was not the one that answered IDOK.
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

}  // namespace
