#include <gtest/gtest.h>

#include "tests/game/GameFixtures.h"

namespace {

using game_test::GridRig;
using game_test::GridRows;
using game_test::Rows;

struct PopCase {
  const char* name;
  Rows before;
  int row, column;  // the landed bubble
  int popped;       // 0 when the group is smaller than three
  int dropped;
  Rows after;
};

// A landed bubble pops its group of three or more, then everything that no
// longer hangs from row 0 through occupied cells of any colour drops.
TEST(BallGrid, PopsGroupsOfThreeAndDropsWhatNoLongerHangs) {
  const PopCase cases[] = {
      {"pair stays", {"aa..", "....", "....", "...."}, 0, 1, 0, 0, {"aa..", "....", "....", "...."}},
      {"three in a row pop", {"aaa.", "....", "....", "...."}, 0, 2, 3, 0, {"....", "....", "....", "...."}},
      {"odd row links diagonally",
       // row 1 is shifted right: its cell 0 touches row 0's cells 0 and 1.
       {"ba..", "a...", "a...", "...."},
       2,
       0,
       3,
       0,
       {"b...", "....", "....", "...."}},
      {"other colour hanging below drops",
       {"bbbc", "c..c", "c..c", "...."},
       0,
       1,
       3,
       2,
       {"...c", "...c", "...c", "...."}},
      {"neighbours of another colour stop the group",
       {"abab", "....", "....", "...."},
       0,
       0,
       0,
       0,
       {"abab", "....", "....", "...."}},
      {"bubbles linked to row 0 through any colour stay",
       {"aaab", "...c", "..dd", "...."},
       0,
       0,
       3,
       0,
       {"...b", "...c", "..dd", "...."}},
  };
  for (const PopCase& c : cases) {
    SCOPED_TRACE(c.name);
    GridRig rig(c.before);
    rig.grid.SetLandingCell(rig.grid.CellIndex(c.row, c.column));
    rig.grid.SetState(gsPop);
    rig.RunToIdle();
    EXPECT_EQ(rig.grid.GetPoppedCount(), c.popped);
    rig.grid.SetState(gsDrop);
    rig.RunToIdle();
    EXPECT_EQ(rig.grid.GetDroppedCount(), c.dropped);
    EXPECT_EQ(GridRows(rig.grid), c.after);
  }
}

// Flood marks count steps in the order cells were found.
TEST(BallGrid, FloodMarkSpreadsByColourOrAnyColour) {
  GridRig rig({"aab.", "a...", "....", "...."});
  int16_t marks[16] = {};
  marks[0] = 1;
  EXPECT_EQ(rig.grid.FloodMark(marks, 1), 2);  // (0,1) and (1,0)
  EXPECT_EQ(marks[1], 2);
  EXPECT_EQ(marks[4], 2);
  EXPECT_EQ(marks[2], 0);
  int16_t any[16] = {};
  any[0] = 1;
  EXPECT_EQ(rig.grid.FloodMark(any, 0), 3);
  EXPECT_EQ(any[2], 3);
}

// Marks follow the order of the index-ordered passes, not the shortest
// distance: from cell 15 the group is found through 25, 34 and 33 in the
// first pass, so 23 is reached from 33 (mark 5) before 13 (mark 3, found in
// the second pass from 14) gets to it. The highlight ripple waits twice the
// mark.
TEST(BallGrid, FloodMarksFollowTheOrderOfDiscovery) {
  const Rows rows = {"..........", "...aaa....", "...a.a....", "...aa.....", ".........."};
  const struct {
    int cell;
    int mark;
  } expected[] = {{15, 1}, {14, 2}, {25, 2}, {13, 3}, {34, 3}, {33, 4}, {23, 5}};
  GridRig rig(rows);
  int16_t marks[50] = {};
  marks[15] = 1;
  EXPECT_EQ(rig.grid.FloodMark(marks, 1), 6);
  int markedCells = 0;
  for (int16_t m : marks) markedCells += m != 0;
  EXPECT_EQ(markedCells, 7);
  rig.grid.HighlightGroup(15);
  for (const auto& e : expected) {
    SCOPED_TRACE(testing::Message() << "cell " << e.cell);
    EXPECT_EQ(marks[e.cell], e.mark);
    EXPECT_EQ(rig.grid.CellAt(e.cell)->GetDelay(), 2 * e.mark);
  }
}

TEST(BallGrid, PopAndDropSoundsFollowTheCounts) {
  struct Case {
    Rows rows;
    int expectedEvent;
  };
  // Ten popped bubbles are a big drop; ten dropped ones are an ordinary drop.
  const Case pops[] = {{{"aaaaaaaaaa", ".........."}, eeDropBigDown},
                       {{"aaa.......", ".........."}, eeExplosion}};
  for (const Case& c : pops) {
    GridRig rig(c.rows);
    rig.grid.SetLandingCell(0);
    rig.grid.SetState(gsPop);
    ASSERT_EQ(rig.effects.events.size(), 1u);
    EXPECT_EQ(rig.effects.events[0], c.expectedEvent);
  }
  GridRig lone({"a.........", ".........."});
  lone.grid.SetLandingCell(0);
  lone.grid.SetState(gsPop);
  ASSERT_EQ(lone.effects.events.size(), 1u);
  EXPECT_TRUE(lone.effects.events[0] == eeCollision || lone.effects.events[0] == eeStick);

  const Case drops[] = {{{"..........", "bbbbbbbbbb", "b........."}, eeDropBigDown},
                        {{"..........", "bbbbbbbbbb", ".........."}, eeDropDown}};
  for (const Case& c : drops) {
    GridRig rig(c.rows);
    rig.grid.SetState(gsDrop);
    ASSERT_EQ(rig.effects.events.size(), 1u);
    EXPECT_EQ(rig.effects.events[0], c.expectedEvent);
  }
  GridRig none({"a.", ".."});
  none.grid.SetState(gsDrop);
  EXPECT_TRUE(none.effects.events.empty());
}

// A new line slides everything one row down and fills the top row.
TEST(BallGrid, NewLinePushesEveryBubbleDownAndFillsTheTopRow) {
  GridRig rig({"ab.c", ".d..", "....", "...."});
  rig.DealOnly(5);
  rig.grid.SetState(gsLineCountdown);
  const int updates = rig.RunToIdle();
  EXPECT_EQ(updates, 4);  // the countdown of W updates
  EXPECT_EQ(GridRows(rig.grid), (Rows{"ffff", "ab.c", ".d..", "...."}));
}

// A bubble in the last row under one that moves down is removed, not lost
// under it.
TEST(BallGrid, NewLineOverAFullLastRowKeepsOneBubblePerCell) {
  GridRig rig({"a...", "b...", "c...", "d..."});
  rig.DealOnly(4);
  rig.grid.SetState(gsLineCountdown);
  rig.RunToIdle();
  EXPECT_EQ(GridRows(rig.grid), (Rows{"eeee", "a...", "b...", "c..."}));
}

// The duel push sweeps right to W - 1, then left to 0, skipping columns with
// an empty top cell; each push moves the column down and fills its top.
TEST(BallGrid, ColumnPushSweepsBackAndForthSkippingEmptyTops) {
  GridRig rig({"a.bc", "....", "....", "...."});
  rig.DealOnly(5);
  std::vector<int> columns;
  for (int push = 0; push < 6; ++push) {
    rig.grid.SetState(gsColumnCountdown);
    columns.push_back(rig.grid.columnCursor);
    rig.RunToIdle();
  }
  EXPECT_EQ(columns, (std::vector<int>{0, 2, 3, 3, 2, 0}));
  EXPECT_EQ(GridRows(rig.grid), (Rows{"f.ff", "f.ff", "a.bc", "...."}));
}

TEST(BallGrid, ColumnPushWithNoOccupiedTopPushesNothing) {
  GridRig rig({"....", "a...", "....", "...."});
  rig.grid.SetState(gsColumnCountdown);
  EXPECT_EQ(rig.grid.GetState(), gsIdle);
  EXPECT_EQ(GridRows(rig.grid), (Rows{"....", "a...", "....", "...."}));
}

TEST(BallGrid, SecondToLastRowDecidesTheLostLevel) {
  const struct {
    Rows rows;
    int occupied;
  } cases[] = {{{"a..", "...", "...", "..."}, 0},
               {{"a..", "...", "..b", "..."}, 1},
               {{"a..", "...", "...", "b.."}, 0}};
  for (const auto& c : cases) EXPECT_EQ(GridRig(c.rows).grid.BottomRowOccupied(), c.occupied);
}

// Losing bursts one bubble per update until none is left.
TEST(BallGrid, BurstAllRemovesOneBubblePerUpdate) {
  GridRig rig({"ab.", "c..", "..."});
  rig.grid.Update();  // the bubble loop counts what is there
  rig.grid.SetState(gsBurstAll);
  std::vector<int> counts;
  for (int n = 0; n < 10 && rig.grid.GetState() != gsCleared; ++n) {
    rig.grid.Update();
    int left = 0;
    for (int i = 0; i < rig.grid.GetCellCount(); ++i) left += rig.grid.CellAt(i) != nullptr;
    counts.push_back(left);
  }
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0, 0}));
  EXPECT_EQ(rig.grid.GetState(), gsCleared);
}

