/*
 * Checks the number types of the math code. GFixed keeps eight fraction bits, so raw 256 stands
 * for 1; the tables give raw values, which makes rounding and wrapping visible to the last bit.
 * GFixedPos builds on it component by component, while GVector2f uses floats and GPoint16 keeps
 * 16-bit values.
 */
#include <gtest/gtest.h>

#include <climits>

#include "base/math/GFixed.h"
#include "base/math/GPoint16.h"
#include "base/math/GVector2f.h"

namespace {

GFixed Raw(int32_t raw) { return GFixed::FromRaw(raw); }

TEST(GFixed, RoundingGoesUpAndToIntIsTheFloor) {
  // Rounding adds a half, raw 128, and takes the floor: 384 becomes 512, which is 2, and -384
  // becomes -256, which is -1. For INT32_MAX the sum needs more than 32 bits. Fraction is the low
  // eight bits and never negative, so raw -1 splits into -1 and 255.
  struct Case {
    int32_t raw;
    int32_t round;
    int32_t toInt;
    int32_t fraction;
  } cases[] = {
      {383, 1, 1, 127},   {384, 2, 1, 128},    {-384, -1, -2, 128}, {-1, 0, -1, 255},
      {-128, 0, -1, 128}, {-129, -1, -1, 127}, {768, 3, 3, 0},      {INT32_MAX, 8388608, 8388607, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(GFixed::Round(Raw(c.raw)), c.round);
    EXPECT_EQ(Raw(c.raw).ToInt(), c.toInt);
    EXPECT_EQ(Raw(c.raw).Fraction(), c.fraction);
  }
}

TEST(GFixed, ArithmeticOnRawValues) {
  struct Case {
    // Mul shifts the full product down by 8: 384 * 576 is 221184, which gives 864. Squaring 200 <<
    // 8 gives 2621440000, more than an int32_t holds, so the product needs a wider type. Div
    // scales first: 256 * 256 / 768 is 85.3, cut to 85.
    GFixed (*op)(GFixed, GFixed);
    int32_t a, b, result;
  } cases[] = {
      {GFixed::Add, 384, 576, 960},
      {GFixed::Sub, 384, 576, -192},
      {GFixed::Mul, 384, 576, 864},  // 1.5 * 2.25 = 3.375
      {GFixed::Mul, -384, 576, -864},
      {GFixed::Mul, -1, 1, -1},                       // the product shifts arithmetically: a floor
      {GFixed::Div, 256, 768, 85},                    // 1 / 3
      {GFixed::Div, -256, 768, -85},                  // truncated toward zero
      {GFixed::Div, 256, 0, 0},                       // no trap
      {GFixed::Div, INT32_MIN, -256, INT32_MIN},      // 2^23 does not fit and wraps; no trap either
      {GFixed::Mul, 200 << 8, 200 << 8, 40000 << 8},  // fits although the raw product does not
      {GFixed::Add, INT32_MAX, 1, INT32_MIN},         // sums wrap
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(Raw(c.a), Raw(c.b)).raw, c.result) << c.a << ", " << c.b;
  EXPECT_EQ(GFixed::FromInt(3).raw, 768);
  EXPECT_EQ(GFixed::FromInt(-3).raw, -768);
  EXPECT_EQ(GFixed::Negate(Raw(5)).raw, -5);
  EXPECT_EQ(GFixed::Abs(Raw(-5)).raw, 5);
}

TEST(GFixed, OperatorsMatchTheNamedOperations) {
  GFixed a = GFixed::FromInt(6);
  GFixed b = Raw(640);  // 2.5
  EXPECT_EQ((a + b).raw, GFixed::Add(a, b).raw);
  EXPECT_EQ((a - b).raw, GFixed::Sub(a, b).raw);
  EXPECT_EQ((a * b).raw, 3840);
  // 6 / 2.5 is 2.4, or 614.4 in raw units, cut to 614.
  EXPECT_EQ((a / b).raw, 614);
  EXPECT_EQ((-b).raw, -640);
  GFixed c = a;
  c += b;
  // Multiplying before dividing keeps this exact: 6 * 2.5 is 15, and 15 / 2.5 is 6 again.
  c -= b;
  c *= b;
  c /= b;
  EXPECT_EQ(c.raw, a.raw);
  EXPECT_TRUE(b < a && b <= a && a > b && a >= b && a != b && !(a == b));
  EXPECT_TRUE(GFixed::LessOrEqual(a, a) && GFixed::GreaterOrEqual(a, a) && !GFixed::NotEqual(a, a));
  EXPECT_TRUE(GFixed::FromInt(0).IsZero());
}

TEST(GFixedPos, ComponentWiseOperations) {
  GFixedPos p(GFixed::FromInt(3), GFixed::FromInt(-4));
  GFixedPos q(GFixed::FromInt(1), GFixed::FromInt(1));
  EXPECT_EQ(p.LengthSq().raw, GFixed::FromInt(25).raw);
  EXPECT_TRUE(p + q == GFixedPos(GFixed::FromInt(4), GFixed::FromInt(-3)));
  EXPECT_TRUE(p - q == GFixedPos(GFixed::FromInt(2), GFixed::FromInt(-5)));
  EXPECT_TRUE(-p == GFixedPos(GFixed::FromInt(-3), GFixed::FromInt(4)));
  // Raw 128 is one half, so (3, -4) becomes (1.5, -2).
  GFixedPos half = ScaleFixedPos(Raw(128), p);
  EXPECT_EQ(half.x.raw, 384);
  EXPECT_EQ(half.y.raw, -512);
  EXPECT_TRUE(p * Raw(128) == half);
  EXPECT_TRUE(half / Raw(128) == p);
  GFixedPos r;
  r.CopyFrom(p) += q;
  r -= q;
  r *= Raw(512);
  r /= Raw(512);
  EXPECT_TRUE(r == p);
  r.Set(Raw(1), Raw(2));
  EXPECT_EQ(r.y.raw, 2);
}

TEST(GVector2f, VectorOperations) {
  GVector2f v;
  EXPECT_EQ(v, GVector2f(0.0f, 0.0f));
  v.Set(3.0f, 4.0f);
  EXPECT_EQ(v.Length(), 5.0f);
  EXPECT_EQ(GVector2f::Add(v, GVector2f(1, 1)), GVector2f(4, 5));
  EXPECT_EQ(GVector2f::Sub(v, GVector2f(1, 1)), GVector2f(2, 3));
  EXPECT_EQ(GVector2f::Div(v, 2.0f), GVector2f(1.5f, 2.0f));
  EXPECT_EQ(2.0f * v, v * 2.0f);
  EXPECT_EQ(v * 2.0f, GVector2f(6, 8));
  // AddAssign returns the vector itself, so the chain goes from (3, 4) to (4, 6) and then to zero.
  v.AddAssign(GVector2f(1, 2)).SubAssign(GVector2f(4, 6));
  EXPECT_EQ(v, GVector2f(0, 0));
}

TEST(GPoint16, StoresTruncatedValues) {
  GPoint16 p;
  p.Set(70000, -5);
  // Only the low 16 bits are kept: 70000 - 65536 is 4464, and -32769 wraps round to 32767.
  EXPECT_EQ(p.x, 4464);
  EXPECT_EQ(p.y, -5);
  EXPECT_EQ(p.SetXY(-32769, 1).x, 32767);
}

}  // namespace
