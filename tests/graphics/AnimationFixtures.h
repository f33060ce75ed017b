#pragma once
// One animation in hand-built tables and as an XML description, and a
// comparison of the tables of two animators, for the tests of the loaders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "graphics/anim/GKeyFrameAnimator.h"

namespace quorvel_test {

// Five frames: a key frame at the start, a loop from "stHold" back to
// "stLoop" (named before it is defined) and a stop at the end.
constexpr const char* kClip = R"(<Frames BaseBitmap="3" Speed="50">
  <Frame KeyFrame="stAppear" Alpha="0" Bitmap="0" X="0" Action="acNone"/>
  <Frame Alpha="85" Bitmap="1" X="2"/>
  <Frame KeyFrame="stHold" Alpha="170" Bitmap="2" X="4" Action="acMoveToKeyFrame" Param1="stLoop" Mask="3"/>
  <Frame KeyFrame="stLoop" Alpha="255" Bitmap="3" X="6" Action="acWait" Param1="4" Param2="9"/>
  <Frame KeyFrame="stEnd" Bitmap="4" X="8" Action="acStop"/>
</Frames>)";

// kClip's tables, built by hand.
inline void BuildClip(GKeyFrameAnimator& a) {
  const int16_t keys[] = {0, -1, 1, 2, 3};
  for (int i = 0; i < 5; ++i)
    a.AddFrame(static_cast<int16_t>(i), GFixed::FromInt(2 * i), GFixed::FromInt(0),
               static_cast<uint8_t>(std::min(85 * i, 255)), keys[i]);
  a.AddKeyFrame("stAppear", kfaNone, 0, 0, kfcAll);
  a.AddKeyFrame("stHold", kfaMoveToKeyFrame, 2, 0, 3);
  a.AddKeyFrame("stLoop", kfaWait, 4, 9, kfcAll);
  a.AddKeyFrame("stEnd", kfaStop, 0, 0, kfcAll);
  const int16_t on[] = {0, 2, 3, 4};
  for (int k = 0; k < 4; ++k) a.keyFrames.At(k)->frame = on[k];
}

inline void ExpectSameTables(const GKeyFrameAnimator& a, const GKeyFrameAnimator& b) {
  ASSERT_EQ(a.frames.Count(), b.frames.Count());
  ASSERT_EQ(a.keyFrames.Count(), b.keyFrames.Count());
  for (int i = 0; i < a.frames.Count(); ++i) {
    const GAnimFrame& x = *a.frames.At(i);
    const GAnimFrame& y = *b.frames.At(i);
    EXPECT_EQ(x.bitmap, y.bitmap) << "frame " << i;
    EXPECT_EQ(x.x.raw, y.x.raw) << "frame " << i;
    EXPECT_EQ(x.y.raw, y.y.raw) << "frame " << i;
    EXPECT_EQ(x.alpha, y.alpha) << "frame " << i;
    EXPECT_EQ(x.key, y.key) << "frame " << i;
  }
  for (int i = 0; i < a.keyFrames.Count(); ++i) {
    const GKeyFrame& x = *a.keyFrames.At(i);
    const GKeyFrame& y = *b.keyFrames.At(i);
    EXPECT_STREQ(x.label, y.label) << "key frame " << i;
    EXPECT_EQ(x.action, y.action) << "key frame " << i;
    EXPECT_EQ(x.param1, y.param1) << "key frame " << i;
    EXPECT_EQ(x.param2, y.param2) << "key frame " << i;
    EXPECT_EQ(x.channelMask, y.channelMask) << "key frame " << i;
    EXPECT_EQ(x.frame, y.frame) << "key frame " << i;
    EXPECT_EQ(x.rotate, y.rotate) << "key frame " << i;
    EXPECT_EQ(x.scale, y.scale) << "key frame " << i;
  }
}

}  // namespace quorvel_test
