/*
 * Keeps the bubbles in one array indexed row by row and drives them through a state machine.
 * SetState runs the entry action of a state, which may lead straight into another state; Update
 * then advances the countdowns and, through BubbleLoop, the bubbles. BubbleLoop recounts the busy,
 * appearing and other bubbles, and the next Update reads those counts to decide whether the state
 * is over. Popped and dropped bubbles stay in their cells until they finish, while their lattice
 * nodes are released at once. Init has to come before any other use.
 */
#include "game/field/GBallGrid.h"

#include <algorithm>
#include <cstring>

#include "game/balls/GBall.h"
#include "game/balls/GColorBag.h"
#include "game/field/GEffectPlayer.h"
#include "game/field/GFieldLattice.h"
#include "game/config/GGameConfig.h"
#include "game/particles/GParticleEmitter.h"
#include "game/particles/GParticleSystem.h"

namespace {

// The mark arrays on the stack have this fixed size, so W times H must not exceed it.
constexpr int kMaxCells = GGameConfig::kMaxCells * GGameConfig::kMaxCells;
// Random draws of a burst before the grid looks for a bubble in order.
constexpr int kBurstDraws = 10000;
// Updates before a bubble's particles fly, and how long they live.
constexpr int kBurstDelay = 5;
constexpr int kBurstLifetime = 20;

GFixed Int(int32_t value) { return GFixed::FromInt(value); }

// A dropping bubble is not counted here, so BurstOne may still turn it into a popping one.
bool IsEndState(uint8_t s) { return s == bsPopping || s == bsFinished; }

}  // namespace

GBallGrid::GBallGrid() = default;

GBallGrid::~GBallGrid() { FreeCells(); }

// Runs over the array's own count, not N, because Init has already changed N when it frees the
// bubbles of the previous level.
void GBallGrid::FreeCells() {
  for (int i = 0; i < cells.Count(); ++i) delete *cells.At(i);
  cells.Free();
}

void GBallGrid::Init(GBallFactory* ballFactory, GColorBag* colorBag, GGameConfig* gameConfig,
                     GFieldLattice* fieldLattice, GParticleSystem* systemA, GParticleSystem* systemB,
                     GEffectPlayer* effects) {
  factory = ballFactory;
  bag = colorBag;
  config = gameConfig;
  lattice = fieldLattice;
  particlesA = systemA;
  particlesB = systemB;
  sfx = effects;
  W = config->GetWidth();
  H = config->GetHeight();
  N = static_cast<int16_t>(W * H);
  FreeCells();
  cells.SetSize(N);
  // An empty cell is a null pointer, and IsCellEmpty relies on that from the start.
  for (int i = 0; i < N; ++i) *cells.At(i) = nullptr;
}

void GBallGrid::SetOrigin(GFixed x, GFixed y) {
  originX = x;
  originY = y;
}

// The origin is the top left corner, so cell 0 is centred one radius in from it. With origin 0,
// radius 16, cells 32 wide and rows 28 apart, and W = 8, cell 9 is row 1, column 1: x = 16 + 32 +
// 16 = 64, y = 16 + 28 = 44.
GFixedPos GBallGrid::CellCentre(int cell) const {
  const GFieldConstants& c = config->Constants();
  const int row = Row(cell), column = Column(cell);
  const GFixed radius = Int(c.cellRadius);
  GFixed x = originX + radius + Int(column) * c.cellWidth;
  if (row % 2 != 0) x += radius;
  return {x, originY + radius + Int(row) * c.cellHeight};
}

int GBallGrid::CellIndex(int row, int column) const {
  // The column needs its own test: column W of row 0 would otherwise come out as the first cell of
  // row 1.
  if (row < 0 || row >= H || column < 0 || column >= W) return -1;
  return row * W + column;
}

