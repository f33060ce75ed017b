// Colour ramps for the colour-table draw modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "graphics/surface/ColourRamp.h"

namespace {

constexpr uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }
constexpr uint32_t kUntouched = 0xDEADBEEF;

struct Entry {
  int index;
  uint32_t colour;
};

struct RampCase {
  const char* what;
  void (*build)(uint32_t, uint32_t*);
  uint32_t colour;
  std::vector<Entry> entries;
};

TEST(ColourRamp, EntriesFollowTheFixedPointSteps) {
  const RampCase cases[] = {
      {"red",
       BuildColourRamp,
       Rgb(255, 0, 0),
       {{0, Rgb(0, 0, 0)},
        {1, Rgb(3, 0, 0)},
        {84, Rgb(252, 0, 0)},
        {85, Rgb(255, 0, 0)},
        {86, Rgb(255, 2, 2)},
        {254, Rgb(255, 254, 254)}}},
      {"black", BuildColourRamp, 0, {{0, 0}, {1, 0}, {2, Rgb(1, 1, 1)}, {254, Rgb(254, 254, 254)}}},
      {"white",
       BuildColourRamp,
       0xFFFFFF,
       {{0, 0}, {1, Rgb(1, 1, 1)}, {128, Rgb(128, 128, 128)}, {254, Rgb(254, 254, 254)}}},
      // Components adding up to 764 or more: no light half either.
      {"near white", BuildColourRamp, Rgb(255, 255, 254), {{85, Rgb(85, 85, 84)}, {254, Rgb(254, 254, 252)}}},
      {"white ramp of black",
       BuildWhiteRamp,
       0,
       {{0, 0}, {127, Rgb(127, 127, 127)}, {254, Rgb(254, 254, 254)}}},
      {"white ramp of a colour",
       BuildWhiteRamp,
       Rgb(128, 64, 32),
       {{0, Rgb(128, 64, 32)}, {254, Rgb(254, 254, 253)}}},
      // The unused top byte of the colour is ignored.
      {"white ramp, top byte set",
       BuildWhiteRamp,
       0xFF000000 | Rgb(128, 64, 32),
       {{0, Rgb(128, 64, 32)}, {254, Rgb(254, 254, 253)}}},
  };
  for (const RampCase& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t table[256];
    std::fill(table, table + 256, kUntouched);
    c.build(c.colour, table);
    for (const Entry& e : c.entries) EXPECT_EQ(table[e.index], e.colour) << "entry " << e.index;
    EXPECT_EQ(table[255], kUntouched);
  }
}

// A grey of brightness 128 sits at entry 128, and every entry is the grey of
// its index.
TEST(ColourRamp, GreyRampIsTheIdentity) {
  uint32_t table[256];
  BuildColourRamp(Rgb(128, 128, 128), table);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(table[i], Rgb(i, i, i)) << i;
}

// No component of a ramp ever falls, across the two halves too.
TEST(ColourRamp, EveryRampRises) {
  for (uint32_t colour = 0; colour < 0x1000000; colour += 0x0F1D2B) {
    for (auto build : {BuildColourRamp, BuildWhiteRamp}) {
      uint32_t table[256];
      build(colour, table);
      for (int i = 1; i < 255; ++i) {
        for (int shift : {0, 8, 16}) {
          ASSERT_LE((table[i - 1] >> shift) & 0xFF, (table[i] >> shift) & 0xFF)
              << std::hex << colour << " " << i;
        }
      }
    }
  }
}

}  // namespace
