// The strategies of a particle effect, each against a table of cases worked
// out by hand from their rules.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "base/math/GRandom.h"
#include "game/curves/GJetShape.h"
#include "game/curves/GLinearCurve.h"
#include "game/curves/GMonochromePalette.h"
#include "game/curves/GMovement.h"
#include "graphics/surface/ColourRamp.h"

namespace {

struct CurveCase {
  int32_t tune[6];
  int32_t a, b;
  int32_t want;
};

TEST(LinearCurve, ValuesAlongItsSegments) {
  const CurveCase cases[] = {
      // The default ramp up, plateau and ramp down, for a life of 100.
      {{64, 192, 0, 255, 255, 0}, 0, 100, 0},
      {{64, 192, 0, 255, 255, 0}, 10, 100, 99},
      {{64, 192, 0, 255, 255, 0}, 50, 100, 255},
      {{64, 192, 0, 255, 255, 0}, 90, 100, 106},
      {{64, 192, 0, 255, 255, 0}, 100, 100, 0},
      {{64, 192, 0, 255, 255, 0}, 101, 100, 0},
      // A life of 0 (or less) has no curve to follow.
      {{64, 192, 0, 255, 255, 0}, 0, 0, 0},
      {{64, 192, 0, 255, 255, 0}, -5, -1, 0},
      // Ages and lives past 2^31 / 255 still land on the right segment.
      {{64, 192, 0, 255, 255, 0}, 2000000000, 2100000000, 53},
      // A first segment of no width gives its end value at t = 0, then the
      // second segment falls from 200 to 0.
      {{0, 255, 200, 200, 0, 0}, 0, 100, 200},
      {{0, 255, 200, 200, 0, 0}, 50, 100, 101},
      {{0, 255, 200, 200, 0, 0}, 100, 100, 0},
      // Breakpoints off the axis, and values at the ends of the int range.
      {{300, -5, INT32_MIN, INT32_MAX, 0, 0}, 255, 255, 1503238552},
      {{64, 64, 0, 100, 7, 0}, 64, 255, 100},
      {{64, 192, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}, 32, 255, -1},
      // A segment wider than the int range, with a small rise along it.
      {{INT32_MIN, 192, 0, 10, 250, 0}, 150, 255, 249},
  };
  for (const CurveCase& c : cases) {
    GLinearCurve curve;
    EXPECT_EQ(curve.Tune(c.tune[0], c.tune[1], c.tune[2], c.tune[3], c.tune[4], c.tune[5]), 1);
    EXPECT_EQ(curve.Value(c.a, c.b), c.want)
        << "tune " << c.tune[0] << "," << c.tune[1] << " at " << c.a << "/" << c.b;
  }
}

TEST(LinearCurve, DefaultsAreTheRampPlateauRamp) {
  GLinearCurve curve;
  EXPECT_EQ(curve.Value(64, 255), 255);
  EXPECT_EQ(curve.Value(192, 255), 255);
  EXPECT_EQ(curve.Value(32, 255), 127);
}

GJetState Jet(int x, int y, int index, int count) {
  GJetState jet;
  jet.x = x;
  jet.y = y;
  jet.index = index;
  jet.count = count;
  return jet;
}

std::unique_ptr<GCircleJetShape> TunedCircle(int radius, int scatter, int count, int startDegrees) {
  auto shape = std::make_unique<GCircleJetShape>();
  shape->Tune({radius, scatter, count, startDegrees, 0, 0});
  return shape;
}

struct CircleCase {
  int radius, scatter, startDegrees;
  int index, count;
  int wantX, wantY;  // from the jet position (100, 50)
};

TEST(CircleJetShape, SpreadsABurstEvenlyAroundTheCircle) {
  const CircleCase cases[] = {
      // A burst of 4 of radius 20: indexes 3, 2, 1, 0 at 270, 180, 90, 0 degrees.
      {20, 0, 0, 3, 4, 0, -20},
      {20, 0, 0, 2, 4, -20, 0},
      {20, 0, 0, 1, 4, 0, 20},
      {20, 0, 0, 0, 4, 20, 0},
      // The start angle turns the whole burst; negative start angles are 0.
      {20, 0, 90, 0, 4, 0, 20},
      {20, 0, -90, 0, 4, 20, 0},
      // Truncated toward zero: 10 cos 45 = 10 sin 45 = 7.07.
      {10, 0, 0, 1, 8, 7, 7},
      // Scatter 3 is no scatter; without radius and scatter the jet itself.
      {20, 3, 0, 0, 4, 20, 0},
      {0, 0, 45, 2, 4, 0, 0},
  };
  for (const CircleCase& c : cases) {
    auto shape = TunedCircle(c.radius, c.scatter, 1, c.startDegrees);
    int x = -1, y = -1;
    shape->Position(x, y, Jet(100, 50, c.index, c.count));
    EXPECT_EQ(std::make_pair(x - 100, y - 50), std::make_pair(c.wantX, c.wantY))
        << "radius " << c.radius << " start " << c.startDegrees << " index " << c.index << "/" << c.count;
  }
}

TEST(CircleJetShape, TuneClampsCountAndReach) {
  auto shape = TunedCircle(INT32_MAX, INT32_MAX, -4, -30);
  EXPECT_EQ(shape->count, 1);
  EXPECT_EQ(shape->startAngle, 0.0f);
  EXPECT_LE(shape->radius, 32767);
  EXPECT_LE(shape->scatter, 32767);
  shape->SetSeed(3);
  int x = 0, y = 0;
  shape->Position(x, y, Jet(0, 0, 0, 1));  // must come back, whatever the scatter
  EXPECT_LE(std::abs(x - shape->radius), shape->scatter / 2);
}

TEST(CircleJetShape, NoBurstLeavesThePointAsItWas) {
  auto shape = TunedCircle(20, 8, 1, 0);
  int x = 7, y = 9;
  shape->Position(x, y, Jet(100, 50, 0, 0));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(7, 9));
}