// `out` needs room for six entries. With W = 8, cell 9 lies in an odd row and gives 8, 10, 1, 2,
// 17 and 18; the corner cell 0 gives just 1 and 8.
int GBallGrid::Neighbours(int cell, int* out) const {
  if (!IsCell(cell)) return 0;
  const int row = Row(cell), column = Column(cell);
  const int first = row % 2 == 0 ? column - 1 : column;  // of the two above and the two below
  const int candidates[6][2] = {{row, column - 1},    {row, column + 1}, {row - 1, first},
                                {row - 1, first + 1}, {row + 1, first},  {row + 1, first + 1}};
  int n = 0;
  for (const auto& rc : candidates) {
    const int index = CellIndex(rc[0], rc[1]);
    if (index >= 0) out[n++] = index;
  }
  return n;
}

void GBallGrid::MarkNode(int cell, uint8_t value) {
  if (lattice != nullptr) lattice->SetCellUsed(Row(cell), Column(cell), value);
}

// Changes array and lattice together so that they agree. The bubble that was in the cell is not
// deleted; the caller must have moved it or must delete it.
void GBallGrid::SetCell(int cell, GBall* ball) {
  *cells.At(cell) = ball;
  // Colour 0 has to differ from an empty node, hence the 1 added.
  MarkNode(cell, ball == nullptr ? 0 : static_cast<uint8_t>(ball->GetColour() + 1));
}

// On success the grid owns the bubble. On 0 it still belongs to the caller, who has to delete it.
int GBallGrid::Place(int cell, GBall* ball) {
  // Set before the checks, so a refused placing changes it too. Update hands it to the lattice
  // when a column countdown ends.
  kickColumn = static_cast<int16_t>(cell + 1);
  if (ball == nullptr || !IsCellEmpty(cell)) return 0;
  const GFixedPos centre = CellCentre(cell);
  ball->SetPosition(centre.x, centre.y);
  ball->SetState(bsDefault);
  SetCell(cell, ball);
  return 1;
}

// Overwrites whatever `to` holds without deleting it, so callers clear that cell first. The drawn
// position follows in the next BubbleLoop.
int GBallGrid::Move(int from, int to) {
  if (!IsCell(from) || !IsCell(to)) return -1;
  GBall* ball = *cells.At(from);
  // Emptying the source first keeps the bubble even when both cells are the same.
  SetCell(from, nullptr);
  SetCell(to, ball);
  return 1;
}

GBall* GBallGrid::NewBubble() { return factory->Create(bag->Pick()); }

void GBallGrid::PlayEffect(int eventId) {
  if (sfx != nullptr) sfx->Play(eventId);
}

template <typename F>
void GBallGrid::ForBubbles(F f) {
  for (int i = 0; i < N; ++i)
    if (GBall* ball = *cells.At(i)) f(ball, i);
}

// ---- Questions ----

int GBallGrid::CountColours() {
  // Bubbles count whatever their state, so the answer is final only once popped and dropped ones
  // have left their cells. A colour on the grid but not in the bag is not added.
  bool present[GColorBag::kMaxColours] = {};
  ForBubbles([&](GBall* ball, int) {
    if (IsValidColour(ball->GetColour())) present[ball->GetColour()] = true;
  });
  for (int colour = 0; colour < GColorBag::kMaxColours; ++colour)
    if (!present[colour]) bag->Remove(static_cast<int16_t>(colour));
  return bag->GetCount();
}

// Tests the row above the last one, so the last row is still a reserve when this first answers 1.
int GBallGrid::BottomRowOccupied() const {
  for (int column = 0; column < W; ++column)
    if (CellAt(CellIndex(H - 2, column)) != nullptr) return 1;
  return 0;
}

namespace {
// Works in 64 bits because the squares of raw fixed-point differences soon outgrow 32.
int64_t DistanceSq(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}
}  // namespace

// Compares whole pixels and takes the first hit in index order, so where two circles overlap the
// lower index wins even if the other centre is closer. A radius of 16 gives a reach of 19.
int GBallGrid::NearestCell(GFixed x, GFixed y) const {
  const int64_t reach = config->Constants().cellRadius + 3;
  for (int i = 0; i < N; ++i) {
    const GFixedPos centre = CellCentre(i);
    if (DistanceSq(centre.x.ToInt(), centre.y.ToInt(), x.ToInt(), y.ToInt()) <= reach * reach) return i;
  }
  return -1;
}

