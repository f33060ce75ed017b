#pragma once
// GParticleSystem: a pool of 100 particles shared by the emitters that play
// numbered particle effects. Its owner steps it once per frame and attaches
// it to the sprite layer that shows the particles. Nothing is allocated
// while effects play: the particles are built with the system, emitters are
// reused per effect and every script is read once.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"
#include "game/particles/GParticle.h"
#include "game/particles/GParticleLibrary.h"

class GBitmapStore;
class GParticleEffect;
class GParticleEmitter;
class GSpriteLayer;

// What an emitter needs of its system.
class GParticleHost {
 public:
  virtual ~GParticleHost() = default;
  virtual int IsEnabled() = 0;
  // A free particle made alive for the effect, or null.
  virtual GParticle* TakeParticle(GParticleEffect* effect) = 0;
  // Hands a particle back, starting its follow-up effect where it stands.
  virtual void ReleaseParticle(GParticle* particle) = 0;
};

class GParticleSystem : public GParticleHost {
 public:
  static constexpr int kParticleCount = 100;

  GParticleSystem();
  // Leaves the attached layer before the particle sprites go.
  ~GParticleSystem() override;
  GParticleSystem(const GParticleSystem&) = delete;
  GParticleSystem& operator=(const GParticleSystem&) = delete;

  // Binds the script library and puts every particle, dead, on the free
  // list once; emitters forget the particles they held. May be called
  // again at any time.
  void Init(GBitmapStore* store, const GWideString& particlesFolder);
  // Adds the particle sprites to the layer, unless one is attached already.
  void AttachToLayer(GSpriteLayer* layer);
  // Takes the particle sprites out of the attached layer.
  void DetachFromLayer(GSpriteLayer* layer);
  // 0 kills every emitter at once.
  void SetEnabled(int flag);
  int IsEnabled() override { return enabled; }

  // An emitter for effect n, idle and ready to be placed and started; null
  // when the system is disabled, has no layer, or the effect cannot be had.
  // A bitmap override above 0 replaces the effect's particle image for good.
  // A follow-up number of 0 or more starts that effect where each particle
  // dies (0 also accepts an idle emitter of any follow-up).
  GParticleEmitter* StartEffect(int number, int bitmapOverride, int followUp);
  // Once per frame.
  void Update();
  // Live particles; the system has finished playing when it is 0.
  int ActiveCount() const { return active.Count(); }
  int FreeCount() const { return free.Count(); }
  int EmitterCount() const { return emitters.Count(); }
  GParticleEmitter* EmitterAt(int i) const { return *emitters.At(i); }
  GParticle& ParticleAt(int i) { return particles[i]; }
  GParticleLibrary& Library() { return library; }

  GParticle* TakeParticle(GParticleEffect* effect) override;
  void ReleaseParticle(GParticle* particle) override;

 private:
  int enabled = 1;
  GSpriteLayer* layer = nullptr;
  GParticleLibrary library;
  GArray<GParticleEmitter*> emitters;  // owned
  GParticle particles[kParticleCount];
  GArray<GParticle*> active;
  GArray<GParticle*> free;
};