TEST(CircleJetShape, ScatterStaysInItsDiscAndFollowsTheSeed) {
  auto a = TunedCircle(0, 9, 1, 0);  // a disc of radius 4 about the jet
  auto b = TunedCircle(0, 9, 1, 0);
  a->SetSeed(77);
  b->SetSeed(77);
  EXPECT_EQ(a->GetSeed(), 77);
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < 1000; ++i) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    a->Position(ax, ay, Jet(10, 10, 0, 1));
    b->Position(bx, by, Jet(10, 10, 0, 1));
    ASSERT_EQ(std::make_pair(ax, ay), std::make_pair(bx, by));
    ASSERT_LE((ax - 10) * (ax - 10) + (ay - 10) * (ay - 10), 16);
    seen.insert({ax, ay});
  }
  // Every point of the disc turns up: 49 grid points lie within radius 4.
  EXPECT_EQ(seen.size(), 49u);
}

TEST(CircleJetShape, ShapePointsAreUsedEachOnceBeforeAnyAgain) {
  auto shape = TunedCircle(30, 0, 1, 0);
  const std::pair<int, int> points[] = {{-2, -2}, {0, 0}, {2, 2}, {4, -4}, {-6, 6}};
  for (const auto& p : points) shape->shape.Add(p.first, p.second);
  ParticleRandom().SetSeed(5);
  for (int round = 0; round < 3; ++round) {
    std::set<std::pair<int, int>> used;
    for (int k = 0; k < 5; ++k) {
      int x = 0, y = 0;
      shape->Position(x, y, Jet(100, 200, 0, 1));
      used.insert({x - 100, y - 200});
    }
    EXPECT_EQ(used, (std::set<std::pair<int, int>>(std::begin(points), std::end(points))))
        << "round " << round;
  }
}

TEST(ShapePointSet, EmptySetGivesMinusOne) {
  GShapePointSet set;
  const GShapePointSet::Point p = set.Pick();
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(-1, -1));
}

TEST(ShapePointSet, ManyPointsAreAllDealt) {
  GShapePointSet set;
  constexpr int kCount = 40000;  // more than a 16-bit draw can name
  for (int i = 0; i < kCount; ++i) set.Add(i, 0);
  ParticleRandom().SetSeed(11);
  std::set<int> seen;
  for (int i = 0; i < 50; ++i) {
    const int x = set.Pick().x;
    ASSERT_GE(x, 0);
    ASSERT_LT(x, kCount);
    seen.insert(x);
  }
  EXPECT_EQ(seen.size(), 50u);
}