int GBallGrid::NearestEmptyCell(GFixed x, GFixed y) const {
  int best = -1;
  int64_t bestSq = 0;
  for (int i = 0; i < N; ++i) {
    if (!IsCellEmpty(i)) continue;
    const GFixedPos centre = CellCentre(i);
    const int64_t sq = DistanceSq(centre.x.raw, centre.y.raw, x.raw, y.raw);
    // The strict comparison leaves a tie with the lower index.
    if (best < 0 || sq < bestSq) {
      best = i;
      bestSq = sq;
    }
  }
  return best;
}

// ---- Marking, popping, dropping, highlighting ----

// Repeated passes in index order: a cell marked during a pass is visited
// later in the same pass when its index is higher, so a mark counts steps in
// the order of discovery, not always the shortest distance.
int GBallGrid::FloodMark(int16_t* marks, int sameColour) const {
  // The caller sets the starting cells to 1, and they are not part of the total. In a row of one
  // colour, starting at cell 3 marks 4 with 2 and 5 with 3 in one pass; starting at 5 needs a
  // second pass to reach 3. Marks are never cleared, so the passes must end.
  int total = 0;
  int marked;
  do {
    marked = 0;
    for (int i = 0; i < N; ++i) {
      if (marks[i] == 0) continue;
      const GBall* ball = CellAt(i);
      int around[6];
      const int n = Neighbours(i, around);
      for (int k = 0; k < n; ++k) {
        const GBall* other = CellAt(around[k]);
        if (other == nullptr || marks[around[k]] != 0) continue;
        if (sameColour != 0 && (ball == nullptr || ball->GetColour() != other->GetColour())) continue;
        marks[around[k]] = static_cast<int16_t>(marks[i] + 1);
        ++marked;
      }
    }
    total += marked;
  } while (marked != 0);
  return total;
}

// Returns the group's size even when it is below the minimum and nothing pops, so the caller has
// to compare it again.
int GBallGrid::PopGroup(int cell, int minimum) {
  if (CellAt(cell) == nullptr) return 0;
  int16_t marks[kMaxCells] = {};
  marks[cell] = 1;
  const int size = FloodMark(marks, 1) + 1;
  if (size < minimum) return size;
  for (int i = 0; i < N; ++i) {
    if (marks[i] == 0) continue;
    CellAt(i)->SetState(bsPopping);
    // The bubble keeps its cell while it pops, but its node is already free.
    MarkNode(i, 0);
    if (lattice != nullptr) lattice->Impulse(Row(i) + 1, Column(i) + 1);
  }
  return size;
}

// Occupied cells of row 0 are the starting points, and whatever the flood cannot reach from them
// falls. Bubbles still popping would count as support, so the field starts this only after the
// grid has gone idle.
int GBallGrid::DropFloating() {
  int16_t marks[kMaxCells] = {};
  for (int column = 0; column < W; ++column)
    if (CellAt(column) != nullptr) marks[column] = 1;
  FloodMark(marks, 0);
  int count = 0;
  ForBubbles([&](GBall* ball, int i) {
    if (marks[i] != 0) return;
    ball->SetState(bsDropping);
    MarkNode(i, 0);
    ++count;
  });
  return count;
}

void GBallGrid::HighlightGroup(int cell) {
  if (CellAt(cell) == nullptr) return;
  int16_t marks[kMaxCells] = {};
  marks[cell] = 1;
  // A bubble without a neighbour of its colour starts no highlight and leaves an existing one
  // alone.
  if (FloodMark(marks, 1) + 1 <= 1) return;
  ForBubbles([&](GBall* ball, int i) {
    if (marks[i] != 0) {
      ball->SetState(bsWaitHighlight);
      // The delay grows with the mark, 2 for the bubble itself, 4 for the next ones, then 6, so
      // the highlight spreads outward.
      ball->SetDelay(static_cast<int16_t>(2 * marks[i]));
    } else if (ball->GetState() == bsHighlighted) {
      ball->SetState(bsDefault);
    }
  });
}

