/*
 * Checks the GRandom sequence, where its starting seed comes from and the range of bounded draws.
 * A new generator takes its seed from the environment variable if that is not empty, otherwise
 * from the tick count, so tests fix one or the other before they construct it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/math/GRandom.h"
#include "host/test/w32test.h"

namespace {

TEST(GRandom, SequenceFromAKnownSeed) {
  GRandom r;
  r.SetSeed(0);
  // A draw comes from the upper bits of the state, and 12345 has none above bit 15.
  EXPECT_EQ(r.Next(), 0);  // state 12345
  EXPECT_EQ(r.Next(), 21468);
  GRandom twin;
  twin.SetSeed(0);
  twin.Next();
  EXPECT_EQ(twin.Next(), 21468);
}

TEST(GRandom, SeedsFromTheTickCount) {
  w32test::UseVirtualClock(1000);
  GRandom a;
  GRandom b;
  b.SetSeed(1000);
  EXPECT_EQ(a.Next(), b.Next());
  w32test::UseRealClock();
}

// A benchmark fixes the seed through the environment; an empty value leaves
// the clock.
TEST(GRandom, SeedFromTheEnvironmentWinsOverTheClock) {
  w32test::UseVirtualClock(1000);
  const struct {
    const char* value;
    uint32_t seed;
  } cases[] = {{"4242", 4242}, {"0x10", 16}, {"", 1000}};
  for (const auto& c : cases) {
    setenv("QUORVEL_RANDOM_SEED", c.value, 1);
    GRandom a;
    GRandom b;
    b.SetSeed(c.seed);
    EXPECT_EQ(a.Next(), b.Next()) << c.value;
    EXPECT_EQ(StartingSeed(), c.seed) << c.value;
  }
  // The variable belongs to the whole process and would seed generators made in later tests.
  unsetenv("QUORVEL_RANDOM_SEED");
  EXPECT_EQ(StartingSeed(), 1000u);
  w32test::UseRealClock();
}

TEST(GRandom, BoundedDrawsStayInRange) {
  GRandom r;
  r.SetSeed(7);
  GRandom same;
  same.SetSeed(7);
  for (int i = 0; i < 2000; ++i) {
    // The twin stays in step only if NextBelow uses exactly one draw.
    int expected = same.Next() % 6;
    ASSERT_EQ(r.NextBelow(6), expected);
  }
  bool seen[11] = {};
  for (int i = 0; i < 2000; ++i) {
    int v = RandomInRange(r, -5, 5);
    ASSERT_TRUE(v >= -5 && v <= 5) << v;
    seen[v + 5] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  for (int i = 0; i < 100; ++i) {
    int wide = RandomInRange(r, 1, 100000);  // wider than 16 bits
    // One draw is at most 32767, so the range stops at 1 + 32767 however wide the request.
    ASSERT_TRUE(wide >= 1 && wide <= 32768) << wide;
  }
  // A reversed range gives its low bound, and a bound of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(RandomInRange(r, 3, 2), 3);
  EXPECT_EQ(RandomInRange(r, 4, 4), 4);
  EXPECT_EQ(r.NextBelow(0), 0);
}

}  // namespace
