/*
 * Drives one effect through a delay, a run of bursts and the dying out of its particles. Bind must
 * come before Start, which does nothing without an effect. In each tick Update ages the particles,
 * the lifetime and the track, and Emit then decides on a burst, so it should be called only when
 * Update returned true. The particles are borrowed from the host and go back through
 * ReleaseParticle.
 */
#include "game/particles/GParticleEmitter.h"

#include "game/particles/GParticle.h"
#include "game/particles/GParticleEffect.h"
#include "game/particles/GParticleSystem.h"

namespace {

// Passes of aging that Kill gives the particles before handing them back.
constexpr int kKillPasses = 255;

}  // namespace

void GParticleEmitter::Bind(GParticleEffect* newEffect, int newFollowUp) {
  if (effect != nullptr) return;
  effect = newEffect;
  followUp = newFollowUp;
  if (effect != nullptr && effect->trackPoints.Count() > 1) {
    track.Build(effect->trackPoints, effect->trackPointQuantity, 1.0f, 1.0f);
  }
}

void GParticleEmitter::Start(int delayTicks, int lifetimeTicks) {
  if (effect == nullptr) return;
  // A step of 0 stands for no track: AdvanceTrack then leaves the emission to the lifetime alone.
  jet.trackStep = 0.0f;
  if (track.GetKeyCount() > 1) {
    // A track of no points is over at the first update.
    const int quantity = effect->trackPointQuantity;
    jet.trackStep = quantity > 0 ? 1.0f / static_cast<float>(quantity) : 1.0f;
  }
  jet.trackProgress = 0.0f;
  lifetime = lifetimeTicks > 0 ? lifetimeTicks : 1;
  remaining = lifetime;
  countdown = 0;
  emitting = true;
  delay = delayTicks;
}

void GParticleEmitter::SetPosition(int16_t x, int16_t y) {
  baseX = currentX = trackX = x;
  baseY = currentY = trackY = y;
}

void GParticleEmitter::SeedJets(int seed) {
  if (effect == nullptr) return;
  if (effect->beginShape) effect->beginShape->SetSeed(seed);
  if (effect->endShape) effect->endShape->SetSeed(seed);
}

int GParticleEmitter::GetJetSeed() const {
  return effect != nullptr && effect->beginShape ? effect->beginShape->GetSeed() : 0;
}

void GParticleEmitter::Kill() {
  if (host == nullptr) return;
  averageAge = 0.0f;
  emitting = false;
  for (int pass = 0; pass < kKillPasses; ++pass) {
    // Step on a dead particle returns at once, so the surplus passes change nothing for those that
    // died early.
    for (int i = 0; i < particles.Count(); ++i) (*particles.At(i))->Step();
  }
  for (int i = 0; i < particles.Count(); ++i) host->ReleaseParticle(*particles.At(i));
  particles.Clear();
}

void GParticleEmitter::Forget() {
  particles.Clear();
  emitting = false;
}

bool GParticleEmitter::Update() {
  if (effect == nullptr) return false;
  if (delay > 0 && particles.Count() == 0) {
    --delay;
    return false;
  }
  if (StepParticles()) ReleaseDead();
  // The check comes before the decrement, so a lifetime of 3 still allows bursts after three
  // updates and the fourth ends them.
  if (remaining == 0) {
    emitting = false;
  } else {
    --remaining;
  }
  AdvanceTrack();
  return true;
}

bool GParticleEmitter::StepParticles() {
  float sum = 0.0f;
  for (int i = 0; i < particles.Count(); ++i) {
    const GParticle* p = *particles.At(i);
    // A life of 0 would divide by zero, so such a particle counts as a tenth of the way through.
    sum += p->life == 0 ? 0.1f : static_cast<float>(p->age) / static_cast<float>(p->life);
  }
  averageAge = particles.Count() > 0 ? sum / particles.Count() : 0.0f;
  int dead = 0;
  for (int i = particles.Count() - 1; i >= 0; --i) {
    if (!(*particles.At(i))->Step()) ++dead;
  }
  return dead > 0;
}

void GParticleEmitter::ReleaseDead() {
  int i = 0;
  while (i < particles.Count()) {
    GParticle* p = *particles.At(i);
    // A particle whose alpha has just reached 0 is still alive by its state, but goes back now as
    // well.
    if (p->state != GParticle::kDead && p->sprite.alpha != 0) {
      ++i;
      continue;
    }
    // The last entry fills the gap and i stays where it is, so the entry moved in is examined too.
    host->ReleaseParticle(p);
    *particles.At(i) = *particles.At(particles.Count() - 1);
    particles.RemoveRange(particles.Count() - 1, 1);
  }
}

void GParticleEmitter::AdvanceTrack() {
  if (jet.trackStep == 0.0f) return;
  if (jet.trackProgress + jet.trackStep < 1.0f) {
    jet.trackProgress += jet.trackStep;
  } else {
    jet.trackProgress = 1.0f;
    emitting = false;
  }
}

void GParticleEmitter::Emit() {
  if (!emitting || effect == nullptr) return;
  if (!host->IsEnabled()) return;
  if (countdown != 0) {
    // A negative tick rate never comes back to 0: one burst only.
    if (countdown > 0) --countdown;
    return;
  }
  // With a ticPass of 5 the next five calls count down to 0 and the sixth bursts.
  countdown = effect->ticPass;
  currentX = baseX;
  currentY = baseY;
  if (track.GetKeyCount() > 1 || effect->trackPoints.Count() > 1) {
    track.Offset(jet.trackProgress, currentX, currentY);
    trackX = currentX;
    trackY = currentY;
  }
  Burst(effect->onesJetNum > 0 ? effect->onesJetNum : 1);
}

void GParticleEmitter::Burst(int n) {
  jet.x = currentX;
  jet.y = currentY;
  jet.count = n;
  // The index runs from n - 1 down to 0, giving the shapes and the age curve a different value for
  // each particle of the burst.
  jet.index = n - 1;
  // A missing jet shape leaves the point the previous particle had.
  int beginX = 0, beginY = 0, endX = 0, endY = 0;
  for (int k = 0; k < n; ++k) {
    GParticle* p = host->TakeParticle(effect);
    if (p == nullptr) return;
    p->followUp = followUp;
    particles.Append(p);
    if (effect->beginShape) effect->beginShape->Position(beginX, beginY, jet);
    if (effect->endShape) effect->endShape->Position(endX, endY, jet);
    p->path.beginX = beginX;
    p->path.beginY = beginY;
    p->path.endX = endX;
    p->path.endY = endY;
    // This points into the emitter, which must therefore outlive its particles' use of the path.
    // Later bursts change the jet, while the origin below is copied for each particle.
    p->path.jet = &jet;
    p->path.originX = jet.x;
    p->path.originY = jet.y;
    if (effect->ageCurve) {
      p->life = effect->ageCurve->Value(jet.index, jet.count);
      p->age = 0;
    }
    // Begin computes the first position, so the path, life and age have to be filled in before it.
    p->Begin(effect);
    --jet.index;
  }
}