// Over a bubble that is already waiting or highlighted nothing is done; otherwise each mouse move
// would restart the spread. An empty place, or a bubble in some other state, ends the highlight.
void GBallGrid::MouseHighlight(GFixed x, GFixed y) {
  const int cell = NearestCell(x, y);
  const GBall* ball = CellAt(cell);
  const uint8_t s = ball != nullptr ? ball->GetState() : uint8_t{bsNone};
  if (s == bsDefault) {
    HighlightGroup(cell);
  } else if (s != bsWaitHighlight && s != bsHighlighted) {
    ForBubbles([](GBall* b, int) {
      if (b->GetState() == bsWaitHighlight || b->GetState() == bsHighlighted) b->SetState(bsDefault);
    });
  }
}

// ---- The state machine ----

void GBallGrid::SetState(uint8_t newState) {
  // Stored before the entry action, since that may call SetState itself; storing it afterwards
  // would undo the later state.
  state = newState;
  switch (newState) {
    case gsAppearAll:
      EnterAppearAll();
      break;
    case gsIdle:
      EnterIdle();
      break;
    case gsFillTop:
      EnterFillTop();
      break;
    case gsLineCountdown:
      EnterLineCountdown();
      break;
    case gsShiftDown:
      EnterShiftDown();
      break;
    case gsColumnFill:
      EnterColumnFill();
      break;
    case gsColumnCountdown:
      EnterColumnCountdown();
      break;
    case gsColumnPush:
      EnterColumnPush();
      break;
    case gsPop:
      EnterPop();
      break;
    case gsDrop:
      EnterDrop();
      break;
    case gsBurstAll:
    case gsCleared:
      // Hiding leaves the bubbles in their cells; EnterIdle turns hidden ones back to their
      // default state.
      ForBubbles([](GBall* ball, int) { ball->SetState(bsHidden); });
      break;
    default:
      break;
  }
}

void GBallGrid::EnterAppearAll() {
  ForBubbles([&](GBall* ball, int) {
    ball->SetState(bsAppearing);
    ball->SetAnimSpeed(20 + random.NextBelow(81));
  });
  columnCursor = 0;
  // Holds the state through the first Update, until BubbleLoop has counted the bubbles that are
  // really appearing.
  appearing = 1;
}

void GBallGrid::EnterIdle() {
  ForBubbles([](GBall* ball, int) {
    if (ball->GetState() == bsHidden) ball->SetState(bsDefault);
  });
}

void GBallGrid::EnterFillTop() {
  for (int column = 0; column < W; ++column) {
    if (!IsCellEmpty(column)) continue;
    GBall* ball = NewBubble();
    Place(column, ball);
    // Has to follow Place, which sets the default state.
    ball->SetState(bsAppearing);
  }
  SetState(gsIdle);
}

void GBallGrid::EnterLineCountdown() {
  // The shift comes on the W-th Update from here, because Update counts down before it tests.
  countdown = W;
  if (lattice != nullptr) lattice->StartLineShake(W);
}

// Every bubble moves one row down. A bubble already in the last row under a
// bubble of the row above would be overwritten; it is removed first (the
// level is lost right after anyway).
void GBallGrid::EnterShiftDown() {
  // Runs from the next-to-last row upward, so each target has already been vacated: with W = 8 and
  // N = 80 it starts by moving cell 71 to 79. A row also changes between even and odd, which
  // changes who touches whom, so bubbles may have lost their support afterwards.
  for (int i = N - W - 1; i >= 0; --i) {
    if (CellAt(i) == nullptr) continue;
    if (GBall* below = CellAt(i + W)) {
      SetCell(i + W, nullptr);
      delete below;
    }
    Move(i, i + W);
  }
  countdown = 0;
  SetState(gsFillTop);
}

