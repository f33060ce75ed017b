/*
 * Picks the bitmap index a clip shows.
 */
#include "game/particles/GParticleEffect.h"

#include "base/math/GRandom.h"

int GParticleClip::Frame(int32_t a, int32_t b) const {
  int64_t index;
  if (randomRange == 0 && b != 0 && a < b) {
    // Four frames from index 100 give 100 + 10 * 4 / 20 = 102 at age 10 of 20.
    index = bitmapIndex + int64_t{a} * frameCount / b;
  } else {
    index = int64_t{bitmapIndex} + randomOffset + offset;
  }
  return index < 0 || index > INT16_MAX ? -1 : static_cast<int>(index);
}

void GParticleClip::DrawRandomOffset() { randomOffset = RandomInRange(ParticleRandom(), 0, randomRange); }
