#include "base/math/MathRoutines.h"

#include <cmath>

#include "base/math/GVector2f.h"
#include "base/math/SineTables.h"

namespace {
int Degrees(int angle) {
  int d = angle % 360;
  return d < 0 ? d + 360 : d;
}
}  // namespace

float SinDeg(int angle) { return FloatSineTable[Degrees(angle)]; }

float CosDeg(int angle) { return FloatSineTable[Degrees(Degrees(angle) + 90)]; }

int32_t Sin16(int angle) { return SineTable[Degrees(angle)]; }

int32_t Cos16(int angle) { return SineTable[Degrees(Degrees(angle) + 90)]; }

float SqrtF(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

uint32_t ISqrt(uint32_t a) {
  if (a == 0) return 0;
  // Normalise a into the top bits, counting the shifts, so that the first
  // guess a >> 15 is close; then three Newton steps, the last one unshifting.
  struct Step {
    uint32_t below;
    int shift;
    uint32_t count;
  };
  constexpr Step kSteps[] = {{1u << 15, 16, 8}, {1u << 23, 8, 4}, {1u << 27, 4, 2}, {1u << 29, 2, 1}};
  uint32_t count = 1;
  for (const Step& step : kSteps) {
    if (a < step.below) {
      a <<= step.shift;
      count += step.count;
    }
  }
  uint32_t g = a >> 15;
  g = (g + a / g) >> 1;
  g = (g + a / g) >> 1;
  return (g + a / g) >> count;
}

float GVector2f::Length() const { return SqrtF(x * x + y * y); }