void GBallGrid::EnterColumnFill() {
  if (IsCellEmpty(columnCursor)) {
    GBall* ball = NewBubble();
    Place(columnCursor, ball);
    ball->SetState(bsAppearing);
  }
  // At an edge the cursor is clamped and turned, so the edge column gets two turns running: with W
  // = 8, column 7 leads to 8, back to 7, and only then to 6.
  columnCursor = static_cast<int16_t>(columnCursor + columnStep);
  if (columnCursor > W - 1 || columnCursor < 0) {
    columnCursor = static_cast<int16_t>(std::clamp<int>(columnCursor, 0, W - 1));
    columnStep = static_cast<int16_t>(-columnStep);
  }
  SetState(gsIdle);
}

// The cursor moves on past columns whose top cell is empty, turning once at
// the edge of the grid; a second edge means no column can be pushed.
void GBallGrid::EnterColumnCountdown() {
  const auto skip = [&](int column) {
    while (column >= 0 && column < W && IsCellEmpty(column)) column += columnStep;
    return column;
  };
  int column = skip(std::clamp<int>(columnCursor, 0, W - 1));
  if (column < 0 || column >= W) {
    columnStep = static_cast<int16_t>(-columnStep);
    // The first search stopped one column outside the grid; one step in the new direction brings
    // it back to the edge column.
    column = skip(column + columnStep);
  }
  if (column < 0 || column >= W) {
    columnCursor = static_cast<int16_t>(std::clamp(column, 0, W - 1));
    // Going idle without a push still counts as one insertion for the field, so it does not wait
    // here.
    SetState(gsIdle);
    return;
  }
  columnCursor = static_cast<int16_t>(column);
  countdown = 4;
  if (lattice != nullptr) lattice->StartColumnShake(column, 4);
}

void GBallGrid::EnterColumnPush() {
  // Only the bubbles above the first gap move. With rows 0 to 2 taken and row 3 free, 2 goes to 3,
  // 1 to 2 and 0 to 1, which frees the top cell for EnterColumnFill. A full column is left as it
  // is.
  int row = 0;
  while (row < H && !IsCellEmpty(CellIndex(row, columnCursor))) ++row;
  if (row == H) {
    SetState(gsIdle);
    return;
  }
  for (int r = row - 1; r >= 0; --r) Move(CellIndex(r, columnCursor), CellIndex(r + 1, columnCursor));
  countdown = 0;
  SetState(gsColumnFill);
}

void GBallGrid::EnterPop() {
  // A group of 1 or 2 also makes busy nonzero for now, but the next BubbleLoop finds nothing
  // popping and sets it to 0.
  busy = static_cast<int16_t>(PopGroup(landingCell, 3));
  popped = busy >= 3 ? busy : 0;
  if (sfx == nullptr) return;
  if (popped >= 10)
    PlayEffect(eeDropBigDown);
  else if (popped >= 1)
    PlayEffect(eeExplosion);
  else
    PlayEffect(random.NextBelow(101) < 51 ? eeCollision : eeStick);
}

void GBallGrid::EnterDrop() {
  busy = dropped = static_cast<int16_t>(DropFloating());
  if (dropped >= 11)
    PlayEffect(eeDropBigDown);
  else if (dropped >= 1)
    PlayEffect(eeDropDown);
}

// Each test reads counts from the previous BubbleLoop, so a state ends one Update after its last
// bubble is done.
void GBallGrid::Update() {
  switch (state) {
    case gsAppearAll:
      if (appearing == 0) SetState(gsIdle);
      break;
    case gsLineCountdown:
      if (--countdown < 1) {
        SetState(gsShiftDown);
        if (lattice != nullptr) lattice->KickAll();
      } else if (lattice != nullptr) {
        lattice->Drift();
      }
      break;
    case gsColumnCountdown:
      if (--countdown < 1) {
        SetState(gsColumnPush);
        if (lattice != nullptr) lattice->KickColumn(kickColumn);
      } else if (lattice != nullptr) {
        lattice->Drift();
      }
      break;
    case gsPop:
    case gsDrop:
      if (busy == 0) SetState(gsIdle);
      break;
    case gsBurstAll:
      if (others > 0)
        BurstOne();
      else
        SetState(gsCleared);
      break;
    default:
      break;
  }
  // A cleared grid no longer moves or updates its bubbles.
  if (state != gsCleared) BubbleLoop();
}

