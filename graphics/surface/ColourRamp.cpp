#include "graphics/surface/ColourRamp.h"

#include <algorithm>

#include "base/math/GFixed.h"

namespace {

// Three accumulators, red, green and blue, in 24.8 fixed point, each growing
// by its own step after every entry.
struct Ramp {
  GFixed value[3];
  GFixed step[3];

  // Entries first..last, each component rounded and cut to 255.
  void Fill(uint32_t* table, int first, int last) {
    for (int i = first; i <= last; ++i) {
      uint32_t entry = 0;
      for (int k = 0; k < 3; ++k) {
        entry = (entry << 8) | static_cast<uint32_t>(std::min(GFixed::Round(value[k]), 255));
        value[k] += step[k];
      }
      table[i] = entry;
    }
  }
};

void Components(uint32_t colour, int (&c)[3]) {
  c[0] = (colour >> 16) & 0xFF;
  c[1] = (colour >> 8) & 0xFF;
  c[2] = colour & 0xFF;
}

// From the components up to 255 in `steps` steps.
Ramp TowardsWhite(const int (&c)[3], int steps) {
  Ramp ramp;
  for (int k = 0; k < 3; ++k) {
    ramp.value[k] = GFixed::FromInt(c[k]);
    ramp.step[k] = GFixed::Div(GFixed::FromInt(255 - c[k]), GFixed::FromInt(steps));
  }
  return ramp;
}

}  // namespace

void BuildColourRamp(uint32_t colour, uint32_t table[256]) {
  int c[3];
  Components(colour, c);
  const int n = std::max((c[0] + c[1] + c[2] + 1) / 3, 1);
  Ramp dark;
  for (int k = 0; k < 3; ++k) {
    dark.value[k] = GFixed::FromInt(0);
    dark.step[k] = GFixed::Div(GFixed::FromInt(c[k]), GFixed::FromInt(n));
  }
  dark.Fill(table, 0, n - 1);
  if (n < 255) TowardsWhite(c, 255 - n).Fill(table, n, 254);
}

void BuildWhiteRamp(uint32_t colour, uint32_t table[256]) {
  int c[3];
  Components(colour, c);
  TowardsWhite(c, 255).Fill(table, 0, 254);
}
