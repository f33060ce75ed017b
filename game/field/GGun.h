#pragma once
// The launcher at the bottom of a field: the current bubble (the one to be
// shot) and the next one below it. New bubbles rise into place; a shot's path
// is traced once when it is fired (bouncing off the side walls, stopping
// where the bubble touches the grid), and the bubble then flies that path
// update by update and is handed to the field when it arrives.

#include <cstdint>

#include "base/math/GFixed.h"

class GBall;
class GBallFactory;
class GBallGrid;
class GColorBag;
class GEffectPlayer;
class GGameConfig;

enum GGunState : uint8_t {
  gnNewPair = 0,
  gnReload = 1,
  gnReady = 2,
  gnFlying = 3,
  gnArrived = 4,
  gnStopped = 5,
};

class GGun {
 public:
  // Steps of a path trace before it is given up (the path then runs sideways
  // between the walls, or the grid is out of its reach).
  static constexpr int kMaxTraceSteps = 1 << 20;
  // Updates of a flight before the bubble is taken as arrived.
  static constexpr int kMaxFlightSteps = 1000;

  GGun() = default;
  ~GGun();
  GGun(const GGun&) = delete;
  GGun& operator=(const GGun&) = delete;

  void Init(GBallFactory* ballFactory, GGameConfig* gameConfig, GBallGrid* ballGrid, GColorBag* colorBag,
            GEffectPlayer* effects);
  void SetPosition(GFixed x, GFixed y);
  void SetAim(GFixed x, GFixed y);
  // Colours the next new pair takes instead of dealing (-1: deal).
  void SetSavedColours(int16_t colour1, int16_t colour2);
  void SetState(uint8_t newState);
  void Update();
  // Forces the landing cell of the shot just fired, when it is a cell of the
  // grid and empty; otherwise the traced cell stays.
  void SetTarget(int row, int column);
  // Hands over the current bubble and stops.
  GBall* TakeBall();
  // Puts the colours of both bubbles back into the bag; the bag's count.
  int16_t PutColoursInBag();

  uint8_t GetState() const { return state; }
  int16_t GetRow() const { return row; }
  int16_t GetColumn() const { return column; }
  int GetLandingCell() const;
  GFixed GetSpeed() const { return speed; }
  GFixedPos GetVelocity() const { return {vx, vy}; }
  GBall* GetCurrent() const { return current; }
  GBall* GetNext() const { return next; }
  int16_t GetBounces() const { return bounces; }
  // True once a path was traced or forced for the shot just fired.
  bool HasPath() const { return traced; }

  uint8_t state = gnNewPair;
  GBall* current = nullptr;  // owned
  GBall* next = nullptr;     // owned
  GFixed gunX = GFixed::FromInt(0), gunY = GFixed::FromInt(0);
  GFixed riseY = GFixed::FromInt(0);
  GFixed aimX = GFixed::FromInt(0), aimY = GFixed::FromInt(0);
  int16_t row = 0, column = 0;
  GFixed targetX = GFixed::FromInt(0), targetY = GFixed::FromInt(0);
  GFixed speed = GFixed::FromInt(0);
  GFixed vx = GFixed::FromInt(0), vy = GFixed::FromInt(0);
  int16_t bounces = 0;
  int16_t savedColour1 = -1, savedColour2 = -1;
  GBallFactory* factory = nullptr;
  GGameConfig* config = nullptr;
  GBallGrid* grid = nullptr;
  GColorBag* bag = nullptr;
  GEffectPlayer* sfx = nullptr;

 private:
  GBall* NewBall(int16_t* saved);
  void PlaceBalls();
  void Play(int eventId);
  GFixed ContactDistance() const;
  GFixed FlightSpeed() const;
  GFixedPos StepVector(GFixed dx, GFixed dy) const;
  bool TracePath();
  bool TraceStep(GFixedPos& p, GFixedPos& v, int* previous);
  bool Touches(int r, int c, const GFixedPos& p) const;
  void Launch(const GFixedPos& u);
  bool FlightStep();
  void AimAtTarget();
  void Move();

  bool traced = false;
  int flightSteps = 0;
};
