/*
 * Checks that shots survive the trip between log records and their compact text. Records enter
 * through Add, Parse or LoadFromFile and leave through Build, Next or At. In text each takes ten
 * characters: two digits of time in 200 ms steps, three each for x and y, and one letter each for
 * row and column. The last test measures stopwatch slots on a virtual clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/TempFolder.h"
#include "game/field/GShotLog.h"
#include "game/field/GStopwatch.h"
#include "host/test/w32test.h"

namespace {

// The caller owns the array from Build; its text is copied into the returned string before the
// unique_ptr frees it.
std::string Built(const GShotLog& log) {
  std::unique_ptr<char[]> text(log.Build());
  return text.get();
}

TEST(ShotLog, TextFormOfRecords) {
  struct Case {
    int time, x, y, row, column;
    const char* text;
  };
  // Time is cut, not rounded: 1399 / 200 gives 06. 25000 / 200 is 125, held at 99.
  const Case cases[] = {
      {0, 7, 250, 2, 5, "00007250cf"},
      {1399, 999, 0, 0, 25, "06999000az"},
      {25000, 12, 34, 9, 9, "99012034jj"},
      // Coordinates that need more than three digits are kept at the edge.
      {200, -150, 1200, 1, 1, "01000999bb"},
  };
  for (const Case& c : cases) {
    GShotLog log;
    log.Add(c.time, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.row),
            static_cast<int16_t>(c.column));
    EXPECT_EQ(Built(log), c.text);
  }
  GShotLog empty;
  EXPECT_EQ(Built(empty), "");
}

TEST(ShotLog, ParsesWholeRecordsAndReplaysFromTheStart) {
  GShotLog log;
  // Two whole records and four characters too few for a third, which are dropped. Time 99 reads
  // back as 99 * 200 = 19800.
  log.Parse("00007250cf99012034jj0300");
  ASSERT_EQ(log.Count(), 2);
  const GShotRecord* first = log.Next();
  EXPECT_EQ(first->time, 0);
  EXPECT_EQ(first->x, 7);
  EXPECT_EQ(first->y, 250);
  EXPECT_EQ(first->row, 2);
  EXPECT_EQ(first->column, 5);
  EXPECT_EQ(log.Next()->time, 19800);
  EXPECT_EQ(log.Next(), nullptr);
  log.Clear();
  log.Parse("01001002aa");
  EXPECT_EQ(log.Next()->time, 200);
}

// A text far longer than any game is read up to the record limit. A
// received game is the lobby's text: nothing of it reaches the terminal.
TEST(ShotLog, LongTextsAreBoundedAndNotEchoed) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "00001002ab";
  text += "\x1b]0;title\x07";  // a terminal control sequence after the records
  GShotLog log;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  log.Parse(text.c_str());
  log.Parse("\x1b[2J0100100");
  // Parsing again without Clear must not push the count past the limit.
  log.Parse(text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(log.Count(), GShotLog::kMaxRecords);
  int replayed = 0;
  while (log.Next() != nullptr) ++replayed;
  EXPECT_EQ(replayed, GShotLog::kMaxRecords);
}

TEST(ShotLog, LoadsBlocksFromAFile) {
  quorvel_test::TempFolder folder;
  folder.Write("htp.dat", "00007250cf01001002ab123");
  GShotLog log;
  log.Add(5, 5, 5, 5, 5);
  // A failed load returns 0 and keeps the records held; a good one replaces them, whatever the
  // case of the file name.
  EXPECT_EQ(log.LoadFromFile("missing.dat"), 0);
  EXPECT_EQ(log.Count(), 1);  // unchanged
  EXPECT_EQ(log.LoadFromFile("HTP.DAT"), 1);
  ASSERT_EQ(log.Count(), 2);
  EXPECT_EQ(log.At(1)->time, 200);
  EXPECT_EQ(log.At(1)->column, 1);
}

TEST(Stopwatch, MeasuresEachSlotFromItsStart) {
  w32test::UseVirtualClock(1000);
  GStopwatch watch;
  watch.Start(0);
  w32test::Advance(5000);
  watch.Start(1);
  w32test::Advance(1);
  EXPECT_NEAR(watch.ElapsedMs(0), 5001.0f, 0.01f);
  EXPECT_NEAR(watch.ElapsedMs(1), 1.0f, 0.001f);
  EXPECT_EQ(watch.ElapsedMs(32), 0.0f);
  watch.Start(-1);
  w32test::UseRealClock();
}

}  // namespace
