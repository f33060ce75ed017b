// Data from files and from the other player must never break a field.
#include <gtest/gtest.h>

#include <memory>

#include "tests/game/GameFixtures.h"

namespace {

using game_test::FieldRig;
using game_test::Rows;
using game_test::StateText;

int Bubbles(const Rows& rows) {
  int n = 0;
  for (const auto& row : rows)
    for (char c : row) n += c != '.';
  return n;
}

// The built-in level fills ten rows, which is every cell of a 10 x 10 grid:
// a shot finds no free cell, is lost, and the level with it.
TEST(BadFieldData, ShotIntoAFullGridLosesTheLevel) {
  FieldRig rig(10, 10);
  rig.Start(0, -1);
  EXPECT_EQ(Bubbles(rig.Grid()), 100);
  EXPECT_EQ(rig.field.GetShotsLeft(), 5);
  rig.field.Shoot(220, 100, -1, -1);
  rig.RunUntilSettled();
  EXPECT_EQ(rig.field.GetState(), fsFailed);
  EXPECT_EQ(rig.field.gun.GetCurrent(), nullptr);
}

// Recorded landing cells outside the grid, or taken, are ignored: the shot
// lands where it flies.
TEST(BadFieldData, ReplayedLandingCellsOutsideTheGridAreIgnored) {
  const char* const logs[] = {"00094060zz", "00094060a`", "00094060`a", "00094060aa", "00094060~~"};
  for (const char* text : logs) {
    SCOPED_TRACE(text);
    FieldRig rig(4, 6);
    rig.AddLevel(rig.config.soloLevels, {0, 1});
    GShotLog log;
    log.Parse(text);
    rig.field.SetShotLog(&log);
    rig.field.SetReplay(1);
    rig.Start(0, 0, StateText(3, 3, 'b', 'b', {"a...", "....", "....", "....", "....", "...."}));
    for (int n = 0; n < 100; ++n) rig.Frame();
    EXPECT_EQ(Bubbles(rig.Grid()), 2);
    EXPECT_EQ(rig.field.GetState(), fsReady);
  }
}

// Level data beyond the grid is cut at its last cell; colours outside 0..5
// are dropped, and a level left without colours deals the built-in ones.
TEST(BadFieldData, LevelDataIsBoundedByTheGrid) {
  struct Case {
    const char* name;
    std::vector<int32_t> colours;
    int lines;
    std::vector<int32_t> layout;
    int expectedBubbles;
  };
  const Case cases[] = {
      {"more lines than rows", {0, 1}, 40, {}, 24},
      {"negative lines", {0, 1}, -3, {}, 0},
      {"layout longer than the grid", {0, 1}, 0, std::vector<int32_t>(500, 1), 24},
      {"layout after the full lines", {0}, 1, {0, 0, 0, 0, 1, 0, 1}, 6},
      {"unknown colours only", {9, -1, 6}, 2, {}, 8},
      {"no colours", {}, 1, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldRig rig(4, 6);
    rig.AddLevel(rig.config.soloLevels, c.colours, 5, c.lines, c.layout);
    rig.Start(0, 0);
    const Rows rows = rig.Grid();
    EXPECT_EQ(Bubbles(rows), c.expectedBubbles);
    for (const auto& row : rows)
      for (char ch : row) EXPECT_TRUE(ch == '.' || (ch >= 'a' && ch <= 'f'));
    EXPECT_GT(rig.field.bag.GetCount(), 0);
  }
}

// A resumed state restores counters, gun colours and cells; characters that
// are no colour read as empty cells (or no gun colour), and characters past
// the grid are ignored.
TEST(BadFieldData, ResumingReadsOnlyWhatFitsTheField) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0, 1, 2});
  GWideString state = StateText(2, 4, 'c', 'z', {"abz.", "~a..", "....", "....", "....", "...."});
  state += "aaaaaaaaaaaaaaaa";
  rig.Start(0, 0, state);
  EXPECT_EQ(rig.Grid(), (Rows{"ab..", ".a..", "....", "....", "....", "...."}));
  EXPECT_EQ(rig.field.GetShotsLeft(), 2);
  EXPECT_EQ(rig.field.GetShotsPerLine(), 4);
  EXPECT_EQ(rig.field.gun.GetCurrent()->GetColour(), 2);
  // The bag holds the colours present, and its counter counts none missing.
  EXPECT_EQ(rig.field.bag.GetCount(), 3);
  EXPECT_EQ(rig.field.bag.GetLinesPerInsert(), 1);
  // The state string written when the field became ready describes it again.
  const GWideString saved = rig.field.GetSavedState();
  EXPECT_EQ(saved.Length(), 4 + 24);
  EXPECT_EQ(saved.At(0), u'c');
  EXPECT_EQ(saved.At(2), u'c');
  EXPECT_EQ(saved.At(4), u'a');
  EXPECT_EQ(saved.At(6), u'`');
}

