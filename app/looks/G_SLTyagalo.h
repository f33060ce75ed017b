#pragma once
// A floating bubble: a static-label look whose bitmap waits hidden, is born
// at a start point, then either drifts in a straight line bouncing off a
// border rectangle or rises swaying like a sine wave, and at the end of its
// life shows a dying frame or bursts into a particle effect, waits, and is
// born again. A trail effect follows it after each launch. It keeps the
// static label's class name and Save, so a saved dialog names the plain
// label look.
//
// Phases: 1 birth, 2 dying, 3 die, 4 waiting, 5 at the border, 6 moving.
// Only a fast processor gets this look; on a slow one the label stands
// without a look.

#include <cstdint>

#include "base/text/GWideString.h"
#include "game/particles/GParticleSystem.h"
#include "gui/looks/GStStaticLabelAnimator.h"

class GEffectPlayer;
class GHtmlLog;
class GParticleEmitter;

class G_SLTyagalo : public GStStaticLabelAnimator {
 public:
  enum Phase { kBirth = 1, kDying = 2, kDie = 3, kWaiting = 4, kAtBorder = 5, kMoving = 6 };
  // A birth point is drawn this far inside the border.
  static constexpr int kBand = 50;
  // Ticks a dying frame shows.
  static constexpr int kDyingTicks = 5;
  // Lives that are not drawn from MinLife..MaxLife.
  static constexpr int kEndlessLife = 9999999;

  G_SLTyagalo() = default;
  ~G_SLTyagalo() override = default;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void Update() override;
  void SetPos(int x, int y) override;

  void SetPhase(int n);
  int GetPhase() const { return phase; }
  int GetCountdown() const { return countdown; }
  float GetX() const { return posX; }
  float GetY() const { return posY; }
  float GetSpeed() const { return speed; }
  float GetAngle() const { return angle; }
  // The border after reading: left <= right and top <= bottom.
  float BorderLeft() const { return left; }
  float BorderRight() const { return right; }
  float BorderTop() const { return top; }
  float BorderBottom() const { return bottom; }
  GParticleSystem& Particles() { return particles; }
  // Where a missing frame is logged in every frame it shows; none: not logged.
  void SetLog(GHtmlLog* target) { log = target; }

  // The registered creator: no look unless the game application says the
  // processor is fast.
  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);
  // The look made from its node with the services given; null when
  // `fastCpu` is 0. `effects` may be null (silent).
  static G_SLTyagalo* Make(GDataset* node, GBitmapStore* store, const GWideString& skinFolder,
                           GEffectPlayer* effects, int fastCpu);

 private:
  void Read(GDataset* node, GBitmapStore* bitmaps);
  void Wait();
  void Birth();
  void Launch();
  void Die();
  void Move();
  // A point of the border band, or the border's centre when none is found.
  void DrawBirthPoint(float& bx, float& by) const;
  bool InsideBorder() const;
  void CentreOn(float cx, float cy);
  void PlaySound(int eventId);
  void ReportMissingFrame();

  int phase = kWaiting;
  float velocityX = 0.0f, velocityY = 0.0f;
  float angle = 0.0f;  // degrees, counter-clockwise
  float speed = 0.0f;
  float posX = 0.0f, posY = 0.0f;
  int countdown = 0;
  int startPosX = -3000, startPosY = -3000;
  int minForce = 10, maxForce = 20;
  GParticleSystem particles;
  int burningFx = -1, dieFx = -1, dieFx2 = -1;
  int frontView = 0;
  GParticleEmitter* trail = nullptr;
  GParticleEmitter* burst = nullptr;
  float left = -100.0f, right = 900.0f, top = -100.0f, bottom = 700.0f;
  int minLife = 9000000, maxLife = 9999999;
  int minRipening = -1, maxRipening = -1;
  int sine = 0;
  int dyingFrame = -1;
  int normalFrame = -1;
  double swayPhase = 0.0, swaySpeed = 1.0, swayOffset = 0.0;
  int32_t drawnX = 0, drawnY = 0;  // 24.8
  GEffectPlayer* effects = nullptr;
  int dieSfx = -1, birthSfx = -1;
  GHtmlLog* log = nullptr;
  bool missingFrameShown = false;
};
