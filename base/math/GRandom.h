#pragma once
// GRandom: the linear congruential random source, x = x * 1103515245 + 12345
// (mod 2^32), giving bits 16 to 30 of the new state. Two sources seeded alike
// deal the same values, which the duel relies on.

#include <cstdint>

class GRandom {
 public:
  // Seeded with StartingSeed().
  GRandom();
  GRandom& SetSeed(uint32_t value) {
    state_ = value;
    return *this;
  }
  // 0..32767.
  int Next();
  // Next() modulo n, both taken as unsigned 16-bit values; 0 when n is 0.
  int NextBelow(int n);

 private:
  uint32_t state_;
};

// The tick count, unless QUORVEL_RANDOM_SEED holds a number: then that
// number (decimal, or hex after 0x), so that a benchmark plays the same game
// on every run.
uint32_t StartingSeed();

// a + Next() mod (b - a + 1): a value from a to b (from a to a + 32767 when
// the range is wider); a when b is below a. One value is drawn in every case.
int RandomInRange(GRandom& source, int a, int b);

// The two program-wide sources, each seeded with StartingSeed() at its first
// use: one for the floating-bubble looks, one shared by the ball grid and the
// particle engine.
GRandom& LooksRandom();
GRandom& ParticleRandom();
