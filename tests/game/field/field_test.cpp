#include <gtest/gtest.h>

#include "tests/game/GameFixtures.h"

namespace {

using game_test::FieldRig;
using game_test::Rows;
using game_test::StateText;
using Lines = std::vector<std::string>;

// Shooting an 'a' into (2, 1) pops the three a's, and the two c's that hung
// only from them drop: five bubbles, each worth level * 5 + 10 points (the
// lines that come in because a and c have left score nothing).
TEST(Field, ScoresGrowWithTheLevel) {
  const Rows field = {"ab..", "a...", "c...", "c...", "....", "...."};
  for (int level : {0, 1, 4, 9}) {
    SCOPED_TRACE(level);
    FieldRig rig(4, 6);
    for (int i = 0; i <= level; ++i) rig.AddLevel(rig.config.soloLevels, {0, 1, 2});
    rig.field.SetScore(1000);
    rig.Start(0, level, StateText(3, 3, 'a', 'b', field));
    rig.ShootInto(2, 1);
    EXPECT_EQ(rig.field.grid.GetPoppedCount(), 3);
    EXPECT_EQ(rig.field.GetScore(), 1000 + 5 * (level * 5 + 10));
    EXPECT_EQ(rig.field.GetLevelPoints(), 5 * (level * 5 + 10));
  }
}

TEST(Field, ScoreStopsAtItsCap) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  rig.field.SetScore(999999990);
  rig.Start(0, 0, StateText(3, 3, 'a', 'b', {"aab.", "....", "....", "....", "....", "...."}));
  rig.ShootInto(1, 0);
  EXPECT_EQ(rig.field.grid.GetPoppedCount(), 3);
  EXPECT_EQ(rig.field.GetScore(), 999999999);
}

// A level that is cleared by its last shot: the eight reports of a replayed
// game that completes, in order.
TEST(Field, ReportsOfAReplayedGameThatCompletes) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0});
  GShotLog log;
  log.Add(600, 94, 60, 0, 2);
  rig.field.SetShotLog(&log);
  rig.field.SetReplay(1);
  rig.field.SetScore(7);
  rig.Start(0, 0, StateText(2, 3, 'a', 'a', {"aa..", "....", "....", "....", "....", "...."}));
  for (int n = 0; n < 200 && rig.field.GetState() != fsComplete; ++n) rig.Frame();
  rig.Frame();
  const Lines expected = {"Level 1", "ShotsPerLine 3", "ShotsLeft 2", "Score 7",
                          "Started", "Replay 600",     "Score 37",    "Complete 0"};
  EXPECT_EQ(rig.reports.lines, expected);
}

// A solo game lost by a bubble that comes to rest in the second-to-last row:
// the countdown reports, the score report of the shot, and the failure once
// the field has burst; a click then reports the failure again.
TEST(Field, ReportsOfAGameLostInTheSecondToLastRow) {
  FieldRig rig(4, 6);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  rig.Start(0, 0, StateText(1, 2, 'b', 'a', {"a...", "a...", "a...", "a...", "....", "...."}));
  rig.ShootInto(4, 0);
  EXPECT_EQ(rig.field.GetState(), fsFailed);
  rig.Frame();
  rig.field.Shoot(10, 10, -1, -1);
  const Lines expected = {"Level 1",     "ShotsPerLine 2", "ShotsLeft 1", "Score 0", "Started",
                          "ShotsLeft 0", "Score 0",        "Failed",      "Failed"};
  EXPECT_EQ(rig.reports.lines, expected);
  for (int i = 0; i < rig.field.grid.GetCellCount(); ++i) EXPECT_EQ(rig.field.grid.CellAt(i), nullptr);
}

// Two shots that remove nothing use up a countdown of one shot left; the
// second brings a new line in: the top row fills and the rest moves down.
TEST(Field, SoloNewLineAfterTheShotsThatRemoveNothing) {
  FieldRig rig(4, 8);
  rig.AddLevel(rig.config.soloLevels, {0, 1}, /*addCoef=*/2);
  rig.Start(0, 0,
            StateText(1, 1, 'b', 'b', {"a...", "....", "....", "....", "....", "....", "....", "...."}));
  rig.ShootInto(0, 3);
  EXPECT_EQ(rig.Grid()[0], "a..b");
  EXPECT_EQ(rig.field.GetShotsLeft(), 0);
  rig.ShootInto(0, 2);
  const Rows after = rig.Grid();
  EXPECT_EQ(after[0].find('.'), std::string::npos);
  EXPECT_EQ(after[1], "a.bb");
  EXPECT_EQ(rig.field.GetShotsLeft(), 0);
  EXPECT_EQ(rig.field.GetShotsPerLine(), 0);
  EXPECT_EQ(rig.field.GetState(), fsReady);
}

