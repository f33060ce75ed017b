/*
 * Runs the turns of one playing field by starting actions in the gun and the grid and waiting for
 * them to end. SetState begins an action and Update watches for its end: a shot flies, its group
 * pops, loose bubbles drop, then ScoreAndDecide chooses between reloading, inserting, completing
 * and failing. Inserted lines lead to a second drop, which is not scored, before the gun reloads.
 * Init comes first, then a solo or duel start state, whose entry binds the parts and fills the
 * grid.
 */
#include "game/field/GField.h"

#include <algorithm>

#include "game/field/GEffectPlayer.h"
#include "game/field/GFieldListener.h"
#include "game/config/GGameConfig.h"
#include "game/particles/GParticleSystem.h"
#include "game/field/GShotLog.h"

namespace {

GFixed Int(int32_t value) { return GFixed::FromInt(value); }

// The colours of a level without a record, and of one whose colours are all
// unusable.
constexpr int32_t kDefaultColours[] = {0, 2, 4};
constexpr int kDefaultShots = 5;
constexpr int kDefaultRows = 10;
constexpr int kDefaultAddCoef = 5;
constexpr int kDefaultColourCount = 6;

// Characters of the state string.
constexpr char16_t kEmptyMark = u'`';
// The letter a stands for 0, so f is 5; characters below a, the empty mark among them, also give
// 0.
int16_t CountOf(char16_t c) { return static_cast<int16_t>(c < u'a' ? 0 : std::min(c - u'a', 32767)); }
// The empty mark is the character just before a and so falls out as -1, like any other unusable
// colour.
int16_t ColourOf(char16_t c) {
  const int colour = c - u'a';
  return static_cast<int16_t>(IsValidColour(colour) ? colour : -1);
}
char16_t ColourMark(int colour) { return colour < 0 ? kEmptyMark : static_cast<char16_t>(u'a' + colour); }

// Adds in 64 bits so that the sum meets the cap instead of wrapping around.
uint32_t AddCapped(uint32_t value, int64_t inc) {
  return static_cast<uint32_t>(std::min<int64_t>(int64_t{value} + inc, GField::kMaxScore));
}

}  // namespace

GField::GField() = default;

void GField::Init(void* ownerOfBalls, GSpritePool* spritePool, GGameConfig* gameConfig,
                  GFieldListener* fieldListener, GParticleSystem* systemA, GParticleSystem* systemB,
                  GEffectPlayer* effects) {
  owner = ownerOfBalls;
  pool = spritePool;
  config = gameConfig;
  listener = fieldListener;
  particlesA = systemA;
  particlesB = systemB;
  sfx = effects;
  // Puts gun and grid into their resting states; their links to each other are made later, in
  // BindParts.
  SetState(fsStopped);
}

// Level 0 counts as no level until a shot or a resumed state has set `played`.
int16_t GField::GetLevel() const { return played == 0 && level <= 0 ? -1 : level; }

// ---- States ----

void GField::SetState(uint8_t newState) {
  // Stored before the entry action because LevelSetup goes on to the starting state itself, which
  // must remain.
  state = newState;
  switch (newState) {
    case fsSoloStart:
    case fsDuelStart:
      // The mode has to be known before the set-up, which uses it to pick the solo or the
      // multiplayer record.
      mode = newState == fsSoloStart ? 0 : 1;
      LevelSetup();
      break;
    case fsReady:
      Ready();
      break;
    case fsFlying:
      gun.SetState(gnFlying);
      break;
    case fsPopping:
      grid.SetState(gsPop);
      break;
    case fsDropping:
    // Both states run the same drop in the grid and differ in what Update does afterwards: the
    // first scores and decides, the second just reloads.
    case fsDroppingAfterLines:
      grid.SetState(gsDrop);
      break;
    case fsReloading:
      gun.SetState(gnReload);
      break;
    case fsInserting:
      grid.SetState(mode == 0 ? gsLineCountdown : gsColumnCountdown);
      break;
    case fsStarting:
      gun.SetState(gnNewPair);
      grid.SetState(gsAppearAll);
      break;
    case fsFailed:
      grid.SetState(gsBurstAll);
      break;
    case fsStopped:
      gun.SetState(gnStopped);
      grid.SetState(gsCleared);
      break;
    default:
      break;
  }
}

