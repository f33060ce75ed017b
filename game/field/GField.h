#pragma once
// One player's playing field: the gun at the bottom, the hexagonal grid of
// bubbles above it, the spring lattice that makes the grid wobble, the colour
// bag, and the rules that turn a landed shot into popped and dropped bubbles,
// points, new lines, and a completed or failed level. Driven from outside by
// SetState (start, stop), Update once per frame and Shoot on a click; it
// reports to its owner through GFieldListener. Coordinates are back-buffer
// pixels.

#include <cstdint>

#include "base/text/GWideString.h"
#include "game/balls/GBall.h"
#include "game/field/GBallGrid.h"
#include "game/balls/GColorBag.h"
#include "game/field/GFieldLattice.h"
#include "game/field/GGun.h"
#include "game/field/GStopwatch.h"

class GEffectPlayer;
class GFieldListener;
class GGameConfig;
class GParticleSystem;
class GShotLog;
class GSpritePool;
struct GLevelInfo;
struct GShotRecord;

enum GFieldState : uint8_t {
  fsSoloStart = 0,
  fsDuelStart = 1,
  fsReady = 2,
  fsFlying = 3,
  fsPopping = 4,
  fsDropping = 5,
  fsDroppingAfterLines = 6,
  fsReloading = 7,
  fsInserting = 8,
  fsStarting = 9,
  fsComplete = 10,
  fsFailed = 11,
  fsStopped = 12,
};

class GField {
 public:
  static constexpr uint32_t kMaxScore = 999999999;

  GField();
  GField(const GField&) = delete;
  GField& operator=(const GField&) = delete;

  // Must precede everything else; leaves the field stopped.
  void Init(void* ownerOfBalls, GSpritePool* spritePool, GGameConfig* gameConfig,
            GFieldListener* fieldListener, GParticleSystem* systemA, GParticleSystem* systemB,
            GEffectPlayer* effects);
  void SetState(uint8_t newState);
  void Update();
  // A click at (x, y), or a replayed shot with its recorded landing cell
  // (row and column -1 for a click).
  void Shoot(int16_t x, int16_t y, int16_t row, int16_t column);
  void OnMouseMove(int16_t x, int16_t y);

  void SetShotLog(GShotLog* log) { shotLog = log; }
  void SetReplay(int32_t on) { replay = on; }
  void SetSeed(uint32_t seed) { bag.SetSeed(seed); }
  void SetLevel(int16_t value) { level = value; }
  // -1 until something was played, when the level index is 0 or less.
  int16_t GetLevel() const;
  void SetScore(int32_t value) { score = static_cast<uint32_t>(value); }
  int32_t GetScore() const { return static_cast<int32_t>(score); }
  void SetLevelPoints(int32_t value) { levelPoints = static_cast<uint32_t>(value); }
  int32_t GetLevelPoints() const { return static_cast<int32_t>(levelPoints); }
  void SetSavedState(const GWideString& text) { savedState = text; }
  void ClearSavedState() { savedState.Clear(); }
  GWideString GetSavedState() const { return savedState; }
  uint8_t GetState() const { return state; }
  int16_t GetShotsLeft() const { return shotsLeft; }
  int16_t GetShotsPerLine() const { return shotsPerLine; }

  // The field state string: 'a' + shots left, 'a' + shots per line, the
  // gun's two colours, then every cell ('`' empty, 'a' + colour).
  GWideString SaveState() const;
  // Solo rules after a shot that popped nothing: 1 when lines are due now.
  int NewLineCountdown();

  uint8_t state = fsStopped;
  int16_t linesToInsert = 0;
  int16_t coloursInPlay = 0;
  int16_t shotsLeft = 0;
  int16_t shotsPerLine = 0;
  GBallGrid grid;
  GGun gun;
  GFieldLattice lattice;
  void* owner = nullptr;
  GSpritePool* pool = nullptr;
  GGameConfig* config = nullptr;
  GFieldListener* listener = nullptr;
  GParticleSystem* particlesA = nullptr;
  GParticleSystem* particlesB = nullptr;
  GEffectPlayer* sfx = nullptr;
  GShotLog* shotLog = nullptr;
  GShotRecord* replayRecord = nullptr;
  int16_t level = 0;
  const GLevelInfo* levelRecord = nullptr;
  GBallFactory factory;
  GColorBag bag;
  int32_t mode = 0;
  uint32_t score = 0;
  uint32_t levelPoints = 0;
  int32_t replay = 0;
  GStopwatch stopwatch;
  GWideString savedState;
  int32_t played = 0;

 private:
  void LevelSetup();
  void BindParts();
  const GLevelInfo* FindLevelRecord() const;
  void FillDefault();
  void FillFromRecord();
  void FillFromSavedState();
  void FillCell(int cell, int16_t colour);
  void ReportSetup();
  void IdleLatticeStep();
  void Land();
  void ScoreAndDecide();
  void DecideSolo(int popped);
  void DecideDuel(int popped);
  void InsertStep();
  void Ready();
  void ReplayWaitingShot();
  void RecordShot(int16_t x, int16_t y);
  int LiveParticles() const;
  void ReportFailureOnceCleared();
};
