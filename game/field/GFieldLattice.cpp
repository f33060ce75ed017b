/*
 * Runs a damped mass-spring simulation over a staggered grid of nodes, with a fixed border that
 * holds it in place. Build lays out the nodes and records each spring's rest length; until it has
 * run, the net has no rows and the loops do nothing. Step then turns node positions into spring
 * forces and moves the occupied nodes by them. The shake methods instead set velocities by hand
 * for Drift, which moves nodes without any forces, and the kick methods put nodes back at rest
 * with a fresh velocity that Step can carry on from.
 */
#include "game/field/GFieldLattice.h"

#include <algorithm>
#include <cstring>

#include "game/balls/GBall.h"
#include "game/config/GGameConfig.h"

namespace {

GFixed Int(int32_t value) { return GFixed::FromInt(value); }
// Squares raw values in 64 bits without fixed-point rescaling, so even a tiny nonzero vector keeps
// a nonzero length in the settling test.
int64_t RawSq(const GFixedPos& v) { return int64_t{v.x.raw} * v.x.raw + int64_t{v.y.raw} * v.y.raw; }
GFixed SignedLen(GFixed len, GFixed sign) { return sign.raw < 0 ? -len : len; }

// Raw thresholds of the settling test that the configuration has no entry for.
constexpr int64_t kSettleForceSq = 10;

}  // namespace

// Scaling by the larger component needs no square root: (3, -4) with len 10 becomes (7.5, -10).
// The result is therefore longer than len on a diagonal, up to about 1.41 times.
GFixedPos NormMax(const GFixedPos& v, GFixed len) {
  if (v.x.IsZero()) return {Int(0), v.y.raw > 0 ? len : -len};
  if (v.y.IsZero()) return {SignedLen(len, v.x), Int(0)};
  const GFixed ax = GFixed::Abs(v.x), ay = GFixed::Abs(v.y);
  if (ax > ay) return {SignedLen(len, v.x), len * v.y / ax};
  return {len * v.x / ay, SignedLen(len, v.y)};
}

GFieldLattice::GFieldLattice() { std::memset(nodes, 0, sizeof nodes); }

template <typename F>
void GFieldLattice::ForInner(F f) {
  for (int i = 1; i <= rows - 2; ++i)
    for (int j = 1; j <= cols - 2; ++j) f(nodes[NodeIndex(i, j)], i, j);
}

// Every spring from node A to node B in slot k, row 0 first, then the rows
// below from left to right: f(A, B, k).
template <typename F>
void GFieldLattice::ForSprings(F f) {
  for (int i = 0; i <= rows - 2; ++i)
    for (int j = 0; j < cols; ++j)
      for (int slot = 0; slot < 3; ++slot) {
        if (!HasSpring(i, j, slot)) continue;
        int bi, bj;
        SpringEnd(i, j, slot, &bi, &bj);
        f(nodes[NodeIndex(i, j)], nodes[NodeIndex(bi, bj)], slot);
      }
}

// Slot 0 goes down-left, slot 1 down-right and slot 2 right. The top border has no sideways
// springs, and the side borders keep just those that lead inward. Absent slots stay zero from
// Build.
bool GFieldLattice::HasSpring(int i, int j, int slot) const {
  if (i == 0) {
    if (j == 0) return slot == 1;
    if (j <= cols - 3) return slot <= 1;
    return j == cols - 2 && slot == 0;
  }
  if (i > rows - 2) return false;
  if (j >= 1 && j <= cols - 2) return true;
  if (i % 2 == 0) return j == 0 && slot >= 1;
  return (j == 0 && slot == 2) || (j == cols - 1 && slot == 0);
}

void GFieldLattice::SpringEnd(int i, int j, int slot, int* bi, int* bj) const {
  static constexpr int kEven[3][2] = {{1, 0}, {1, 1}, {0, 1}};
  static constexpr int kOdd[3][2] = {{1, -1}, {1, 0}, {0, 1}};
  const int(*table)[2] = i % 2 == 0 ? kEven : kOdd;
  *bi = i + table[slot][0];
  *bj = j + table[slot][1];
}

