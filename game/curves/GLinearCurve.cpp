#include "game/curves/GLinearCurve.h"

#include <algorithm>

namespace {

bool FitsInt32(int64_t x) { return x >= INT32_MIN && x <= INT32_MAX; }

}  // namespace

int GLinearCurve::Tune(int32_t x1, int32_t x2, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
  breakpoint[1] = x1;
  breakpoint[2] = x2;
  value[0] = v0;
  value[1] = v1;
  value[2] = v2;
  value[3] = v3;
  return 1;
}

int32_t GLinearCurve::Value(int32_t a, int32_t b) const {
  if (a > b || b <= 0) return 0;
  // Breakpoints and values come from scripts unchecked, so the arithmetic is
  // wide enough for any of them. The segment chosen always holds t, so the
  // result lies between two of the values.
  const int64_t t = int64_t{std::max(a, 0)} * 255 / b;
  int lo = 0;
  while (lo < 2 && t - breakpoint[lo] > int64_t{breakpoint[lo + 1]} - breakpoint[lo]) ++lo;
  const int64_t width = int64_t{breakpoint[lo + 1]} - breakpoint[lo];
  if (width == 0) return value[lo + 1];
  const int64_t rise = int64_t{value[lo + 1]} - value[lo];
  const int64_t along = t - breakpoint[lo];
  // Scripts' values are small: their product fits 64 bits, whose division
  // costs a fraction of the 128-bit one and rounds alike.
  if (FitsInt32(rise) && FitsInt32(along)) return static_cast<int32_t>(value[lo] + rise * along / width);
  return static_cast<int32_t>(value[lo] + __int128{rise} * along / width);
}
