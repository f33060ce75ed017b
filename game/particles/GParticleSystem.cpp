/*
 * Shares a fixed pool of particles among emitters. StartEffect hands out an emitter, reusing an
 * idle one of the same effect where it can; Update steps the busy ones, which draw on the pool
 * through TakeParticle and give back through ReleaseParticle. A particle moves between the free
 * and the active list, and until Init has filled the free list TakeParticle gives null. A released
 * particle may start a follow-up through StartEffect, which needs an attached layer and an enabled
 * system.
 */
#include "game/particles/GParticleSystem.h"

#include <iterator>
#include <vector>

#include "game/particles/GParticleEffect.h"
#include "game/particles/GParticleEmitter.h"
#include "graphics/sprite/GSpriteLayer.h"

namespace {

// A follow-up effect plays briefly where its particle died.
constexpr int kFollowUpDelay = 1;
constexpr int kFollowUpLifetime = 10;

}  // namespace

GParticleSystem::GParticleSystem() {
  // Either list can come to hold all the particles, so both get room for the whole pool up front.
  active.SetCapacity(kParticleCount);
  free.SetCapacity(kParticleCount);
}

GParticleSystem::~GParticleSystem() {
  DetachFromLayer(layer);
  for (int i = 0; i < emitters.Count(); ++i) delete *emitters.At(i);
}

void GParticleSystem::Init(GBitmapStore* bitmapStore, const GWideString& particlesFolder) {
  library.Bind(bitmapStore, particlesFolder);
  // The emitters let go first, since every particle is about to return to the free list and could
  // be handed to another emitter.
  for (int i = 0; i < emitters.Count(); ++i) (*emitters.At(i))->Forget();
  active.Clear();
  free.Clear();
  for (GParticle& p : particles) {
    p.Hide();
    p.sprite.SetBitmapStore(bitmapStore);
    free.Append(&p);
  }
}

void GParticleSystem::AttachToLayer(GSpriteLayer* target) {
  if (target == nullptr || layer != nullptr) return;
  layer = target;
  for (GParticle& p : particles) layer->AddSprite(&p.sprite);
}

void GParticleSystem::DetachFromLayer(GSpriteLayer* target) {
  if (target == nullptr || target != layer) return;
  std::vector<GSprite*> gone;
  gone.reserve(std::size(particles));
  for (GParticle& p : particles) {
    p.sprite.drawnFrame = GFixed::FromInt(-1);
    gone.push_back(&p.sprite);
  }
  layer->RemoveSprites(std::move(gone));
  layer = nullptr;
}

void GParticleSystem::SetEnabled(int flag) {
  // The flag changes before the kills, so a particle released during them starts no follow-up:
  // StartEffect already gives null.
  enabled = flag;
  if (flag != 0) return;
  for (int i = 0; i < emitters.Count(); ++i) (*emitters.At(i))->Kill();
}

GParticleEmitter* GParticleSystem::StartEffect(int number, int bitmapOverride, int followUp) {
  if (enabled == 0 || layer == nullptr) return nullptr;
  GParticleEffect* effect = library.GetEffect(number);
  if (effect == nullptr) return nullptr;
  if (bitmapOverride > 0 && effect->clip) effect->clip->bitmapIndex = bitmapOverride;
  for (int i = 0; i < emitters.Count(); ++i) {
    GParticleEmitter* e = *emitters.At(i);
    // A follow-up of -1 matches just an emitter that also has -1, so a request without a follow-up
    // is not given an emitter bound to one.
    if (e->IsIdle() && e->effect == effect && (followUp == 0 || e->followUp == followUp)) {
      e->averageAge = 0.0f;
      return e;
    }
  }
  GParticleEmitter* e = new GParticleEmitter(this);
  e->Bind(effect, followUp);
  emitters.Append(e);
  return e;
}

void GParticleSystem::Update() {
  // Emitters that dying particles start join the walk when they stand
  // further down the list.
  for (int i = 0; i < emitters.Count(); ++i) {
    GParticleEmitter* e = *emitters.At(i);
    if (e->IsIdle()) continue;
    if (e->Update()) e->Emit();
  }
}

GParticle* GParticleSystem::TakeParticle(GParticleEffect* effect) {
  if (free.Count() == 0 || effect == nullptr) return nullptr;
  GParticle* p = *free.At(free.Count() - 1);
  free.RemoveRange(free.Count() - 1, 1);
  active.Append(p);
  p->followUp = -1;
  p->state = GParticle::kAlive;
  p->age = 0;
  p->sprite.visible = 1;
  if (effect->letRndRotation != 0) {
    p->sprite.angle = static_cast<float>(RandomInRange(ParticleRandom(), 0, 360));
    p->spin = RandomInRange(ParticleRandom(), 0, 16) - 8;
  } else {
    p->sprite.angle = 1.0f;
    p->spin = 0;
  }
  p->sprite.alpha = 0;
  p->x = p->y = 0;
  p->sprite.SetPosition(GFixed::FromInt(0), GFixed::FromInt(0));
  p->path = GParticlePath();
  p->effect = nullptr;
  p->sprite.additive = effect->blendMode;
  p->sprite.cacheEnabled = effect->blendMode == 0 ? 1 : 0;
  return p;
}

void GParticleSystem::ReleaseParticle(GParticle* particle) {
  // A particle that is not active is ignored, so releasing one twice cannot put it on the free
  // list twice.
  const int index = active.Find(particle);
  if (index < 0) return;
  if (particle->followUp >= 0) {
    GParticleEmitter* e = StartEffect(particle->followUp, -1, -1);
    if (e != nullptr) {
      e->SetPosition(particle->x, particle->y);
      e->Start(kFollowUpDelay, kFollowUpLifetime);
    }
    particle->followUp = -1;
  }
  particle->spin = 0;
  particle->age = particle->life;
  particle->Hide();
  free.Append(particle);
  *active.At(index) = *active.At(active.Count() - 1);
  // The last entry has filled the gap, so nothing shifts but the order is lost: releasing A from
  // A, B, C leaves C, B.
  active.RemoveRange(active.Count() - 1, 1);
}