void GFieldLattice::Build(GFixed originX, GFixed originY, GFixed cellWidth, GFixed cellHeight, int16_t W,
                          int16_t H, const GGameConfig* gameConfig) {
  config = gameConfig;
  cols = static_cast<int16_t>(std::clamp<int>(W, 0, kStride - 2) + 2);
  rows = static_cast<int16_t>(std::clamp<int>(H, 0, kStride - 2) + 2);
  // This also clears the used marks, so occupied cells must be marked again after a Build.
  std::memset(nodes, 0, sizeof nodes);
  for (int i = 0; i < rows; ++i) {
    // Odd node rows hold the even grid rows. Node (1, 1) lands on originX, while node (2, 1) lands
    // half a cell to its right.
    const GFixed x0 = i % 2 == 1 ? originX - cellWidth : originX - cellWidth / Int(2);
    for (int j = 0; j < cols; ++j) {
      GLatticeNode& node = nodes[NodeIndex(i, j)];
      node.rest = {x0 + Int(j) * cellWidth, originY - cellHeight + Int(i) * cellHeight};
      node.pos = node.rest;
    }
  }
  // Needs a pass of its own, because springs reach into the next row, whose rest positions must
  // already be set.
  ForSprings([](GLatticeNode& a, const GLatticeNode& b, int slot) {
    a.restLengthSq[slot] = (b.rest - a.rest).LengthSq();
  });
}

void GFieldLattice::SetNodeUsed(int node, uint8_t value) {
  if (node < 0 || node >= kNodes) return;
  GLatticeNode& n = nodes[node];
  n.used = value;
  // A node that stays occupied keeps its position and motion, so marking it does not interrupt a
  // wobble.
  if (value != 0) return;
  n.force = n.velocity = {Int(0), Int(0)};
  n.pos = n.rest;
}

void GFieldLattice::Step(const GBall* bubble, GFixed speed, int flying) {
  if (config == nullptr) return;
  const GFieldConstants& c = config->Constants();
  const bool pushing = flying == 1 && bubble != nullptr;
  if (pushing) MarkWindow(bubble);
  // All forces are taken before any node moves; otherwise the two ends of a spring would feel
  // different pulls depending on loop order.
  ComputeSpringForces();
  const GFixed pushStrength = c.pushFactor * speed;
  ForInner([&](GLatticeNode& node, int i, int j) {
    if (node.used != 0) MoveNode(node, i, j, pushing ? bubble : nullptr, pushStrength);
  });
}

// The window of nodes around the flying bubble that its push reaches. The
// bubble's cell is found as the shot's path trace finds it.
void GFieldLattice::MarkWindow(const GBall* bubble) {
  const GFieldConstants& c = config->Constants();
  // Old marks must go first, or nodes the bubble has already passed would still be pushed.
  ForInner([](GLatticeNode& node, int, int) { node.near = 0; });
  const int r = ((bubble->GetY() - c.fieldY) / c.cellHeight).ToInt();
  const GFixed shift = r % 2 != 0 ? c.ballRadius : Int(0);
  const int col = ((bubble->GetX() - c.fieldX - shift) / c.cellWidth).ToInt();
  const int window = c.pushWindow.ToInt();
  const int lastRow = std::min<int>(rows - 1, r + window);
  const int endColumn = std::min<int>(cols - 1, col + window + 1);
  for (int i = std::max(1, r - window); i <= lastRow; ++i)
    for (int j = std::max(1, col - window - 1); j < endColumn; ++j) nodes[NodeIndex(i, j)].near = 1;
}

void GFieldLattice::ComputeSpringForces() {
  const GFixed factor = config->Constants().springFactor;
  ForSprings([factor](GLatticeNode& a, const GLatticeNode& b, int slot) {
    const GFixedPos d = b.pos - a.pos;
    // The difference of squared lengths is positive when stretched and negative when squeezed. A
    // spring of rest length 10 pulled to 12 gives 144 - 100 = 44; squeezed to 8 it gives -36,
    // which reverses the force.
    const GFixed stretch = d.LengthSq() - a.restLengthSq[slot];
    a.springForce[slot] = {factor * d.x * stretch, factor * d.y * stretch};
  });
}

