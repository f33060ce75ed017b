// Name parsing and channel interpolation of the named key-frame animator.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/anim/GNamedKeyFrameAnimator.h"

namespace {

using Values = std::vector<int32_t>;

// The channel of every frame: bitmap, alpha, or the raw 24.8 x or y.
Values Read(const GKeyFrameAnimator& animator, int channel) {
  Values values;
  for (int i = 0; i < animator.frames.Count(); ++i) {
    const GAnimFrame& f = *animator.frames.At(i);
    // A channel other than the first three reads y, so callers pass a real channel.
    values.push_back(channel == kacBitmap  ? f.bitmap
                     : channel == kacAlpha ? f.alpha
                     : channel == kacX     ? f.x.raw
                                           : f.y.raw);
  }
  return values;
}

TEST(NamedKeyFrameAnimator, ParsesNamesExactly) {
  GNamedKeyFrameAnimator animator;
  struct Case {
    const char* text;
    int action, channel, type;
  };
  // Each text goes through all three parsers, so a name valid for one is also shown to be unknown
  // to the others. Unknown text gives action 5, channel 0 and type 0. Case counts: "Stop" is
  // action 3, "stop" is not.
  constexpr Case kCases[] = {
      {"MoveToKeyFrame", 0, 0, 0}, {"SetSpeed", 1, 0, 0}, {"Wait", 2, 0, 0}, {"Stop", 3, 0, 0},
      {"SetMirror", 4, 0, 0},      {"acStop", 5, 0, 0},   {"stop", 5, 0, 0}, {"Bitmap", 5, 1, 0},
      {"Alpha", 5, 2, 0},          {"X", 5, 3, 0},        {"Y", 5, 4, 0},    {"x", 5, 0, 0},
      {"Linear", 5, 0, 1},         {"linear", 5, 0, 0},   {"", 5, 0, 0},     {nullptr, 5, 0, 0},
  };
  for (const Case& c : kCases) {
    const char* shown = c.text ? c.text : "(null)";
    EXPECT_EQ(animator.ParseActionName(c.text), c.action) << shown;
    EXPECT_EQ(animator.ParseChannelName(c.text), c.channel) << shown;
    EXPECT_EQ(animator.ParseInterpolationType(c.text), c.type) << shown;
  }
}

TEST(NamedKeyFrameAnimator, InterpolatesOneChannelOverARun) {
  struct Case {
    const char* name;
    int channel, fromFrame, toFrame, fromValue, toValue;
    Values expected;  // frames 0..5, all 99 (raw 99 for x and y) before
  };
  // Values are floored: half of 0 to -3 is -1.5, which gives -2. Backward frames are swapped but
  // the values are not, so the lower frame still gets fromValue. A run cut off by the table keeps
  // its full slope: from frame -2 to 2 with values 0 to 4, frame 0 is two steps in and gets 2. x
  // and y are scaled by 256, so 1.5 becomes 384. A run of one frame takes toValue.
  const Case kCases[] = {
      {"steps of 2.5, end exact", kacBitmap, 0, 4, 0, 10, {0, 2, 5, 7, 10, 99}},
      {"frames given backwards", kacBitmap, 4, 0, 0, 10, {0, 2, 5, 7, 10, 99}},
      {"downwards, floored", kacBitmap, 1, 3, 0, -3, {99, 0, -2, -3, 99, 99}},
      {"alpha fading out", kacAlpha, 2, 5, 255, 0, {99, 99, 255, 170, 85, 0}},
      {"x keeps fractions", kacX, 1, 3, 0, 3, {99, 0, 384, 768, 99, 99}},
      {"y", kacY, 0, 1, -2, 2, {-512, 512, 99, 99, 99, 99}},
      {"one frame", kacBitmap, 2, 2, 7, 9, {99, 99, 9, 99, 99, 99}},
      {"run starting before the table", kacBitmap, -2, 2, 0, 4, {2, 3, 4, 99, 99, 99}},
      {"run ending past the table", kacAlpha, 4, 9, 10, 60, {99, 99, 99, 99, 10, 20}},
      {"run outside the table", kacBitmap, 10, 20, 0, 4, {99, 99, 99, 99, 99, 99}},
      {"large steps do not overflow", kacX, 0, 2, 0, 40000, {0, 20000 * 256, 40000 * 256, 99, 99, 99}},
      {"no channel", kacNone, 0, 5, 0, 5, {99, 99, 99, 99, 99, 99}},
      {"unknown channel", 5, 0, 5, 0, 5, {99, 99, 99, 99, 99, 99}},
  };
  for (const Case& c : kCases) {
    GNamedKeyFrameAnimator animator;
    for (int i = 0; i < 6; ++i) animator.AddFrame(99, GFixed::FromRaw(99), GFixed::FromRaw(99), 99, -1);
    // The call returns 1 even when it writes nothing, as for a run outside the table or an unknown
    // channel.
    EXPECT_EQ(animator.InterpolateLinear(c.fromFrame, c.toFrame, c.fromValue, c.toValue, c.channel), 1)
        << c.name;
    // Cases without a real channel are checked on the bitmap, which must still be all 99; the loop
    // below covers the rest.
    const int shown = c.channel >= kacBitmap && c.channel <= kacY ? c.channel : kacBitmap;
    EXPECT_EQ(Read(animator, shown), c.expected) << c.name;
    // The other channels stay as they were.
    for (int other = kacBitmap; other <= kacY; ++other) {
      if (other == shown) continue;
      // The parentheses matter: this is six values of 99, where braces would make the two values 6
      // and 99.
      EXPECT_EQ(Read(animator, other), Values(6, 99)) << c.name << " channel " << other;
    }
  }
}

TEST(NamedKeyFrameAnimator, InterpolateRunsOnlyTheLinearType) {
  for (int type : {0, 1, 2}) {
    GNamedKeyFrameAnimator animator;
    animator.AddFrame(5, GFixed::FromInt(0), GFixed::FromInt(0), 0, -1);
    animator.AddFrame(5, GFixed::FromInt(0), GFixed::FromInt(0), 0, -1);
    // Other types return 0 and leave both frames at 5, a value the run from 1 to 3 would have
    // overwritten.
    EXPECT_EQ(animator.Interpolate(type, 0, 1, 1, 3, kacBitmap), type == kitLinear ? 1 : 0);
    EXPECT_EQ(Read(animator, kacBitmap), type == kitLinear ? (Values{1, 3}) : (Values{5, 5})) << type;
  }
}

}  // namespace