enum Kind { kLine, kReverse, kGravity, kVortex, kTurbulent };

struct MoveCase {
  Kind kind;
  float t;
  int inX, inY;
  int wantX, wantY;
};

TEST(Movement, PlacesTheParticleOnItsPath) {
  GParticlePath path;
  path.beginX = 10;
  path.beginY = 20;
  path.endX = 30;
  path.endY = 60;
  path.originX = 0;
  path.originY = 0;
  const GLineMovement line;
  const GReverseMovement reverse;
  const GGravityMovement gravity;
  const GVortexMovement vortex;
  const GTurbulentMovement turbulent;
  const GMovement* movements[] = {&line, &reverse, &gravity, &vortex, &turbulent};
  const MoveCase cases[] = {
      {kLine, 0.0f, 0, 0, 10, 20},
      {kLine, 0.5f, 0, 0, 20, 40},
      {kLine, 1.0f, 99, 99, 30, 60},
      {kReverse, 0.0f, 0, 0, 30, 60},
      {kReverse, 0.25f, 0, 0, 25, 50},
      {kReverse, 1.0f, 0, 0, 10, 20},
      // Up by 200 pixels over the life, x unchanged.
      {kGravity, 0.5f, 100, 300, 100, 200},
      {kGravity, 1.0f, 100, 300, 100, 100},
      // 10 pixels right of the origin turns by 108 degrees: (-3.09, -9.51).
      {kVortex, 0.0f, 10, 0, 10, 0},
      {kVortex, 1.0f, 10, 0, -3, -9},
      // 10 pixels from the begin point, in the swirl's direction.
      {kTurbulent, 0.0f, 20, 20, 20, 20},
      {kTurbulent, 1.0f, 20, 20, 6, 29},
  };
  for (const MoveCase& c : cases) {
    int x = c.inX, y = c.inY;
    movements[c.kind]->Move(path, x, y, c.t);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.wantX, c.wantY))
        << "movement " << c.kind << " at " << c.t;
  }
}

TEST(MonochromePalette, OneRampOfTheColourInEveryTable) {
  GMonochromePalette palette;
  palette.Build(0x1FF, 0x80, 0x40, 0x101);  // low bytes: 0xFF, 0x80, 0x40, mode 1
  uint32_t want[256] = {};
  BuildColourRamp(0xFF8040, want);
  EXPECT_EQ(palette.mode, 1);
  for (int i = 0; i < GMonochromePalette::kTableCount; ++i) {
    EXPECT_EQ(std::memcmp(palette.tables[i], want, sizeof want), 0) << "table " << i;
  }
}

TEST(MonochromePalette, ModeZeroRampsEightFixedColoursToWhite) {
  GMonochromePalette palette;
  palette.Build(1, 2, 3, 0);
  const uint32_t starts[8] = {0x0000FE, 0x00FE00, 0x00FEFE, 0xFE0000, 0xFE00FE, 0xFEFE00, 0xFEFEFE, 0x000000};
  for (int i = 0; i < 8; ++i) {
    uint32_t want[256] = {};
    BuildWhiteRamp(starts[i], want);
    EXPECT_EQ(std::memcmp(palette.tables[i], want, sizeof want), 0) << "table " << i;
  }
}

TEST(MonochromePalette, DefaultsAreTheDarkColourRamp) {
  GMonochromePalette palette;
  uint32_t want[256] = {};
  BuildColourRamp(0x0A0B0C, want);
  EXPECT_EQ(std::memcmp(palette.tables[3], want, sizeof want), 0);
}

TEST(MonochromePalette, TableByAge) {
  GMonochromePalette palette;
  struct {
    int a, b, table;
  } cases[] = {
      {0, 5, 0}, {1, 5, 1}, {2, 5, 2},   {3, 5, 4},   {4, 5, 5},  {5, 5, 7},
      {9, 5, 7}, {0, 1, 0}, {0, 100, 7}, {1, 100, 7}, {0, -3, 7}, {-9, -3, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(palette.Table(c.a, c.b), palette.tables[c.table]) << c.a << "/" << c.b;
  }
  EXPECT_EQ(palette.Table(0, 0), nullptr);
}

}  // namespace