void GField::Update() {
  if (state == fsStopped || config == nullptr) return;
  // The gun goes first so that an arrival or a finished reload is seen in this same call.
  gun.Update();
  // Read before the switch, and the grid is updated last, so an action started in this call is not
  // taken for a finished one.
  const bool gridIdle = grid.GetState() == gsIdle;
  switch (state) {
    case fsReady:
      IdleLatticeStep();
      ReplayWaitingShot();
      break;
    case fsFlying:
      lattice.Step(gun.GetCurrent(), gun.GetSpeed(), 1);
      if (gun.GetState() == gnArrived) Land();
      break;
    case fsPopping:
      IdleLatticeStep();
      // Popped bubbles must have left the grid before the drop, or they would still hold others
      // up.
      if (gridIdle) SetState(fsDropping);
      break;
    case fsDropping:
      IdleLatticeStep();
      if (gridIdle) ScoreAndDecide();
      break;
    case fsDroppingAfterLines:
      IdleLatticeStep();
      if (gridIdle) SetState(fsReloading);
      break;
    case fsReloading:
      IdleLatticeStep();
      if (gun.GetState() == gnReady) SetState(fsReady);
      break;
    case fsInserting:
      if (gridIdle) InsertStep();
      break;
    case fsStarting:
      // Both sides have to be ready, as the bubbles appear while the gun gets its new pair.
      if (gun.GetState() == gnReady && gridIdle) {
        if (listener != nullptr) listener->OnLevelStarted();
        SetState(fsReady);
      }
      break;
    case fsComplete:
      if (LiveParticles() == 0) {
        // Raised before the call, so a listener that starts a level from inside it gets the next
        // one; the argument is the level just finished.
        ++level;
        if (listener != nullptr) listener->OnLevelComplete(level - 1);
      }
      ReportFailureOnceCleared();
      break;
    case fsFailed:
      ReportFailureOnceCleared();
      break;
    default:  // the start states last no longer than their entry
      IdleLatticeStep();
      break;
  }
  grid.Update();
}

// Reports the lost level once the grid is cleared and the bursts are over.
void GField::ReportFailureOnceCleared() {
  if (grid.GetState() == gsCleared && LiveParticles() == 0 && listener != nullptr) listener->OnLevelFailed();
  IdleLatticeStep();
}

void GField::IdleLatticeStep() { lattice.Step(nullptr, Int(4), 0); }

// The bursts of the last bubbles hold the complete and failed states up.
int GField::LiveParticles() const { return particlesA != nullptr ? particlesA->ActiveCount() : 0; }

// ---- Level set-up ----

void GField::LevelSetup() {
  // Binding comes first: it empties the grid and builds the lattice that the filling then marks.
  BindParts();
  levelRecord = FindLevelRecord();
  if (levelRecord == nullptr)
    FillDefault();
  else if (savedState.IsEmpty())
    FillFromRecord();
  else
    FillFromSavedState();
  // The mark against which DecideSolo notices that a colour has gone.
  coloursInPlay = bag.GetCount();
  linesToInsert = 1;
  replayRecord = nullptr;
  ReportSetup();
  SetState(fsStarting);
}

void GField::BindParts() {
  const GFieldConstants& c = config->Constants();
  factory.Init(owner, config, pool);
  // This also deletes the bubbles left from the level before. The lattice is passed here but built
  // below, which is in time because no cell is filled until afterwards.
  grid.Init(&factory, &bag, config, &lattice, particlesA, particlesB, sfx);
  grid.SetOrigin(c.fieldX, c.fieldY);
  gun.Init(&factory, config, &grid, &bag, sfx);
  gun.SetPosition(c.gunX, c.gunY);
  const GFixed radius = Int(c.cellRadius);
  // The lattice starts at the centre of cell 0, one radius in from the field's corner, to match
  // the grid's CellCentre.
  lattice.Build(c.fieldX + radius, c.fieldY + radius, c.cellWidth, c.cellHeight, c.fieldWidth, c.fieldHeight,
                config);
}

const GLevelInfo* GField::FindLevelRecord() const {
  if (level < 0) return nullptr;
  return mode == 0 ? config->GetSoloLevel(level) : config->GetMultiplayerLevel(level);
}

// A bubble of the colour in the cell, or an empty cell for no colour.
void GField::FillCell(int cell, int16_t colour) {
  if (colour < 0) {
    lattice.SetCellUsed(grid.Row(cell), grid.Column(cell), 0);
    return;
  }
  GBall* ball = factory.Create(colour);
  // A refused bubble still belongs to this method.
  if (grid.Place(cell, ball) == 0) delete ball;
}

