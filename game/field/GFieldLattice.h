#pragma once
// The spring net that makes the bubble field wobble: one node per grid cell
// plus a border of one node on every side, each joined by springs to its
// right and lower neighbours. Bubbles are drawn at their cell's node. Only
// nodes of occupied cells move; empty cells and the border anchor the net.
// Node (i, j) belongs to grid cell (i - 1, j - 1); even node rows hold the odd
// grid rows, shifted right by half a cell.

#include <cstdint>

#include "base/math/GFixed.h"

class GBall;
class GGameConfig;

struct GLatticeNode {
  GFixedPos rest;
  GFixedPos pos;
  GFixedPos force;
  GFixedPos velocity;
  GFixedPos springForce[3];
  GFixed restLengthSq[3];
  uint8_t near;
  uint8_t used;  // 0 free, colour + 1 under a bubble
};

class GFieldLattice {
 public:
  static constexpr int kStride = 50;
  static constexpr int kNodes = kStride * kStride;

  GFieldLattice();

  // Lays the net out for W x H cells: node (r + 1, c + 1) rests at the centre
  // of cell (r, c) when the origin is the centre of cell (0, 0). A grid that
  // does not fit the storage is cut to 48 x 48 cells.
  void Build(GFixed originX, GFixed originY, GFixed cellWidth, GFixed cellHeight, int16_t W, int16_t H,
             const GGameConfig* config);
  // 0 frees the node and puts it back at rest; a colour + 1 only marks it.
  void SetNodeUsed(int node, uint8_t value);
  void SetCellUsed(int row, int column, uint8_t value) { SetNodeUsed(NodeIndex(row + 1, column + 1), value); }
  // One update; the bubble and speed count only while `flying` is 1.
  void Step(const GBall* bubble, GFixed speed, int flying);
  void Impulse(int i, int j);
  void StartLineShake(int n);
  void Drift();
  void KickAll();
  void StartColumnShake(int column, int n);
  void KickColumn(int j);

  static int NodeIndex(int i, int j) { return i * kStride + j; }
  GLatticeNode* Node(int i, int j) { return InStorage(i, j) ? &nodes[NodeIndex(i, j)] : nullptr; }
  const GLatticeNode* Node(int i, int j) const { return InStorage(i, j) ? &nodes[NodeIndex(i, j)] : nullptr; }
  GLatticeNode* CellNode(int row, int column) { return Node(row + 1, column + 1); }

  GLatticeNode nodes[kNodes];
  int16_t cols = 0;
  int16_t rows = 0;
  const GGameConfig* config = nullptr;

 private:
  static bool InStorage(int i, int j) { return i >= 0 && i < kStride && j >= 0 && j < kStride; }
  bool IsInner(int i, int j) const { return i >= 1 && i <= rows - 2 && j >= 1 && j <= cols - 2; }
  bool HasSpring(int i, int j, int slot) const;
  void SpringEnd(int i, int j, int slot, int* bi, int* bj) const;
  void MarkWindow(const GBall* bubble);
  void ComputeSpringForces();
  void MoveNode(GLatticeNode& node, int i, int j, const GBall* bubble, GFixed pushStrength);
  template <typename F>
  void ForInner(F f);
  template <typename F>
  void ForSprings(F f);
};

// Scales the vector so that its larger component has magnitude `len`; a zero
// vector points straight up.
GFixedPos NormMax(const GFixedPos& v, GFixed len);
