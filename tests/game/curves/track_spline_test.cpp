// The emitter track: built through its key points, sampled evenly, and read
// at a progress from 0 to 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <initializer_list>
#include <utility>

#include "game/curves/GTcbSpline.h"

namespace {

GArray<GVector2f> Points(std::initializer_list<std::pair<float, float>> list) {
  GArray<GVector2f> points;
  for (const auto& p : list) points.Append(GVector2f(p.first, p.second));
  return points;
}

std::pair<int, int> OffsetAt(const GTcbSpline& spline, float t, int16_t x = 0, int16_t y = 0) {
  spline.Offset(t, x, y);
  return {x, y};
}

float Distance(const GVector2f& a, const GVector2f& b) { return (b - a).Length(); }

TEST(TcbSpline, DuplicatesDroppedIntoAStraightEvenTrack) {
  GTcbSpline spline;
  spline.Build(Points({{0, 0}, {0, 0}, {60, 0}}), 50, 1, 1);
  ASSERT_EQ(spline.GetKeyCount(), 2);
  ASSERT_GT(spline.GetSampleCount(), 40);
  EXPECT_EQ(spline.GetSample(0), GVector2f(0, 0));
  for (int i = 1; i < spline.GetSampleCount(); ++i) {
    const GVector2f& s = spline.GetSample(i);
    EXPECT_EQ(s.y, 0.0f);
    // Samples are more than 60 / 50 apart, and at most one evaluation step
    // further: a quarter of that times the segment's top speed of 1.5.
    EXPECT_GT(Distance(spline.GetSample(i - 1), s), 1.2f) << i;
    EXPECT_LT(Distance(spline.GetSample(i - 1), s), 1.2f * (1 + 1.5f / 4)) << i;
  }
  EXPECT_EQ(OffsetAt(spline, 0.0f, 5, 7), std::make_pair(5, 7));
  EXPECT_NEAR(OffsetAt(spline, 1.0f).first, 60, 2);
  EXPECT_NEAR(OffsetAt(spline, 0.5f).first, 30, 2);
}

TEST(TcbSpline, PassesThroughEveryKeyWithEvenlySpacedSamples) {
  const GArray<GVector2f> keys = Points({{0, 0}, {100, 0}, {100, 80}, {20, 120}, {-40, 40}});
  GTcbSpline spline;
  spline.Build(keys, 100, 1, 1);
  ASSERT_EQ(spline.GetKeyCount(), 5);
  // Each segment runs from its key to the next.
  for (int k = 0; k + 1 < keys.Count(); ++k) {
    EXPECT_EQ(spline.Evaluate(k, 0.0f), *keys.At(k)) << k;
    EXPECT_LT(Distance(spline.Evaluate(k, 1.0f), *keys.At(k + 1)), 1e-3f) << k;
  }
  // The samples keep one spacing (up to twice that where a segment meets the
  // next), and every key lies within it of one.
  float length = 0;
  for (int k = 0; k + 1 < keys.Count(); ++k) length += Distance(*keys.At(k), *keys.At(k + 1));
  const float spacing = length / 100;
  for (int i = 1; i < spline.GetSampleCount(); ++i) {
    const float d = Distance(spline.GetSample(i - 1), spline.GetSample(i));
    EXPECT_GT(d, spacing) << i;
    EXPECT_LT(d, 2 * spacing) << i;
  }
  for (int k = 0; k < keys.Count(); ++k) {
    float nearest = FLT_MAX;
    for (int i = 0; i < spline.GetSampleCount(); ++i) {
      nearest = std::min(nearest, Distance(*keys.At(k), spline.GetSample(i)));
    }
    EXPECT_LE(nearest, spacing) << "key " << k;
  }
}

TEST(TcbSpline, OffsetIsTheSampleAtTheProgress) {
  GTcbSpline spline;
  spline.Build(Points({{0, 0}, {40, 0}, {40, 40}}), 20, 1, 1);
  const int last = spline.GetSampleCount() - 1;
  const struct {
    float t;
    int sample;
  } cases[] = {{0.0f, 0}, {0.5f, last / 2}, {0.999f, static_cast<int>(last * 0.999f)}, {1.0f, last}};
  for (const auto& c : cases) {
    const GVector2f& s = spline.GetSample(c.sample);
    EXPECT_EQ(OffsetAt(spline, c.t, 100, 200),
              std::make_pair(static_cast<int>(100 + s.x), static_cast<int>(200 + s.y)))
        << c.t;
  }
  // Outside 0..1 nothing is added.
  EXPECT_EQ(OffsetAt(spline, -0.1f, 3, 4), std::make_pair(3, 4));
  EXPECT_EQ(OffsetAt(spline, 1.01f, 3, 4), std::make_pair(3, 4));
}

// The first key's tangent comes from the first segment itself (its end
// tangent), not from the last one: halfway along (0,0)-(40,0) of the track
// (0,0), (40,0), (40,40) the curve stands at (25, 0), and halfway up the
// last one at (40, 15) (the end tangent (0, 40) arrives there); each segment is
// read at its start, middle and end.
TEST(TcbSpline, SegmentsAreReadWithTheirOwnEndTangents) {
  GTcbSpline spline;
  spline.Build(Points({{0, 0}, {40, 0}, {40, 40}}), 20, 1, 1);
  ASSERT_EQ(spline.GetKeyCount(), 3);
  const struct {
    int segment;
    float u;
    GVector2f at;
  } cases[] = {{0, 0.0f, {0, 0}},  {0, 0.5f, {25, 0}},  {0, 1.0f, {40, 0}},
               {1, 0.0f, {40, 0}}, {1, 0.5f, {40, 15}}, {1, 1.0f, {40, 40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "segment " << c.segment << " u " << c.u);
    const GVector2f v = spline.Evaluate(c.segment, c.u);
    EXPECT_NEAR(v.x, c.at.x, 1e-3f);
    EXPECT_NEAR(v.y, c.at.y, 1e-3f);
  }
}

TEST(TcbSpline, FourKeysAreOneCatmullRomSegment) {
  GTcbSpline spline;
  spline.Build(Points({{0, 0}, {10, 0}, {20, 10}, {30, 10}}), 50, 1, 1);
  ASSERT_EQ(spline.GetKeyCount(), 4);
  const struct {
    float t;
    int x, y;
  } cases[] = {
      {0.0f, 10, 0},   // the second key
      {0.5f, 15, 5},   // 15.5 and 5.5 truncated
      {1.0f, 20, 10},  // the third key
  };
  for (const auto& c : cases) EXPECT_EQ(OffsetAt(spline, c.t), std::make_pair(c.x, c.y)) << c.t;
}

TEST(TcbSpline, CoincidentPointsBuildNothing) {
  GTcbSpline spline;
  spline.Build(Points({{5, 5}, {5, 5}, {5, 5}}), 50, 1, 1);
  EXPECT_EQ(spline.GetKeyCount(), 0);
  EXPECT_EQ(spline.GetSampleCount(), 0);
  EXPECT_EQ(OffsetAt(spline, 0.5f, 1, 2), std::make_pair(1, 2));
}

TEST(TcbSpline, ScalesAboutTheFirstPoint) {
  GTcbSpline spline;
  spline.Build(Points({{10, 10}, {20, 10}, {20, 30}}), 10, 2, 0.5f);
  EXPECT_EQ(spline.Evaluate(0, 0), GVector2f(10, 10));
  EXPECT_LT(Distance(spline.Evaluate(0, 1), GVector2f(30, 10)), 1e-3f);
  EXPECT_LT(Distance(spline.Evaluate(1, 1), GVector2f(30, 20)), 1e-3f);
}

TEST(TcbSpline, QuantitiesOutOfRangeStayBounded) {
  const struct {
    int quantity;
    bool samples;
  } cases[] = {{0, false}, {-7, false}, {1, true}, {40000, true}, {INT32_MAX, true}};
  for (const auto& c : cases) {
    GTcbSpline spline;
    spline.Build(Points({{0, 0}, {100000, 0}, {100001, 3}, {0, 50}, {7, 7}}), c.quantity, 1, 1);
    EXPECT_EQ(spline.GetKeyCount(), 5) << c.quantity;
    EXPECT_EQ(spline.GetSampleCount() > 0, c.samples) << c.quantity;
    EXPECT_LT(spline.GetSampleCount(), 8 * GTcbSpline::kMaxQuantity) << c.quantity;
    if (!c.samples) {
      EXPECT_EQ(OffsetAt(spline, 0.5f, 1, 2), std::make_pair(1, 2)) << c.quantity;
    }
  }
}

}  // namespace
