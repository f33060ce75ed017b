#include "game/field/GGun.h"

#include "game/balls/GBall.h"
#include "game/field/GBallGrid.h"
#include "game/balls/GColorBag.h"
#include "game/field/GEffectPlayer.h"
#include "game/config/GGameConfig.h"
#include "platform/log/DebugTrace.h"

namespace {

GFixed Int(int32_t value) { return GFixed::FromInt(value); }
GFixed WithSign(GFixed magnitude, GFixed sign) { return sign.raw < 0 ? -magnitude : magnitude; }

}  // namespace

GGun::~GGun() {
  delete current;
  delete next;
}

void GGun::Init(GBallFactory* ballFactory, GGameConfig* gameConfig, GBallGrid* ballGrid, GColorBag* colorBag,
                GEffectPlayer* effects) {
  factory = ballFactory;
  config = gameConfig;
  grid = ballGrid;
  bag = colorBag;
  sfx = effects;
}

void GGun::SetPosition(GFixed x, GFixed y) {
  gunX = x;
  gunY = y;
}

void GGun::SetAim(GFixed x, GFixed y) {
  aimX = x;
  aimY = y;
}

void GGun::SetSavedColours(int16_t colour1, int16_t colour2) {
  savedColour1 = IsValidColour(colour1) ? colour1 : -1;
  savedColour2 = IsValidColour(colour2) ? colour2 : -1;
}

int GGun::GetLandingCell() const { return row * config->GetWidth() + column; }

void GGun::Play(int eventId) {
  if (sfx != nullptr) sfx->Play(eventId);
}

// A bubble of the saved colour, which is used up, or of a dealt one.
GBall* GGun::NewBall(int16_t* saved) {
  int16_t colour = *saved;
  *saved = -1;
  if (colour < 0) colour = bag->Pick();
  return factory->Create(colour);
}

void GGun::PlaceBalls() {
  const GFixed cellHeight = config->Constants().cellHeight;
  if (current != nullptr) current->SetPosition(gunX, riseY);
  if (next != nullptr) next->SetPosition(gunX, riseY + cellHeight);
}

void GGun::SetState(uint8_t newState) {
  state = newState;
  switch (newState) {
    case gnNewPair:
      delete current;
      delete next;
      current = NewBall(&savedColour1);
      next = NewBall(&savedColour2);
      current->SetState(bsDefault);
      next->SetState(bsDefault);
      riseY = gunY + config->Constants().cellHeight;
      PlaceBalls();
      break;
    case gnReload: {
      delete current;
      current = next;
      int16_t deal = -1;
      next = NewBall(&deal);
      riseY = gunY + config->Constants().cellHeight;
      PlaceBalls();
      if (current != nullptr) current->Update();
      next->Update();
      break;
    }
    case gnFlying:
      traced = false;
      if (current == nullptr) {
        DebugTrace("GGun::SetState - Нет снаряда при выстреле???");
        SetState(gnReload);
        return;
      }
      flightSteps = 0;
      traced = TracePath();
      if (traced) Play(eeShoot);
      break;
    case gnStopped:
      if (current != nullptr) current->SetState(bsHidden);
      if (next != nullptr) next->SetState(bsHidden);
      break;
    default:
      break;
  }
}

void GGun::Update() {
  if (current != nullptr) current->Update();
  if (next != nullptr) next->Update();
  if (state == gnNewPair || state == gnReload) {
    riseY -= config->Constants().velMin;
    if (riseY < gunY) {
      riseY = gunY;
      SetState(gnReady);
    }
    PlaceBalls();
  } else if (state == gnFlying && traced && !FlightStep()) {
    SetState(gnArrived);
  }
}

GBall* GGun::TakeBall() {
  GBall* ball = current;
  current = nullptr;
  speed = Int(0);
  return ball;
}

int16_t GGun::PutColoursInBag() {
  if (current != nullptr) bag->Add(current->GetColour());
  if (next != nullptr) bag->Add(next->GetColour());
  return bag->GetCount();
}

// ---- Tracing ----

GFixed GGun::ContactDistance() const {
  const GFieldConstants& c = config->Constants();
  const GFixed power = (c.powerMax + c.powerMin) / Int(2);
  return c.ballDiameter + c.contactStep * (power - c.powerMin);
}

GFixed GGun::FlightSpeed() const {
  const GFieldConstants& c = config->Constants();
  const GFixed power = (c.powerMax + c.powerMin) / Int(2);
  return c.velMin + c.velStep * (power - c.powerMin);
}

// One step of the path: the larger component is one unit and the path always
// goes up. A nearly horizontal aim keeps at least the smallest upward step,
// so that every path reaches the grid.
GFixedPos GGun::StepVector(GFixed dx, GFixed dy) const {
  const GFixed unit = config->Constants().powerUnit;
  const GFixed ax = GFixed::Abs(dx), ay = GFixed::Abs(dy);
  if (dx.IsZero()) return {Int(0), -unit};
  if (ax > ay) {
    GFixed up = unit * ay / ax;
    if (up.IsZero()) up = GFixed::FromRaw(1);
    return {WithSign(unit, dx), -up};
  }
  return {unit * dx / ay, -unit};
}

// Walks the path one step at a time until it finds the landing cell.
bool GGun::TracePath() {
  const GFixedPos start(current->GetX(), current->GetY());
  const GFixed dx = aimX - start.x, dy = aimY - start.y;
  if (dy.raw >= 0) return false;
  const GFixedPos u = StepVector(dx, dy);
  bounces = 0;
  GFixedPos p = start, v = u;
  int previous = 0;
  for (int step = 0; step < kMaxTraceSteps; ++step) {
    if (!TraceStep(p, v, &previous)) continue;
    Launch(u);
    return true;
  }
  return false;
}