void GFieldLattice::MoveNode(GLatticeNode& node, int i, int j, const GBall* bubble, GFixed pushStrength) {
  const GFieldConstants& c = config->Constants();
  // a. Its own springs pull one way, the springs that end at it the other.
  GFixedPos force = node.springForce[0] + node.springForce[1] + node.springForce[2];
  // The incoming springs depend on the row's parity, mirroring SpringEnd: node (2, 3) is reached
  // from (2, 2), (1, 4) and (1, 3). The border keeps these indices in range.
  force -= nodes[NodeIndex(i, j - 1)].springForce[2];
  if (i % 2 == 1) {
    force -= nodes[NodeIndex(i - 1, j - 1)].springForce[1];
    force -= nodes[NodeIndex(i - 1, j)].springForce[0];
  } else {
    force -= nodes[NodeIndex(i - 1, j + 1)].springForce[0];
    force -= nodes[NodeIndex(i - 1, j)].springForce[1];
  }
  // b. The flying bubble pushes the nodes near it away, harder when closer.
  if (bubble != nullptr && node.near) {
    const GFixedPos g = GFixedPos(bubble->GetX(), bubble->GetY()) - node.pos;
    const GFixed m = g.LengthSq();
    // At zero distance there is no direction to push in, and the division by m below would fail.
    if (m <= c.pushRadiusSq && !m.IsZero()) {
      const GFixed k = pushStrength / m;
      const GFixedPos n = NormMax(g, Int(1));
      force -= GFixedPos(k * n.x * c.ballRadius, k * n.y * c.ballRadius);
    }
  }
  // c, d. Integrate with a speed limit and damping.
  force /= Int(100);
  node.force = force;
  node.velocity += force;
  if (node.velocity.LengthSq() > c.kickSpeedSq) node.velocity = NormMax(node.velocity, c.kickSpeed);
  node.velocity *= c.damping;
  node.pos += node.velocity;
  // e. A node that has almost stopped creeps back to rest and then snaps.
  if (RawSq(force) >= kSettleForceSq || RawSq(node.velocity) >= c.settleSpeedSq.raw) return;
  // Creeping covers a tenth of the remaining offset, so an offset of 10 sets a velocity of 1 for
  // the next step.
  const GFixedPos d = node.rest - node.pos;
  if (RawSq(d) <= c.settleOffsetSq.raw) {
    node.pos = node.rest;
    node.velocity = {Int(0), Int(0)};
  } else {
    node.velocity = d / Int(10);
  }
}

// Takes node indices, not cell indices, and replaces the neighbours' velocities instead of adding
// to them.
void GFieldLattice::Impulse(int i, int j) {
  if (config == nullptr || !InStorage(i, j)) return;
  const GFixedPos centre = nodes[NodeIndex(i, j)].rest;
  // Node (3, 4) has upper neighbours (2, 3) and (2, 4); node (2, 4) has (1, 4) and (1, 5).
  const int shift = i % 2 == 0 ? 0 : -1;  // upper and lower neighbours start here
  const int neighbours[6][2] = {{i, j - 1},         {i, j + 1},
                                {i - 1, j + shift}, {i - 1, j + shift + 1},
                                {i + 1, j + shift}, {i + 1, j + shift + 1}};
  for (const auto& n : neighbours) {
    if (n[0] < 1 || n[0] > rows - 1 || n[1] < 1 || n[1] > cols - 2) continue;
    GLatticeNode& node = nodes[NodeIndex(n[0], n[1])];
    node.velocity = NormMax(node.pos - centre, config->Constants().impulseSpeed);
  }
}

void GFieldLattice::StartLineShake(int n) {
  const GFixed steps = Int(std::max(1, n));
  ForInner([&](GLatticeNode& node, int i, int j) {
    node.pos = node.rest;
    // After n calls of Drift each node reaches the rest place of the node below, give or take
    // rounding. With 20-pixel cells and n = 5, an odd row moves by (2, 4) per call.
    node.velocity = (nodes[NodeIndex(i + 1, j)].rest - node.rest) / steps;
  });
}

void GFieldLattice::Drift() {
  ForInner([](GLatticeNode& node, int, int) { node.pos += node.velocity; });
}

void GFieldLattice::KickAll() {
  if (config == nullptr) return;
  const GFixed kick = config->Constants().kickSpeed;
  ForInner([&](GLatticeNode& node, int, int) {
    node.pos = node.rest;
    // Keeps the direction of the shake; a node with no velocity is kicked straight up.
    node.velocity = NormMax(node.velocity, kick);
  });
}

void GFieldLattice::StartColumnShake(int column, int n) {
  ForInner([](GLatticeNode& node, int, int) {
    node.pos = node.rest;
    node.velocity = {Int(0), Int(0)};
  });
  const int j = column + 1;
  if (j < 1 || j > cols - 2) return;
  const GFixed steps = Int(std::max(1, n));
  // Stops at the first free node, so just the unbroken run of bubbles from the top moves.
  for (int i = 1; i <= rows - 2 && nodes[NodeIndex(i, j)].used != 0; ++i) {
    GLatticeNode& node = nodes[NodeIndex(i, j)];
    node.velocity = (nodes[NodeIndex(i + 1, j)].rest - node.rest) / steps;
  }
}

// Here j is a node column, one more than the cell column that StartColumnShake takes.
void GFieldLattice::KickColumn(int j) {
  if (config == nullptr) return;
  const GFixed kick = config->Constants().kickSpeed;
  const bool inner = j >= 1 && j <= cols - 2;
  for (int i = 1; i <= rows - 2; ++i) {
    if (inner) {
      GLatticeNode& node = nodes[NodeIndex(i, j)];
      node.velocity = NormMax(node.velocity, kick);
    }
    // Whole rows return to rest, even when j lies outside the inner columns.
    for (int k = 1; k <= cols - 2; ++k) nodes[NodeIndex(i, k)].pos = nodes[NodeIndex(i, k)].rest;
  }
}
