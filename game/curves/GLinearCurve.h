#pragma once
// GLinearCurve: a piecewise-linear curve over a 0..255 axis with four
// breakpoints, 0, X1, X2, 255, and a value at each. One class serves the
// alpha, scale and life curves of a particle effect.

#include <cstdint>

class GLinearCurve {
 public:
  // The two middle breakpoints and the four values. Always 1.
  int Tune(int32_t x1, int32_t x2, int32_t v0, int32_t v1, int32_t v2, int32_t v3);

  // The curve at a / b of its axis: 0 when a is above b (or b is not
  // positive). A segment of zero width gives its end value.
  int32_t Value(int32_t a, int32_t b) const;

  int32_t breakpoint[4] = {0, 64, 192, 255};
  int32_t value[4] = {0, 255, 255, 0};
};
