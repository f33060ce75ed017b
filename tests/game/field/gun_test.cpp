#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/GameFixtures.h"
#include "game/field/GGun.h"

namespace {

using game_test::GridRig;
using game_test::Px;
using game_test::Rows;

// The default geometry: 10 x 10 cells of radius 21, walls at x 18 and 423
// (the bubble's centre), the gun's bubble resting at (220, 500).
struct GunRig : GridRig {
  explicit GunRig(const Rows& rows) : GunRig(rows, Px(220)) {}
  // The gun stands at x (the default is the field's middle, 220).
  GunRig(const Rows& rows, GFixed x) : GridRig(rows) {
    const GFieldConstants& c = config.Constants();
    gun.Init(&factory, &config, &grid, &bag, &effects);
    gun.SetPosition(x, c.gunY);
    gun.SetState(gnNewPair);
    while (gun.GetState() != gnReady) gun.Update();
  }
  void Fire(int x, int y) {
    gun.SetAim(Px(x), Px(y));
    gun.SetState(gnFlying);
  }
  GGun gun;
};

const Rows kEmpty(10, "..........");

// Where a straight path from the gun toward the aim crosses into row 0,
// folded between the walls: computed in floating point, independently of the
// fixed-point trace, with the path's slope cut to 1/256 as the one-pixel
// step vector cuts it (the trace then follows to within two pixels here).
struct Crossing {
  double x;
  int bounces;
};
Crossing RowZeroCrossing(double aimX, double aimY) {
  const double left = 18, right = 423, span = right - left;
  const double dx = aimX - 220, dy = 500 - aimY;
  const auto cut = [](double ratio) { return std::trunc(ratio * 256) / 256; };
  const double climb = 500 - 41;
  const double across =
      std::fabs(dx) > dy ? climb / cut(dy / std::fabs(dx)) : climb * cut(std::fabs(dx) / dy);
  const double x = 220 + std::copysign(across, dx);
  double f = x - left;
  int bounces = 0;
  while (f < 0 || f > span) {
    f = f < 0 ? -f : 2 * span - f;
    ++bounces;
  }
  return {left + f, bounces};
}

TEST(ShotPath, LandsInRowZeroOfAnEmptyFieldWhereTheFoldedLineCrossesIt) {
  const struct {
    int x, y;
  } aims[] = {{220, 100},  {300, 100},  {100, 300}, {400, 200}, {0, 200},
              {-300, 300}, {-350, 320}, {860, 320}, {440, 420}};
  for (const auto& aim : aims) {
    SCOPED_TRACE(testing::Message() << "aim " << aim.x << "," << aim.y);
    const Crossing expected = RowZeroCrossing(aim.x, aim.y);
    const double offset = std::fmod(expected.x, 42.0);
    ASSERT_TRUE(offset > 3 && offset < 39) << "aim too close to a column edge for this check";
    GunRig rig(kEmpty);
    rig.Fire(aim.x, aim.y);
    ASSERT_TRUE(rig.gun.HasPath());
    EXPECT_EQ(rig.gun.GetRow(), 0);
    EXPECT_EQ(rig.gun.GetColumn(), static_cast<int>(expected.x / 42));
    EXPECT_EQ(rig.gun.GetBounces(), expected.bounces);
  }
}

// A vertical shot stops below the first bubble it meets: one in row 0 at
// column 5 (centre x 231) touches the path x = 220 in row 1, whose cell under
// the path is column 4 of that shifted row.
TEST(ShotPath, VerticalShotStopsUnderTheFirstBubbleItMeets) {
  Rows rows = kEmpty;
  rows[0] = ".....a....";
  GunRig rig(rows);
  rig.Fire(220, 100);
  EXPECT_EQ(rig.gun.GetRow(), 1);
  EXPECT_EQ(rig.gun.GetColumn(), 4);
  EXPECT_EQ(rig.gun.GetBounces(), 0);
}

// Repeated runs on a fixed field give the same cells, and every landing
// cell is free and either in row 0 or next to a bubble.
TEST(ShotPath, TracesAreRepeatableAndEndNextToTheGrid) {
  const Rows field = {"abcdefabcd", "a.c.e.a.c.", "ab......cd", "...ee.....", "....f.....",
                      "..........", "..........", "..........", "..........", ".........."};
  for (int x = -300; x <= 740; x += 40) {
    SCOPED_TRACE(testing::Message() << "aim x " << x);
    int cells[2], bounces[2];
    for (int run = 0; run < 2; ++run) {
      GunRig rig(field);
      rig.Fire(x, 250);
      ASSERT_TRUE(rig.gun.HasPath());
      cells[run] = rig.gun.GetLandingCell();
      bounces[run] = rig.gun.GetBounces();
      ASSERT_EQ(rig.grid.IsCellEmpty(cells[run]), 1);
      int around[6];
      const int n = rig.grid.Neighbours(cells[run], around);
      bool touching = rig.grid.Row(cells[run]) == 0;
      for (int k = 0; k < n; ++k) touching = touching || rig.grid.CellAt(around[k]) != nullptr;
      EXPECT_TRUE(touching);
    }
    EXPECT_EQ(cells[0], cells[1]);
    EXPECT_EQ(bounces[0], bounces[1]);
  }
}

// A straight-up shot passes a bubble of row 2 (column 5, centre (231, 105))
// at a sideways distance d. The contact distance of the default bubble
// (radius 18) at the middle power 4.5 of 1..8 is 36 - (36 - 11.88) / 7 * 3.5
// = 23.94 pixels: a path that close stops beside the bubble, in the row-2
// cell it is crossing; one further off grazes past it up to row 0; one
// straight at it stops below it.
TEST(ShotPath, PathWithinTheContactDistanceStopsBesideTheBubble) {
  Rows rows = kEmpty;
  rows[2] = ".....a....";
  const struct {
    double d;
    int row, column;
  } cases[] = {{23.5, 2, 6}, {-23.5, 2, 4}, {24.5, 0, 6}, {-24.5, 0, 4}, {0, 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.d);
    const GFixed x = GFixed::FromRaw(static_cast<int32_t>((231 + c.d) * 256));
    GunRig rig(rows, x);
    ASSERT_EQ(rig.config.Constants().ballRadius, Px(18));
    ASSERT_EQ(rig.grid.CellCentre(25), GFixedPos(Px(231), Px(105)));
    rig.gun.SetAim(x, Px(100));
    rig.gun.SetState(gnFlying);
    ASSERT_TRUE(rig.gun.HasPath());
    EXPECT_EQ(rig.gun.GetRow(), c.row);
    EXPECT_EQ(rig.gun.GetColumn(), c.column);
  }
}

// A bubble shown away from its cell (the lattice wobbles) does not stop a
// path that then runs into its cell, (3, 5), whose columns the trace counts
// from x = 18 + 42 * column on odd rows: the shot lands in the last free cell
// it crossed, below, never in the occupied one.
TEST(ShotPath, PathIntoAnOccupiedCellLandsInTheLastFreeCellCrossed) {
  Rows rows = kEmpty;
  rows[3] = ".....a....";
  const struct {
    int shownX;  // where the bubble of cell (3, 5) is drawn
    int pathX;
    int row, column;
  } cases[] = {{292, 252, 4, 6}, {212, 260, 4, 6}, {292, 240, 4, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "path x " << c.pathX);
    GunRig rig(rows, Px(c.pathX));
    rig.grid.CellAt(35)->SetPosition(Px(c.shownX), Px(147));
    rig.gun.SetAim(Px(c.pathX), Px(100));
    rig.gun.SetState(gnFlying);
    ASSERT_TRUE(rig.gun.HasPath());
    EXPECT_EQ(rig.gun.GetRow(), c.row);
    EXPECT_EQ(rig.gun.GetColumn(), c.column);
  }
}

// The flight bounces as traced (one collision sound per bounce), slows near
// the cell to at least 2 pixels per update and stops within sqrt(3) speeds.
TEST(ShotPath, FlightBouncesThenSettlesOnTheTargetCell) {
  const struct { int x, y; } aims[] = {{220, 100}, {-300, 300}, {900, 300}, {440, 420}};
  for (const auto& aim : aims) {
    GunRig rig(kEmpty);
    rig.Fire(aim.x, aim.y);
    const int bounces = rig.gun.GetBounces();
    rig.effects.events.clear();
    int updates = 0;
    while (rig.gun.GetState() == gnFlying && updates < 500) {
      rig.gun.Update();
      ++updates;
    }
    ASSERT_EQ(rig.gun.GetState(), gnArrived);
    EXPECT_EQ(rig.effects.CountOf(eeCollision), bounces);
    const GBall* ball = rig.gun.GetCurrent();
    const GFixedPos target = rig.grid.CellCentre(rig.gun.GetLandingCell());
    const double dx = (target.x - ball->GetX()).raw / 256.0, dy = (target.y - ball->GetY()).raw / 256.0;
    const double speed = rig.gun.GetSpeed().raw / 256.0;
    EXPECT_GE(speed, 2.0);
    EXPECT_LE(std::hypot(dx, dy), std::sqrt(3.0) * speed + 1.0);
  }
}

TEST(ShotPath, FiringPlaysTheShotSoundAndAimsAtTheCell) {
  GunRig rig(kEmpty);
  rig.Fire(220, 100);
  ASSERT_EQ(rig.effects.events.size(), 1u);
  EXPECT_EQ(rig.effects.events[0], eeShoot);
  // The default power: 15 + 548/256 * 3.5 pixels per update.
  EXPECT_EQ(rig.gun.GetSpeed().raw, 5758);
  EXPECT_EQ(rig.gun.GetVelocity(), GFixedPos(Px(0), GFixed::FromRaw(-5758)));
}

// An aim at or below the bubble traces nothing; an almost horizontal aim
// still climbs and reaches the grid.
TEST(ShotPath, AimsThatCannotClimbAndAlmostFlatAims) {
  GunRig below(kEmpty);
  below.Fire(100, 500);
  EXPECT_FALSE(below.gun.HasPath());
  GunRig flat(kEmpty);
  flat.Fire(-20000, 499);
  ASSERT_TRUE(flat.gun.HasPath());
  EXPECT_EQ(flat.gun.GetRow(), 0);
  EXPECT_GT(flat.gun.GetBounces(), 10);
}

// A forced landing cell replaces the traced one only when it is a free cell
// of the grid.
TEST(ShotPath, ForcedTargetMustBeAFreeCellOfTheGrid) {
  Rows rows = kEmpty;
  rows[0] = "a.........";
  const struct {
    int row, column;
    int expectedCell;
  } cases[] = {{3, 2, 32}, {0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {-1, 3, 5}, {49, 49, 5}, {2, -1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    GunRig rig(rows);
    rig.Fire(220, 100);
    ASSERT_EQ(rig.gun.GetLandingCell(), 5);
    rig.gun.SetTarget(c.row, c.column);
    EXPECT_EQ(rig.gun.GetLandingCell(), c.expectedCell);
  }
}

TEST(ShotPath, NewBubblesRiseIntoPlaceInThreeUpdates) {
  GunRig rig(kEmpty);
  rig.gun.SetState(gnReload);
  int updates = 0;
  while (rig.gun.GetState() != gnReady) {
    rig.gun.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(rig.gun.GetCurrent()->GetY(), Px(500));
  EXPECT_EQ(rig.gun.GetNext()->GetY(), Px(542));
}

}  // namespace
