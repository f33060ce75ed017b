/*
 * Advances one 32-bit state per draw and maps the 15 bits it yields onto a range by modulo.
 */
#include "base/math/GRandom.h"

#include <cstdlib>

#include "base/math/Ticks.h"

uint32_t StartingSeed() {
  const char* fixed = std::getenv("QUORVEL_RANDOM_SEED");
  if (fixed != nullptr && *fixed != 0) return static_cast<uint32_t>(std::strtoul(fixed, nullptr, 0));
  return GetTicks();
}

GRandom::GRandom() : state_(StartingSeed()) {}

int GRandom::Next() {
  state_ = state_ * 1103515245u + 12345u;
  return static_cast<int>((state_ >> 16) & 0x7FFF);
}

int GRandom::NextBelow(int n) {
  uint16_t range = static_cast<uint16_t>(n);
  return range == 0 ? 0 : static_cast<uint16_t>(Next()) % range;
}

int RandomInRange(GRandom& source, int a, int b) {
  // Drawn before the range test, so an inverted range uses up a value too and sources seeded alike
  // stay in step.
  int r = source.Next();
  if (b < a) return a;
  // The 64-bit width keeps b - a + 1 from overflowing.
  return static_cast<int>(a + r % (int64_t{b} - a + 1));
}

GRandom& LooksRandom() {
  static GRandom source;
  return source;
}

GRandom& ParticleRandom() {
  static GRandom source;
  return source;
}
