#pragma once
// GTcbSpline: the track an emitter travels, a curve of cubic Hermite
// segments through key points, resampled into points spaced evenly along it
// so that the emitter moves at an even speed. A track of exactly four keys
// is one Catmull-Rom segment from the second key to the third instead.
// Points are offsets in pixels from the emitter's base position.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/math/GVector2f.h"

class GTcbSpline {
 public:
  // The most samples asked of one track; larger point quantities are taken
  // as this.
  static constexpr int kMaxQuantity = 4096;

  // Replaces the spline by one through `points` (consecutive duplicates
  // dropped), scaled about the first point, sampled into about `quantity`
  // even steps. Points that all coincide give no keys; a quantity of 0 or
  // less gives keys but no samples.
  void Build(const GArray<GVector2f>& points, int quantity, float scaleX, float scaleY);
  int GetKeyCount() const { return keyCount; }
  int GetSampleCount() const { return samples.Count(); }
  const GVector2f& GetSample(int i) const { return *samples.At(i); }

  // Adds the offset at progress t (0 start, 1 end) to (x, y). Outside 0..1,
  // or without samples, nothing is added (except on a four-key track).
  void Offset(float t, int16_t& x, int16_t& y) const;

  // Segment a (taken modulo the key count) at u; u past 1 runs on along the
  // segment's cubic.
  GVector2f Evaluate(int a, float u) const;

  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;

 private:
  void Clear();
  void SetEndTangents();
  void Sample(float spacing);

  GArray<GVector2f> keys;
  GArray<GVector2f> tangentIn;
  GArray<GVector2f> tangentOut;
  GArray<int> steps;  // of the segment that ends at each key; 0 for the first
  GArray<GVector2f> samples;
  int keyCount = 0;
};
