#pragma once
// A button look whose bitmap hangs on a damped spring: when the pointer
// comes onto the button the bitmap is flung away from it and wobbles back
// into place, a hover animation plays, a sound plays, and particle effects
// burn at a fixed place while the pointer stays. Its frames are the bitmap
// "AnimBaseFrame" (A) and the ones after it: normal A, hover A + 1, pressed
// A + 2, and the hover animation A .. A + NumAnimFrames - 1. The hit test
// is the bitmap's own shape: a pixel whose plane value is below 240.
//
// Every live look is on one process-wide list; the main window ticks each
// once per frame and tells each about every mouse move, whether or not its
// dialog is on top.

#include <cstdint>

#include "base/text/GWideString.h"
#include "game/particles/GParticleSystem.h"
#include "gui/looks/GStButtonAnimator.h"

class GEffectPlayer;
class GParticleEmitter;

// A damped spring of two axes, stepped with explicit Euler steps.
class GSpring {
 public:
  // Damping, stiffness; the rest threshold is stiffness / 4.
  void Set(double newDamping, double newStiffness);
  // Comes to rest (displacement and velocity 0) when the sum of the
  // truncated |displacement x stiffness| and |velocity| of both axes is
  // below the rest threshold; otherwise one step of dt.
  void Step(double dt);
  void Kick(double dx, double dy);
  void SetRest(int flag);
  int IsAtRest() const { return atRest; }

  double velocityX = 0.0, velocityY = 0.0;
  double displacementX = 0.0, displacementY = 0.0;
  int atRest = 1;
  double damping = 3.5;
  double stiffness = 40.0;
  double thresholdCopy = 10.0;
  double threshold = 10.0;
};

class G_PRT_ButtonAnimator : public GStButtonAnimator {
 public:
  static constexpr double kTickSeconds = 0.02;
  // A pixel hits while its plane value is below this.
  static constexpr uint8_t kHitPlane = 240;
  static constexpr uint8_t kDisabledAlpha = 80;

  G_PRT_ButtonAnimator();
  ~G_PRT_ButtonAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  int HitTestBounds(int x, int y) override;
  int OnMouseMove(int x, int y) override;

  // One frame: hover animation, spring, bitmap position, particles.
  void Tick();
  static void TickAll();
  static void MouseMoveAll(int x, int y);
  static int InstanceCount();

  // Reads the look's keys; `effects` may be null (silent).
  void Load(GDataset* node, GBitmapStore* store, const GWideString& particlesFolder, GEffectPlayer* effects);

  const GSpring& GetSpring() const { return spring; }
  GSpring& Spring() { return spring; }
  int GetAnimBaseFrame() const { return animBaseFrame; }
  GParticleSystem& Particles() { return particles; }
  GParticleEmitter* GetBurningEmitter() const { return burning; }

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  void Hover();
  void StepAnimation();

  int frameCountdown = 10;
  GParticleEmitter* burning = nullptr;
  int lastX = 0, lastY = 0;
  GParticleSystem particles;
  GBitmapStore* bitmaps = nullptr;
  GWideString particlesFolder;
  int startFireFx = -1, burningFx = -1;
  int frontView = 0;
  int prtX = 0, prtY = 0;
  GEffectPlayer* effects = nullptr;
  int loopPlay = 0;
  int numAnimFrames = 1;
  int animBaseFrame = -1;
  int frameCounter = 0;
  int animDelay = 10;
  double travelAngle = 0.0, travelSpeed = 0.0;
  int posX = 0, posY = 0;
  double vertEllipse = 1.0, horizEllipse = 0.5;
  GSpring spring;
  double mouseDeltaX = 0.0, mouseDeltaY = 0.0;
};