// Each line shortens the next countdown by one shot until it passes below
// zero and restarts from AddCoef + colours in play - level colour count.
TEST(Field, NewLineCountdown) {
  struct Case {
    const char* name;
    bool withRecord;
    int addCoef, levelColours, coloursInPlay, shotsLeft, shotsPerLine;
    std::vector<int> results;  // per shot that removes nothing: 1 when lines come
    int finalLeft, finalPerLine;
  };
  const Case cases[] = {
      {"countdown of one", true, 2, 2, 2, 1, 1, {0, 1, 1, 0, 0, 1}, 1, 1},
      {"fresh level restarts at once", true, 4, 3, 3, 0, 0, {1, 0, 0, 0, 0, 1}, 3, 3},
      {"a colour gone shortens it", true, 4, 3, 2, 0, 0, {1, 0, 0, 0, 1}, 2, 2},
      {"never below zero", true, 0, 3, 1, 0, 0, {1, 1, 1}, 0, 0},
      {"built-in level", false, 0, 0, 3, 0, 0, {1, 0, 0, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldRig rig(4, 6);
    GLevelInfo level;
    for (int i = 0; i < c.levelColours; ++i) level.colors.Append(i);
    level.addCoef = static_cast<int16_t>(c.addCoef);
    rig.field.levelRecord = c.withRecord ? &level : nullptr;
    rig.field.coloursInPlay = static_cast<int16_t>(c.coloursInPlay);
    rig.field.shotsLeft = static_cast<int16_t>(c.shotsLeft);
    rig.field.shotsPerLine = static_cast<int16_t>(c.shotsPerLine);
    std::vector<int> results;
    for (size_t i = 0; i < c.results.size(); ++i) results.push_back(rig.field.NewLineCountdown());
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(rig.field.GetShotsLeft(), c.finalLeft);
    EXPECT_EQ(rig.field.GetShotsPerLine(), c.finalPerLine);
  }
}

// Popping the last a drops the c hanging from it: colours a and c have left,
// so three lines (one plus two) come in at once, dealt from the colour left.
TEST(Field, SoloLinesComeAtOnceWhenAColourLeaves) {
  FieldRig rig(4, 8);
  rig.AddLevel(rig.config.soloLevels, {0, 1, 2});
  rig.Start(0, 0,
            StateText(5, 5, 'a', 'b', {"aabb", "c...", "....", "....", "....", "....", "....", "...."}));
  rig.ShootInto(1, 1);
  EXPECT_EQ(rig.field.grid.GetPoppedCount(), 3);
  EXPECT_EQ(rig.effects.CountOf(eeColourOut), 1);
  EXPECT_EQ(rig.Grid(), (Rows{"bbbb", "bbbb", "bbbb", "..bb", "....", "....", "....", "...."}));
  EXPECT_EQ(rig.field.GetShotsLeft(), 5);
}

// The last bubble of a colour popped while the gun still holds that colour
// does not count as leaving.
TEST(Field, ColourStillInTheGunHasNotLeft) {
  FieldRig rig(4, 8);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  rig.Start(0, 0,
            StateText(5, 5, 'a', 'a', {"aabb", "....", "....", "....", "....", "....", "....", "...."}));
  rig.ShootInto(1, 0);
  EXPECT_EQ(rig.field.grid.GetPoppedCount(), 3);
  EXPECT_EQ(rig.effects.CountOf(eeColourOut), 0);
  EXPECT_EQ(rig.Grid()[0], "..bb");
  EXPECT_EQ(rig.Grid()[1], "....");
}

// In a duel every popped bubble pushes one bubble into a column: three pops,
// three pushes, the sweep turning at the right edge and skipping the columns
// whose top cell is empty.
TEST(Field, DuelPushesOneBubblePerPoppedBubble) {
  FieldRig rig(4, 8);
  rig.AddLevel(rig.config.multiplayerLevels, {3});
  rig.Start(1, 0,
            StateText(0, 0, 'a', 'd', {"aa.d", "b...", "....", "....", "....", "....", "....", "...."}));
  rig.ShootInto(0, 2);
  EXPECT_EQ(rig.field.grid.GetPoppedCount(), 3);
  EXPECT_EQ(rig.field.GetScore(), 4 * 10);  // the b hanging from the a's dropped
  EXPECT_EQ(rig.Grid(), (Rows{"...d", "...d", "...d", "...d", "....", "....", "....", "...."}));
}

TEST(Field, DuelShotThatPopsNothingPushesNothing) {
  FieldRig rig(4, 8);
  rig.AddLevel(rig.config.multiplayerLevels, {0, 1});
  rig.Start(1, 0,
            StateText(0, 0, 'a', 'b', {"ab..", "....", "....", "....", "....", "....", "....", "...."}));
  rig.ShootInto(0, 3);
  EXPECT_EQ(rig.Grid()[0], "ab.a");
  EXPECT_EQ(rig.Grid()[1], "....");
  EXPECT_EQ(rig.field.GetState(), fsReady);
}

}  // namespace
