#include <gtest/gtest.h>

#include "tests/game/GameFixtures.h"

namespace {

using game_test::GridRig;
using game_test::Px;

struct LatticeRig {
  LatticeRig() {
    game_test::SetUpConfig(config, 10, 10);
    const GFieldConstants& c = config.Constants();
    lattice.Build(c.fieldX + Px(21), c.fieldY + Px(21), c.cellWidth, c.cellHeight, 10, 10, &config);
  }
  bool AllAtRest() const {
    for (const GLatticeNode& node : lattice.nodes)
      if (node.pos != node.rest) return false;
    return true;
  }
  GGameConfig config;
  GFieldLattice lattice;
};

TEST(FieldLattice, NodesRestAtTheirCellCentres) {
  GridRig rig({"..........", "..........", ".........."});
  for (int cell : {0, 9, 10, 19, 25}) {
    const GLatticeNode* node = rig.lattice.CellNode(rig.grid.Row(cell), rig.grid.Column(cell));
    EXPECT_EQ(node->rest, rig.grid.CellCentre(cell));
  }
}

TEST(FieldLattice, NormMaxScalesTheLargerComponent) {
  const struct {
    int x, y, len;
    int ex, ey;
  } cases[] = {{0, 0, 2, 0, -2}, {0, 5, 2, 0, 2}, {-7, 0, 2, -2, 0}, {-8, 4, 2, -2, 1}, {3, -6, 4, 2, -4}};
  for (const auto& c : cases) {
    const GFixedPos v = NormMax({Px(c.x), Px(c.y)}, Px(c.len));
    EXPECT_EQ(v, GFixedPos(Px(c.ex), Px(c.ey)));
  }
}

TEST(FieldLattice, EmptyFieldNeverMoves) {
  LatticeRig rig;
  for (int step = 0; step < 20; ++step) rig.lattice.Step(nullptr, Px(4), 0);
  EXPECT_TRUE(rig.AllAtRest());
}

// A lone bubble struck away from its place wobbles on springs anchored at its
// empty neighbours and comes to rest exactly at its cell centre.
TEST(FieldLattice, StruckBubbleSettlesExactlyAtRest) {
  LatticeRig rig;
  rig.lattice.SetCellUsed(3, 4, 1);
  GLatticeNode* node = rig.lattice.CellNode(3, 4);
  node->velocity = {Px(3), Px(-2)};
  node->pos = node->rest + GFixedPos(Px(2), Px(1));
  bool moved = false;
  int steps = 0;
  for (; steps < 2000 && node->pos != node->rest; ++steps) {
    rig.lattice.Step(nullptr, Px(4), 0);
    moved = moved || node->pos != node->rest;
    // The speed limit holds in every step.
    EXPECT_LE(GFixed::Abs(node->velocity.x), rig.config.Constants().kickSpeed);
    EXPECT_LE(GFixed::Abs(node->velocity.y), rig.config.Constants().kickSpeed);
  }
  EXPECT_TRUE(moved);
  EXPECT_LT(steps, 2000);
  EXPECT_EQ(node->velocity, GFixedPos(Px(0), Px(0)));
  rig.lattice.SetCellUsed(3, 4, 0);
  EXPECT_TRUE(rig.AllAtRest());
}

// A popped bubble pushes its six neighbours outward at half a pixel per update.
TEST(FieldLattice, ImpulsePushesTheSixNeighboursOutward) {
  LatticeRig rig;
  rig.lattice.Impulse(4, 4);
  int pushed = 0;
  for (int i = 0; i < rig.lattice.rows; ++i)
    for (int j = 0; j < rig.lattice.cols; ++j) {
      const GLatticeNode* node = rig.lattice.Node(i, j);
      if (node->velocity == GFixedPos(Px(0), Px(0))) continue;
      ++pushed;
      const GFixedPos away = node->rest - rig.lattice.Node(4, 4)->rest;
      EXPECT_GT(int64_t{away.x.raw} * node->velocity.x.raw + int64_t{away.y.raw} * node->velocity.y.raw, 0);
      EXPECT_EQ(std::max(GFixed::Abs(node->velocity.x), GFixed::Abs(node->velocity.y)).raw, 128);
    }
  EXPECT_EQ(pushed, 6);
}

// A bubble flying by pushes used nodes near it and leaves the others alone.
TEST(FieldLattice, FlyingBubblePushesOnlyNodesNearIt) {
  LatticeRig rig;
  rig.lattice.SetCellUsed(5, 5, 1);
  rig.lattice.SetCellUsed(0, 0, 1);
  GBall ball;
  const GLatticeNode* near = rig.lattice.CellNode(5, 5);
  ball.SetPosition(near->rest.x + Px(30), near->rest.y + Px(20));
  rig.lattice.Step(&ball, GFixed::FromRaw(5758), 1);
  EXPECT_NE(near->pos, near->rest);
  EXPECT_LT(near->pos.x, near->rest.x);  // away from the bubble
  EXPECT_EQ(rig.lattice.CellNode(0, 0)->pos, rig.lattice.CellNode(0, 0)->rest);
}

// A new line slides every node down one row over the countdown, then the
// net is put back at rest with a kick.
TEST(FieldLattice, LineShakeSlidesTheNetDownOneRow) {
  LatticeRig rig;
  rig.lattice.StartLineShake(10);
  for (int k = 0; k < 10; ++k) rig.lattice.Drift();
  const GLatticeNode* node = rig.lattice.Node(3, 3);
  const GLatticeNode* below = rig.lattice.Node(4, 3);
  EXPECT_LE(GFixed::Abs(node->pos.y - below->rest.y).raw, 10);
  rig.lattice.KickAll();
  EXPECT_EQ(node->pos, node->rest);
  EXPECT_EQ(std::max(GFixed::Abs(node->velocity.x), GFixed::Abs(node->velocity.y)),
            rig.config.Constants().kickSpeed);
}

}  // namespace