TEST(BallGrid, CountColoursTakesAbsentColoursOutOfTheBag) {
  GridRig rig({"ac.", "c..", "..."});
  const int32_t all[] = {0, 1, 2, 3};
  rig.bag.Fill(4, all);
  EXPECT_EQ(rig.grid.CountColours(), 2);
  EXPECT_TRUE(rig.bag.Contains(0));
  EXPECT_TRUE(rig.bag.Contains(2));
  EXPECT_EQ(rig.bag.GetLinesPerInsert(), 3);
}

// Pointing at a group ripples a highlight through it; a lone bubble changes
// nothing, and pointing elsewhere clears the highlight.
TEST(BallGrid, HighlightRipplesThroughTheGroupUnderThePointer) {
  GridRig rig({"aab", "....", "...", "..."});
  const GFixedPos first = rig.grid.CellCentre(0);
  rig.grid.MouseHighlight(first.x, first.y);
  EXPECT_EQ(rig.grid.CellAt(0)->GetState(), bsWaitHighlight);
  EXPECT_EQ(rig.grid.CellAt(0)->GetDelay(), 2);
  EXPECT_EQ(rig.grid.CellAt(1)->GetDelay(), 4);
  EXPECT_EQ(rig.grid.CellAt(2)->GetState(), bsDefault);
  const GFixedPos lone = rig.grid.CellCentre(2);
  rig.grid.MouseHighlight(lone.x, lone.y);
  EXPECT_EQ(rig.grid.CellAt(0)->GetState(), bsWaitHighlight);  // a single bubble changes nothing
  const GFixedPos empty = rig.grid.CellCentre(rig.grid.CellIndex(3, 0));
  rig.grid.MouseHighlight(empty.x, empty.y);
  EXPECT_EQ(rig.grid.CellAt(0)->GetState(), bsDefault);
}

TEST(BallGrid, CellGeometryShiftsOddRows) {
  GridRig rig({"..........", ".........."});
  EXPECT_EQ(rig.grid.CellCentre(0), GFixedPos(GFixed::FromInt(21), GFixed::FromInt(21)));
  EXPECT_EQ(rig.grid.CellCentre(rig.grid.CellIndex(1, 0)),
            GFixedPos(GFixed::FromInt(42), GFixed::FromInt(63)));
  EXPECT_EQ(rig.grid.CellIndex(2, 0), -1);
  EXPECT_EQ(rig.grid.Row(20), -1);
  EXPECT_EQ(rig.grid.NearestCell(GFixed::FromInt(21 + 24), GFixed::FromInt(21)), 0);
  EXPECT_EQ(rig.grid.NearestCell(GFixed::FromInt(21 + 25), GFixed::FromInt(21 - 25)), -1);
}

}  // namespace
