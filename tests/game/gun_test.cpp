#include <gtest/gtest.h>

#include <cmath>

#include "GameFixtures.h"
#include "game/GGun.h"

namespace {

using game_test::GridRig;
using game_test::Rows;

GFixed Px(int value) { return GFixed::FromInt(value); }

// The default geometry: 10 x 10 cells of radius 21, walls at x 18 and 423
// (the bubble's centre), the gun's bubble resting at (220, 500).
struct GunRig : GridRig {
  explicit GunRig(const Rows& rows) : GridRig(rows) {
    const GFieldConstants& c = config.Constants();
    gun.Init(&factory, &config, &grid, &bag, &effects);
    gun.SetPosition(c.gunX, c.gunY);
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
