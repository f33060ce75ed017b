/*
 * Turns a list of points into a track and answers where on it an emitter stands at a given
 * progress. Build scales the keys, gives each segment its share of steps, sets the tangents and
 * then walks the curve through Evaluate to fill the samples; steps and tangents have to be in
 * place before that walk. Offset reads the samples afterwards, except with four keys, where it
 * works from the keys alone.
 */
#include "game/curves/GTcbSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Evaluations allowed while looking for the next sample; a bound that no
// real track comes near, kept so that no input can make sampling endless.
constexpr int kMaxEvaluations = 1 << 20;

// The clamp comes first because converting a double outside the int16 range is undefined.
int16_t Saturate(double value) { return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0)); }

float CatmullRom(float t, float p0, float p1, float p2, float p3) {
  const float s = 1.0f - t;
  return 0.5f * (-t * s * s * p0 + (2.0f - 5.0f * t * t + 3.0f * t * t * t) * p1 +
                 t * (1.0f + 4.0f * t - 3.0f * t * t) * p2 - t * t * s * p3) +
         0.5f;
}

}  // namespace

void GTcbSpline::Clear() {
  keys.Clear();
  tangentIn.Clear();
  tangentOut.Clear();
  steps.Clear();
  samples.Clear();
  keyCount = 0;
}

void GTcbSpline::Build(const GArray<GVector2f>& points, int quantity, float scaleX, float scaleY) {
  Clear();
  GArray<GVector2f> kept;
  for (int i = 0; i < points.Count(); ++i) {
    if (i == 0 || *points.At(i) != *points.At(i - 1)) kept.Append(*points.At(i));
  }
  tension = 0.01f;
  continuity = 0.5f;
  bias = 0.1f;
  if (kept.Count() == 0) return;
  const GVector2f first = *kept.At(0);
  for (int i = 0; i < kept.Count(); ++i) {
    GVector2f& p = *kept.At(i);
    p.Set((p.x - first.x) * scaleX + first.x, (p.y - first.y) * scaleY + first.y);
  }
  float total = 0.0f;
  for (int i = 0; i + 1 < kept.Count(); ++i) total += (*kept.At(i + 1) - *kept.At(i)).Length();
  // Written so that a NaN length also stops here, before any key is stored.
  if (!(total > 0.0f)) return;

  const int q = std::min(quantity, kMaxQuantity);
  for (int i = 0; i < kept.Count(); ++i) {
    int n = 0;
    if (i > 0) {
      // A segment's share of the steps follows its length: lengths 30 and 10 with q = 8 give 6 and
      // 2. At least 1 is kept, as Sample divides by it.
      n = static_cast<int>((*kept.At(i) - *kept.At(i - 1)).Length() * std::max(q, 0) / total);
      n = std::max(n, 1);
    }
    keys.Append(*kept.At(i));
    tangentIn.Append(GVector2f());
    tangentOut.Append(GVector2f());
    steps.Append(n);
  }
  keyCount = keys.Count();
  if (q <= 0) return;
  SetEndTangents();
  Sample(total / q);
}

void GTcbSpline::SetEndTangents() {
  // Interior keys keep zero tangents: the track runs straight from key to
  // key, which the even sampling then follows.
  if (keyCount < 3) return;
  const GVector2f head = *keys.At(1) - *keys.At(0);
  const GVector2f tail = *keys.At(keyCount - 1) - *keys.At(keyCount - 2);
  *tangentIn.At(0) = *tangentOut.At(0) = head;
  *tangentIn.At(keyCount - 1) = *tangentOut.At(keyCount - 1) = tail;
}

void GTcbSpline::Sample(float spacing) {
  samples.Append(*keys.At(0));
  int budget = kMaxEvaluations;
  for (int n = 0; n + 1 < keyCount; ++n) {
    // Four evaluations per planned step, so the distance is tested more finely than the samples
    // are spaced.
    const float du = 1.0f / (4.0f * *steps.At(n + 1));
    float u = 0.0f;
    while (u <= 1.0f) {
      const GVector2f s0 = *samples.At(samples.Count() - 1);
      GVector2f s;
      do {
        if (--budget < 0) return;
        s = Evaluate(n, u);
        // u is not tested in this loop, so a segment's last sample may lie past its end key; the
        // next segment measures on from there.
        u += du;
      } while (!((s - s0).Length() > spacing));
      samples.Append(s);
    }
  }
}

GVector2f GTcbSpline::Evaluate(int a, float u) const {
  if (keyCount == 0) return GVector2f();
  if (a >= keyCount) a %= keyCount;
  const int b = (a + 1) % keyCount;
  const float u2 = u * u;
  const float u3 = u2 * u;
  const float h1 = 2 * u3 - 3 * u2 + 1;
  const float h2 = -2 * u3 + 3 * u2;
  const float h3 = u3 - 2 * u2 + u;
  const float h4 = u3 - u2;
  return h1 * *keys.At(a) + h2 * *keys.At(b) + h3 * *tangentOut.At(a) + h4 * *tangentIn.At(b);
}

void GTcbSpline::Offset(float t, int16_t& x, int16_t& y) const {
  // The clamp in Saturate would let a NaN through to the integer conversion.
  if (std::isnan(t)) return;
  if (keyCount == 4) {
    const GVector2f& p0 = *keys.At(0);
    const GVector2f& p1 = *keys.At(1);
    const GVector2f& p2 = *keys.At(2);
    const GVector2f& p3 = *keys.At(3);
    x = Saturate(x + std::trunc(CatmullRom(t, p0.x, p1.x, p2.x, p3.x)));
    y = Saturate(y + std::trunc(CatmullRom(t, p0.y, p1.y, p2.y, p3.y)));
    return;
  }
  if (!(t >= 0.0f && t <= 1.0f) || samples.Count() == 0) return;
  // Rounds down to a sample: with 11 samples, t = 0.57 gives index 5 and t = 1 the last one.
  const GVector2f& s = *samples.At(static_cast<int>((samples.Count() - 1) * t));
  x = Saturate(std::trunc(x + s.x));
  y = Saturate(std::trunc(y + s.y));
}