void GField::FillDefault() {
  shotsLeft = shotsPerLine = kDefaultShots;
  bag.Fill(3, kDefaultColours);
  gun.SetSavedColours(-1, -1);
  // Ten rows, or the whole grid when it has fewer.
  const int filled = std::min(grid.GetWidth() * kDefaultRows, static_cast<int>(grid.GetCellCount()));
  for (int i = 0; i < grid.GetCellCount(); ++i) FillCell(i, i < filled ? bag.Pick() : -1);
}

// The first Lines rows are full; the Layout list, indexed by cell over the
// whole grid, decides the cells after them.
void GField::FillFromRecord() {
  // With both counts at 0 the first solo shot that pops nothing already brings a line, and
  // NewLineCountdown then works out the real number of shots.
  shotsLeft = shotsPerLine = 0;
  bag.Fill(levelRecord->colors.Count(), levelRecord->colors.Data());
  if (bag.GetCount() == 0) bag.Fill(3, kDefaultColours);
  gun.SetSavedColours(-1, -1);
  const int n = grid.GetCellCount();
  const int full = std::clamp(levelRecord->lines * grid.GetWidth(), 0, n);
  const int laidOut = std::min(levelRecord->layout.Count(), n);
  for (int i = 0; i < n; ++i) {
    // With 2 lines and a width of 8, cells 0 to 15 are full whatever the layout says, and its
    // entry 16 is the first that counts.
    const bool filled = i < full || (i < laidOut && *levelRecord->layout.At(i) >= 1);
    FillCell(i, filled ? bag.Pick() : -1);
  }
}

// Resuming: the bag ends up with exactly the colours present, and its
// counter raised by the level colours that are missing.
void GField::FillFromSavedState() {
  played = 1;
  const GArray<int32_t>& colours = levelRecord->colors;
  bag.Fill(colours.Count(), colours.Data());
  for (int i = 0; i < colours.Count(); ++i) bag.Remove(static_cast<int16_t>(*colours.At(i)));
  const GWideString& s = savedState;
  // Reading past the end gives the empty mark, so a short string leaves the remaining cells empty.
  const auto at = [&s](int i) { return i < s.Length() ? s.At(i) : kEmptyMark; };
  // Two counts, two gun colours, then one character per cell, in the order SaveState writes them.
  // A string starting with "cfab" means 2 shots left, 5 per line, and colours 0 and 1 in the gun.
  shotsLeft = CountOf(at(0));
  shotsPerLine = CountOf(at(1));
  const int16_t gun1 = ColourOf(at(2)), gun2 = ColourOf(at(3));
  bag.Add(gun1);
  bag.Add(gun2);
  gun.SetSavedColours(gun1, gun2);
  for (int i = 0; i < grid.GetCellCount(); ++i) {
    const int16_t colour = ColourOf(at(4 + i));
    bag.Add(colour);
    FillCell(i, colour);
  }
  if (bag.GetCount() == 0) bag.Fill(3, kDefaultColours);
}

void GField::ReportSetup() {
  if (listener == nullptr) return;
  // Levels count from 0 inside and from 1 for the listener.
  listener->OnLevelChanged(level + 1);
  listener->OnShotsPerLineChanged(shotsPerLine);
  listener->OnShotsLeftChanged(shotsLeft);
  listener->OnScoreChanged(GetScore());
}

// Must keep the order that FillFromSavedState reads, and expects counts that are not negative.
GWideString GField::SaveState() const {
  GWideString s;
  s += static_cast<char16_t>(u'a' + shotsLeft);
  s += static_cast<char16_t>(u'a' + shotsPerLine);
  s += ColourMark(gun.GetCurrent() != nullptr ? gun.GetCurrent()->GetColour() : -1);
  s += ColourMark(gun.GetNext() != nullptr ? gun.GetNext()->GetColour() : -1);
  for (int i = 0; i < grid.GetCellCount(); ++i)
    s += ColourMark(grid.CellAt(i) != nullptr ? grid.CellAt(i)->GetColour() : -1);
  return s;
}

// ---- Shooting ----

