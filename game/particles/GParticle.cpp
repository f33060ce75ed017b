/*
 * Carries one particle from birth to death. Begin gives the sprite its starting look and place,
 * then each Step ages it by one tick and recomputes the look and position from age and life. Hide
 * marks the end, after which Step does nothing but return false.
 */
#include "game/particles/GParticle.h"

#include <algorithm>

#include "game/particles/GParticleEffect.h"

namespace {

// The scale of a particle without a scale curve shrinks with age.
constexpr int kDefaultScaleStart = 150;
constexpr int kDefaultScaleFall = 3;
constexpr int kSmallestScale = 40;

}  // namespace

void GParticle::Begin(GParticleEffect* newEffect) {
  effect = newEffect;
  if (effect->clip) {
    sprite.frame = GFixed::FromInt(effect->clip->Frame(0, 1));
    // This draw comes after the frame was taken, so it decides the image of the next particle
    // sharing the clip.
    effect->clip->DrawRandomOffset();
  }
  sprite.colourTable = effect->palette ? effect->palette->Table(0, 1) : nullptr;
  sprite.drawMode = static_cast<uint8_t>(effect->clip ? effect->clip->drawMode : dmPlaneAlpha);
  // Step takes alpha 0 for death, so a newborn needs another value to survive its first tick.
  sprite.alpha = 1;
  Move();
  sprite.Update();
}

bool GParticle::Step() {
  if (state == kDead) return false;
  if (age >= life || sprite.alpha == 0) {
    age = life;
    Hide();
    return false;
  }
  ++age;
  if (effect != nullptr) {
    if (effect->alphaCurve) sprite.alpha = static_cast<uint8_t>(effect->alphaCurve->Value(age, life));
    sprite.colourTable = effect->palette ? effect->palette->Table(age, life) : nullptr;
    int s = effect->scaleCurve ? static_cast<uint8_t>(effect->scaleCurve->Value(age, life))
                               : kDefaultScaleStart - kDefaultScaleFall * std::min(age, 1000);
    // Without a curve, age 10 gives 150 - 30 = 120, a scale of about 0.47; from age 37 on the
    // floor of 40 holds.
    s = std::max(s, kSmallestScale);
    sprite.scale = s / 256.0f;
  }
  sprite.angle += static_cast<float>(spin);
  sprite.Update();
  sprite.visible = sprite.alpha != 0;
  Move();
  return true;
}

void GParticle::Move() {
  int px = 0;
  int py = 0;
  if (effect != nullptr && life > 0) {
    const float t = static_cast<float>(age) / static_cast<float>(life);
    const GMovement* movements[] = {effect->mainMovement.get(), effect->firstMovement.get(),
                                    effect->secondMovement.get()};
    // The movements share px and py, so the additional ones work on what the main one left.
    for (const GMovement* movement : movements) {
      if (movement != nullptr) movement->Move(path, px, py, t);
    }
  }
  x = static_cast<int16_t>(std::clamp(px, INT16_MIN, INT16_MAX));
  y = static_cast<int16_t>(std::clamp(py, INT16_MIN, INT16_MAX));
  sprite.SetPosition(GFixed::FromInt(x), GFixed::FromInt(y));
}

void GParticle::Hide() {
  state = kDead;
  sprite.alpha = 0;
  sprite.visible = 0;
  sprite.drawnFrame = GFixed::FromInt(-1);
}
