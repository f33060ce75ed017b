#pragma once
// The hexagonal grid of a field: W x H cells, row 0 at the top, odd rows
// shifted right by half a cell, each cell empty or holding one bubble that
// the grid owns. Its state machine makes all bubbles appear, pops the group
// around a landed bubble, drops the bubbles no longer hanging from row 0,
// pushes a new line in from the top (solo) or single bubbles into columns
// (duel), bursts everything when a level is lost, and turns finished bubbles
// into particle effects.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/math/GFixed.h"
#include "base/math/GRandom.h"

class GBall;
class GBallFactory;
class GColorBag;
class GEffectPlayer;
class GFieldLattice;
class GGameConfig;
class GParticleSystem;

enum GGridState : uint8_t {
  gsAppearAll = 0,
  gsIdle = 1,
  gsFillTop = 2,
  gsLineCountdown = 3,
  gsShiftDown = 4,
  gsColumnFill = 5,
  gsColumnCountdown = 6,
  gsColumnPush = 7,
  gsPop = 8,
  gsDrop = 9,
  gsBurstAll = 10,
  gsCleared = 11,
};

class GBallGrid {
 public:
  GBallGrid();
  ~GBallGrid();
  GBallGrid(const GBallGrid&) = delete;
  GBallGrid& operator=(const GBallGrid&) = delete;

  // Takes W and H from the configuration and starts with empty cells.
  void Init(GBallFactory* ballFactory, GColorBag* colorBag, GGameConfig* gameConfig,
            GFieldLattice* fieldLattice, GParticleSystem* systemA, GParticleSystem* systemB,
            GEffectPlayer* effects);
  void SetOrigin(GFixed x, GFixed y);
  GFixedPos CellCentre(int cell) const;
  int Row(int cell) const { return IsCell(cell) ? cell / W : -1; }
  int Column(int cell) const { return IsCell(cell) ? cell % W : -1; }
  int CellIndex(int row, int column) const;
  int16_t GetWidth() const { return W; }
  int16_t GetHeight() const { return H; }
  int16_t GetCellCount() const { return N; }
  // The bubble of the cell, null for an empty cell or one outside the grid.
  GBall* CellAt(int cell) const { return IsCell(cell) ? *cells.At(cell) : nullptr; }
  int IsCellEmpty(int cell) const { return IsCell(cell) && *cells.At(cell) == nullptr ? 1 : 0; }

  // Stores the bubble in an existing empty cell at its centre in its default
  // state; 0 when nothing was placed.
  int Place(int cell, GBall* ball);
  // Moves the bubble of `from` into `to`; -1 when either is outside the grid.
  int Move(int from, int to);
  void SetLandingCell(int cell) { landingCell = static_cast<int16_t>(cell); }
  uint8_t GetState() const { return state; }
  int16_t GetPoppedCount() const { return popped; }
  int16_t GetDroppedCount() const { return dropped; }

  void SetState(uint8_t newState);
  void Update();

  // Takes every colour no longer on the grid out of the bag; the bag's count.
  int CountColours();
  int BottomRowOccupied() const;
  // The first cell whose centre lies within CellRadius + 3 pixels; -1 when none.
  int NearestCell(GFixed x, GFixed y) const;
  // The empty cell whose centre is nearest; -1 when the grid is full.
  int NearestEmptyCell(GFixed x, GFixed y) const;
  void MouseHighlight(GFixed x, GFixed y);

  // Marks spread from the nonzero marks to occupied neighbours (of the same
  // colour when asked); the number of cells newly marked.
  int FloodMark(int16_t* marks, int sameColour) const;
  int PopGroup(int cell, int minimum);
  int DropFloating();
  void HighlightGroup(int cell);

  // The neighbours of a cell that exist; the count.
  int Neighbours(int cell, int* out) const;

  GBallFactory* factory = nullptr;
  GColorBag* bag = nullptr;
  GGameConfig* config = nullptr;
  GParticleSystem* particlesA = nullptr;
  GParticleSystem* particlesB = nullptr;
  GEffectPlayer* sfx = nullptr;
  GFieldLattice* lattice = nullptr;
  GRandom random;
  uint8_t state = gsIdle;
  GFixed originX = GFixed::FromInt(0);
  GFixed originY = GFixed::FromInt(0);
  int16_t countdown = 0;
  int16_t W = 0, H = 0, N = 0;
  int16_t busy = 0;
  int16_t appearing = 0;
  int16_t others = 0;
  int16_t landingCell = 0;
  GArray<GBall*> cells;  // owned bubbles, N holders
  int16_t popped = 0;
  int16_t dropped = 0;
  int16_t columnCursor = 0;
  int16_t columnStep = 1;
  int16_t kickColumn = 0;

 private:
  bool IsCell(int cell) const { return cell >= 0 && cell < N; }
  void FreeCells();
  void SetCell(int cell, GBall* ball);
  void MarkNode(int cell, uint8_t value);
  GBall* NewBubble();
  void PlayEffect(int eventId);
  template <typename F>
  void ForBubbles(F f);

  void EnterAppearAll();
  void EnterIdle();
  void EnterFillTop();
  void EnterLineCountdown();
  void EnterShiftDown();
  void EnterColumnFill();
  void EnterColumnCountdown();
  void EnterColumnPush();
  void EnterPop();
  void EnterDrop();
  void EnterBurstAll();
  void BurstOne();
  void BubbleLoop();
  void Finish(int cell, GBall* ball);
  void StartBurst(const GBall& ball);
};