TEST(BadFieldData, ResumeCountsTheMissingLevelColours) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0, 1, 2, 3});
  rig.Start(0, 0, StateText(0, 0, 'a', 'a', {"aa..", "....", "....", "....", "....", "...."}));
  EXPECT_EQ(rig.field.bag.GetCount(), 1);
  EXPECT_EQ(rig.field.bag.GetLinesPerInsert(), 4);
}

// Clicks left of or above the field are recorded at the edge of the log's
// range, so that every record keeps its ten characters.
TEST(BadFieldData, RecordedAimStaysInTheLogRange) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  GShotLog log;
  rig.field.SetShotLog(&log);
  rig.Start(0, 0, StateText(3, 3, 'b', 'b', {"a...", "....", "....", "....", "....", "...."}));
  rig.field.Shoot(-300, -200, -1, -1);
  rig.RunUntilSettled();
  ASSERT_EQ(log.Count(), 1);
  EXPECT_EQ(log.At(0)->x, 0);
  EXPECT_EQ(log.At(0)->y, 0);
  std::unique_ptr<char[]> text(log.Build());
  EXPECT_EQ(std::string(text.get()).size(), 10u);
}

// Clicks below the second-to-last row line, or outside the ready state, are
// ignored and recorded nowhere.
TEST(BadFieldData, IgnoredClicksAreNotRecorded) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  GShotLog log;
  rig.field.SetShotLog(&log);
  rig.Start(0, 0, StateText(3, 3, 'b', 'b', {"a...", "....", "....", "....", "....", "...."}));
  rig.field.Shoot(50, 5 * 42 + 1, -1, -1);
  rig.field.Shoot(50, 5 * 42 + 300, -1, -1);
  EXPECT_EQ(rig.field.GetState(), fsReady);
  rig.field.Shoot(50, 5 * 42, -1, -1);
  EXPECT_EQ(rig.field.GetState(), fsFlying);
  rig.field.Shoot(50, 50, -1, -1);
  EXPECT_EQ(log.Count(), 1);
  EXPECT_EQ(rig.field.GetLevel(), 0);
}

}  // namespace

namespace {

// A field file whose gun stands above the lowest click line: a click below
// the gun fires nothing and the field stays ready with its bubble loaded.
TEST(BadFieldData, ClickBelowTheGunFiresNothing) {
  FieldRig rig(4, 6);
  GFieldConstants file = rig.config.Constants();
  file.fileGunY = 150;
  rig.config.ApplyFileConstants(file);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  GShotLog log;
  rig.field.SetShotLog(&log);
  rig.Start(0, 0, StateText(3, 3, 'b', 'b', {"a...", "....", "....", "....", "....", "...."}));
  rig.field.Shoot(50, 200, -1, -1);
  EXPECT_EQ(rig.field.GetState(), fsReady);
  EXPECT_NE(rig.field.gun.GetCurrent(), nullptr);
  EXPECT_EQ(log.Count(), 0);
  rig.field.Shoot(50, 100, -1, -1);
  EXPECT_EQ(rig.field.GetState(), fsFlying);
  EXPECT_TRUE(rig.RunUntilSettled());
  EXPECT_EQ(log.Count(), 1);
}

}  // namespace