// Random cells are drawn until one holds a bubble still to burst; after
// many misses the first such bubble in index order bursts instead.
void GBallGrid::BurstOne() {
  const auto burst = [this](int cell) {
    // Each call of BurstOne sets off a single bubble, so a lost level bursts one bubble per
    // Update.
    GBall* ball = CellAt(cell);
    if (ball == nullptr || IsEndState(ball->GetState())) return false;
    ball->SetState(bsPopping);
    return true;
  };
  for (int draw = 0; draw < kBurstDraws; ++draw)
    if (burst(random.NextBelow(N))) return;
  for (int i = 0; i < N; ++i)
    if (burst(i)) return;
}

void GBallGrid::BubbleLoop() {
  busy = appearing = others = 0;
  for (int i = 0; i < N; ++i) {
    GBall* ball = CellAt(i);
    if (ball == nullptr) continue;
    // Bubbles ride on their lattice nodes and fall back to the fixed cell centre without a
    // lattice. The position is set before the bubble's own update.
    const GLatticeNode* node = lattice != nullptr ? lattice->CellNode(Row(i), Column(i)) : nullptr;
    const GFixedPos at = node != nullptr ? node->pos : CellCentre(i);
    ball->SetPosition(at.x, at.y);
    ball->Update();
    switch (ball->GetState()) {
      case bsFinished:
        ++busy;
        // Deletes the bubble, so nothing after this may touch it.
        Finish(i, ball);
        break;
      case bsPopping:
      case bsDropping:
        ++busy;
        break;
      case bsAppearing:
        ++appearing;
        break;
      default:
        ++others;
        break;
    }
  }
}

// A finished bubble leaves its cell for good, bursting into particles.
void GBallGrid::Finish(int cell, GBall* ball) {
  // The burst reads colour and place from the bubble, so it comes before the delete; the cell is
  // emptied in between so that it never points at a deleted bubble.
  StartBurst(*ball);
  SetCell(cell, nullptr);
  delete ball;
}

// The burst of the bubble's colour at its drawn place, and the burst's
// shadow below it, both with the same jets.
void GBallGrid::StartBurst(const GBall& ball) {
  if (particlesA == nullptr) return;
  const int colour = ball.GetColour();
  GParticleEmitter* burst =
      particlesA->StartEffect(config->GetParticlesOffset() + colour, config->GetBubbleBitmap(colour), -1);
  if (burst == nullptr) return;
  const int16_t x = static_cast<int16_t>(ball.GetDrawX().ToInt());
  const int16_t y = static_cast<int16_t>(ball.GetDrawY().ToInt());
  burst->SeedJets(RandomInRange(ParticleRandom(), 0, 1000));
  burst->SetPosition(x, y);
  burst->Start(kBurstDelay, kBurstLifetime);
  if (particlesB == nullptr) return;
  const bool firstSet = config->GetParticlesOffset() == 0;
  GParticleEmitter* shadow = particlesB->StartEffect(firstSet ? 19 : 26, config->GetShadowFrame(), -1);
  if (shadow == nullptr) return;
  // Reusing the seed is what gives the shadow the same jets as the burst.
  shadow->SeedJets(burst->GetJetSeed());
  // A burst at (100, 200) has its shadow at (110, 230) when the particles offset is 0, and at
  // (105, 215) otherwise.
  shadow->SetPosition(static_cast<int16_t>(x + (firstSet ? 10 : 5)),
                      static_cast<int16_t>(y + (firstSet ? 30 : 15)));
  shadow->Start(kBurstDelay, kBurstLifetime);
}
