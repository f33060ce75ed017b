#pragma once
// GParticleEmitter: plays one effect at one place. Once started it waits
// its delay, then bursts particles at the effect's tick rate until its
// lifetime or its track ends, and steps its particles until the last has
// died. An idle emitter is handed out again for the same effect.

#include <cstdint>

#include "base/containers/GArray.h"
#include "game/curves/GJetShape.h"
#include "game/curves/GTcbSpline.h"

class GParticle;
class GParticleEffect;
class GParticleHost;

class GParticleEmitter {
 public:
  explicit GParticleEmitter(GParticleHost* owner) : host(owner) {}
  virtual ~GParticleEmitter() = default;
  GParticleEmitter(const GParticleEmitter&) = delete;
  GParticleEmitter& operator=(const GParticleEmitter&) = delete;

  // Binds the emitter to an effect for good (an emitter that has one keeps
  // it) and builds the effect's track.
  void Bind(GParticleEffect* newEffect, int newFollowUp);
  // Emits after `delayTicks` updates for `lifetimeTicks` (at least 1).
  void Start(int delayTicks, int lifetimeTicks);
  // No more bursts; the live particles go on.
  void Stop() { emitting = false; }
  void SetPosition(int16_t x, int16_t y);
  // Stops at once: the particles are aged out and handed back now.
  void Kill();
  // The scatter of both jet shapes follows the seed, so two emitters seeded
  // alike scatter alike.
  void SeedJets(int seed);
  int GetJetSeed() const;

  // One tick of the particles, the lifetime and the track. False while the
  // tick went to the start delay, when no burst may follow.
  bool Update();
  // The burst decision of one tick.
  void Emit();

  bool IsIdle() const { return particles.Count() == 0 && !emitting; }
  // Forgets its particles without handing them back (the system has taken
  // them all back itself) and stops.
  void Forget();

  int16_t baseX = 0, baseY = 0;
  int16_t currentX = 0, currentY = 0;
  int16_t trackX = 0, trackY = 0;
  GParticleEffect* effect = nullptr;
  int followUp = -1;
  int delay = 0;
  int countdown = 0;  // ticks until the next burst
  bool emitting = false;
  int lifetime = -1;
  int remaining = 0;
  GParticleHost* host;
  GArray<GParticle*> particles;  // not owned
  float averageAge = 0.0f;
  GJetState jet;
  GTcbSpline track;

 private:
  // Steps every particle; true when any is dead afterwards.
  bool StepParticles();
  void ReleaseDead();
  void AdvanceTrack();
  void Burst(int n);
};