void GField::Ready() {
  // Restarted each turn, so a recorded time is the wait from ready to shot.
  stopwatch.Start(0);
  if (replay != 0 && shotLog != nullptr) {
    replayRecord = shotLog->Next();
    if (listener != nullptr) listener->OnReplayShotReady(replayRecord);
  }
  // Taken while nothing moves. After a lost level it therefore still holds the field as it was
  // before the last shot.
  savedState = SaveState();
}

// A recorded shot fires once the stopwatch reaches its time, aimed at its
// point mapped back to this field's pixels. One that cannot be fired here is
// skipped for the next.
void GField::ReplayWaitingShot() {
  if (replay == 0 || replayRecord == nullptr) return;
  if (stopwatch.ElapsedMs(0) < static_cast<float>(replayRecord->time)) return;
  const GFieldConstants& c = config->Constants();
  // Copied because a shot without a path can make the field ready again inside Shoot, which
  // replaces the record.
  const GShotRecord shot = *replayRecord;
  // The inverse of RecordShot: with the field at 20 and a scale of 2, pixel 120 is logged as 200
  // and comes back as 20 + 200 / 2 = 120.
  Shoot(static_cast<int16_t>((c.fieldX + Int(shot.x) / c.scale).ToInt()),
        static_cast<int16_t>((c.fieldY + Int(shot.y) / c.scale).ToInt()), shot.row, shot.column);
  if (state == fsReady) SetState(fsReady);
}

void GField::Shoot(int16_t x, int16_t y, int16_t row, int16_t column) {
  // A shot on a lost level reports the failure at once, without waiting for the bursts.
  if (state == fsFailed) {
    if (listener != nullptr) listener->OnLevelFailed();
    return;
  }
  if (state != fsReady) return;
  const GFieldConstants& c = config->Constants();
  // Aiming below the top of the last row is refused: with the field at 0, 10 rows and a row height
  // of 28, the limit is 252.
  if (Int(y) > c.fieldY + Int(c.fieldHeight - 1) * c.cellHeight) return;
  played = 1;
  gun.SetAim(Int(x), Int(y));
  SetState(fsFlying);
  // A replayed shot brings the cell that was logged for it, which takes the place of the gun's own
  // target.
  if (row >= 0) gun.SetTarget(row, column);
  if (!gun.HasPath()) {
    // Nothing to fly: the aim was not above the gun, or no path reached the
    // grid. The gun stays loaded.
    if (gun.GetState() == gnFlying) gun.SetState(gnReady);
    SetState(gun.GetState() == gnReady ? fsReady : fsReloading);
    return;
  }
  // Comes after the flight has begun, because the log also takes the gun's target row and column.
  // Replayed shots are not logged again.
  if (shotLog != nullptr && replay == 0) RecordShot(x, y);
}

void GField::RecordShot(int16_t x, int16_t y) {
  const GFieldConstants& c = config->Constants();
  const auto logCoordinate = [&](int16_t pixel, GFixed origin) {
    // Taken relative to the field and scaled, so a log does not depend on the field's place or
    // size; the clamp holds it to three digits.
    return static_cast<int16_t>(std::clamp(((Int(pixel) - origin) * c.scale).ToInt(), 0, 999));
  };
  shotLog->Add(static_cast<int32_t>(stopwatch.ElapsedMs(0)), logCoordinate(x, c.fieldX),
               logCoordinate(y, c.fieldY), gun.GetRow(), gun.GetColumn());
}

void GField::OnMouseMove(int16_t x, int16_t y) {
  if (state == fsReady) grid.MouseHighlight(Int(x), Int(y));
}

// The bubble goes into its landing cell and strikes the lattice there. A
// cell that is taken (or none) sends it to the nearest free cell; when the
// grid is full the bubble is lost and so is the level.
void GField::Land() {
  // From here this method owns the bubble until Place hands it to the grid.
  GBall* ball = gun.TakeBall();
  if (ball == nullptr) {
    SetState(fsReloading);
    return;
  }
  int cell = grid.CellIndex(gun.GetRow(), gun.GetColumn());
  // A row and column outside the grid give -1, which is not an empty cell either, so both cases
  // search from where the bubble is now.
  if (!grid.IsCellEmpty(cell)) cell = grid.NearestEmptyCell(ball->GetX(), ball->GetY());
  if (cell < 0) {
    delete ball;
    SetState(fsFailed);
    return;
  }
  const GFixedPos centre = grid.CellCentre(cell);
  ball->SetPosition(centre.x, centre.y);
  if (GLatticeNode* node = lattice.CellNode(grid.Row(cell), grid.Column(cell))) {
    // The grid draws a bubble at its node, so the node is put back on the centre while the shot's
    // velocity sets it swinging.
    node->velocity = gun.GetVelocity();
    node->pos = centre;
  }
  grid.Place(cell, ball);  // marks the node used
  // Needed before the popping state, whose entry looks for the group around this cell straight
  // away.
  grid.SetLandingCell(cell);
  SetState(fsPopping);
}