// Moves p one step (bouncing off the walls) and decides whether the cell it
// reached is where the bubble stops; then row and column are the landing cell.
bool GGun::TraceStep(GFixedPos& p, GFixedPos& v, int* previous) {
  const GFieldConstants& c = config->Constants();
  const int W = grid->GetWidth();
  p += v;
  const GFixed left = c.fieldX + c.ballRadius, right = c.fieldX + c.fieldPixelWidth - c.ballRadius;
  if (p.x <= left || p.x >= right) {
    p.x = p.x <= left ? left : right;
    v.x = -v.x;
    ++bounces;
  }
  int r = ((p.y - c.fieldY) / c.cellHeight).ToInt();
  if (r >= grid->GetHeight()) return false;
  if (r < 0) r = 0;
  const GFixed shift = r % 2 != 0 ? c.ballRadius : Int(0);
  int col = ((p.x - c.fieldX - shift) / c.cellWidth).ToInt();
  col = col < 0 ? 0 : (col > W - 1 ? W - 1 : col);
  const int cell = grid->CellIndex(r, col);
  if (grid->CellAt(cell) != nullptr) {
    // The previous cell is free unless the path entered the grid through an
    // occupied cell; then the nearest free cell takes the bubble.
    int landing = *previous;
    if (!grid->IsCellEmpty(landing)) landing = grid->NearestEmptyCell(p.x, p.y);
    row = static_cast<int16_t>(grid->Row(landing));
    column = static_cast<int16_t>(grid->Column(landing));
    return true;
  }
  const bool stops = r == 0 || Touches(r, col, p);
  *previous = cell;
  if (stops) {
    row = static_cast<int16_t>(r);
    column = static_cast<int16_t>(col);
  }
  return stops;
}

// Whether a bubble of a neighbour above or beside the cell is within the
// contact distance of p, at its current (wobbling) position.
bool GGun::Touches(int r, int col, const GFixedPos& p) const {
  const int W = grid->GetWidth();
  const GFixed contact = ContactDistance();
  const GFixed contactSq = contact * contact;
  const int diagonal = r % 2 == 0 ? col - 1 : col + 1;
  const int candidates[4][2] = {{r - 1, col}, {r - 1, diagonal}, {r, col - 1}, {r, col + 1}};
  for (const auto& rc : candidates) {
    if (rc[1] < 0 || rc[1] > W - 1) continue;
    const GBall* ball = grid->CellAt(grid->CellIndex(rc[0], rc[1]));
    if (ball == nullptr) continue;
    const GFixedPos d(ball->GetX() - p.x, ball->GetY() - p.y);
    if (d.LengthSq() < contactSq) return true;
  }
  return false;
}

// Aims the flight at the landing cell along the step vector.
void GGun::Launch(const GFixedPos& u) {
  const GFixedPos centre = grid->CellCentre(GetLandingCell());
  targetX = centre.x;
  targetY = centre.y;
  speed = FlightSpeed();
  vx = u.x * speed;
  vy = u.y * speed;
}

void GGun::SetTarget(int newRow, int newColumn) {
  if (!grid->IsCellEmpty(grid->CellIndex(newRow, newColumn)) || current == nullptr) return;
  row = static_cast<int16_t>(newRow);
  column = static_cast<int16_t>(newColumn);
  const GFixedPos centre = grid->CellCentre(GetLandingCell());
  if (traced && bounces > 0) {
    targetX = centre.x;
    targetY = centre.y;
    return;
  }
  // Straight at the new cell, always upward.
  const GFixed dx = centre.x - current->GetX();
  const GFixed dy = -GFixed::Abs(centre.y - current->GetY());
  bounces = 0;
  Launch(StepVector(dx, dy.IsZero() ? GFixed::FromRaw(-1) : dy));
  traced = true;
  flightSteps = 0;
}

// ---- Flying ----

void GGun::Move() { current->SetPosition(current->GetX() + vx, current->GetY() + vy); }

// Straight ahead through the bounces; then toward the cell, slowing by a
// fifth each update once close and snapping into place. False on arrival.
bool GGun::FlightStep() {
  if (current == nullptr || ++flightSteps > kMaxFlightSteps) return false;
  const GFieldConstants& c = config->Constants();
  if (bounces > 0) {
    const GFixed x = current->GetX();
    const GFixed left = c.fieldX + c.ballRadius, right = c.fieldX + c.fieldPixelWidth - c.ballRadius;
    if (x + vx < left || x + vx > right) {
      current->SetPosition(x + vx < left ? left : right, current->GetY());
      vx = -vx;
      Play(eeCollision);
      if (--bounces == 0) AimAtTarget();
    } else {
      Move();
    }
    return true;
  }
  const int dx = (targetX - current->GetX()).Round(), dy = (targetY - current->GetY()).Round();
  const int64_t distanceSq = int64_t{dx} * dx + int64_t{dy} * dy;
  if (distanceSq >= c.nearTargetSq.ToInt()) {
    Move();
    return true;
  }
  speed = speed * Int(4) / Int(5);
  if (speed < Int(2)) speed = Int(2);
  AimAtTarget();
  Move();
  return distanceSq > 3 * int64_t{(speed * speed).ToInt()};
}

void GGun::AimAtTarget() {
  const GFixed ax = targetX - current->GetX() + vx, ay = targetY - current->GetY() + vy;
  const GFixed absX = GFixed::Abs(ax), absY = GFixed::Abs(ay);
  if (ax.IsZero()) {
    vx = Int(0);
    vy = -speed;
  } else if (absX > absY) {
    vx = WithSign(speed, ax);
    vy = speed * ay / absX;
  } else {
    vx = speed * ax / absY;
    vy = WithSign(speed, ay);
  }
}