// ---- Scoring and the decision after a shot ----

void GField::ScoreAndDecide() {
  const int popped = grid.GetPoppedCount();
  // Each bubble is worth 10 points on level 0 and 5 more per level: on level 2, 3 popped and 2
  // dropped give 5 * 20 = 100. A negative product counts as 0.
  const int64_t inc = std::max<int64_t>(0, int64_t{popped + grid.GetDroppedCount()} * (level * 5 + 10));
  score = AddCapped(score, inc);
  levelPoints = AddCapped(levelPoints, inc);
  // This also takes vanished colours out of the bag, which the decisions below build on. No colour
  // left means the level is won.
  if (grid.CountColours() == 0)
    SetState(fsComplete);
  else if (mode == 0)
    DecideSolo(popped);
  else
    DecideDuel(popped);
  if (listener != nullptr) listener->OnScoreChanged(GetScore());
}

void GField::DecideSolo(int popped) {
  const int16_t g = gun.PutColoursInBag();
  // Checked first, so losing a colour brings new lines even after a successful pop. The lower
  // count becomes the new mark, so each loss triggers this once.
  if (g < coloursInPlay) {
    if (sfx != nullptr) sfx->Play(eeColourOut);
    linesToInsert = bag.GetLinesPerInsert();
    coloursInPlay = g;
    SetState(fsInserting);
  } else if (popped >= 1) {
    SetState(fsReloading);
  } else if (NewLineCountdown() == 1) {
    linesToInsert = bag.GetLinesPerInsert();
    SetState(fsInserting);
  } else {
    // Reached on a miss that brings no line. When a line does come, InsertStep makes this check
    // after it.
    SetState(grid.BottomRowOccupied() ? fsFailed : fsReloading);
  }
}

// Every popped bubble pushes one new bubble into a column.
void GField::DecideDuel(int popped) {
  gun.PutColoursInBag();
  if (popped < 1) {
    SetState(grid.BottomRowOccupied() ? fsFailed : fsReloading);
    return;
  }
  // Dropped bubbles do not count: 3 popped and 4 dropped give three pushes.
  linesToInsert = static_cast<int16_t>(popped);
  SetState(fsInserting);
}

void GField::InsertStep() {
  // One insertion has just ended. With 2 to do, this leaves 1 and inserts again, then 0 and goes
  // on to the drop. The bottom check comes after each one, so a lost field takes no further lines.
  --linesToInsert;
  if (grid.BottomRowOccupied())
    SetState(fsFailed);
  else if (linesToInsert > 0)
    SetState(fsInserting);
  else
    SetState(fsDroppingAfterLines);
}

int GField::NewLineCountdown() {
  // With 2 shots left, two misses give 1 and 0, and the third returns 1 for a new line.
  --shotsLeft;
  if (shotsLeft >= 0) {
    if (listener != nullptr) listener->OnShotsLeftChanged(shotsLeft);
    return 0;
  }
  // Each line allows one miss fewer than the last. Once that falls below 0 it starts again from
  // the colours left: a coefficient of 5 with 4 of 6 colours in play gives 5 + 4 - 6 = 3, so fewer
  // colours mean fewer shots.
  --shotsPerLine;
  if (shotsPerLine < 0) {
    const int addCoef = levelRecord != nullptr ? levelRecord->addCoef : kDefaultAddCoef;
    const int colourCount = levelRecord != nullptr ? levelRecord->colors.Count() : kDefaultColourCount;
    shotsPerLine = static_cast<int16_t>(std::max(0, addCoef + coloursInPlay - colourCount));
  }
  shotsLeft = shotsPerLine;
  if (listener != nullptr) {
    listener->OnShotsPerLineChanged(shotsPerLine);
    listener->OnShotsLeftChanged(shotsLeft);
  }
  return 1;
}
