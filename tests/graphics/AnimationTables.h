/*
 * Walks two animators' tables in step and reports every field that differs, with the index of the
 * frame or key frame. The counts are compared first, and the loops rely on them being equal.
 */
#pragma once
// Comparison of the frame and key-frame tables of two animators, for the
// tests of the animation loaders.

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/GKeyFrameAnimator.h"

namespace quorvel_test {

inline void ExpectSameTables(const GKeyFrameAnimator& a, const GKeyFrameAnimator& b) {
  // A failed ASSERT leaves only this function, before the loops could index past the shorter
  // table; the calling test goes on.
  ASSERT_EQ(a.frames.Count(), b.frames.Count());
  ASSERT_EQ(a.keyFrames.Count(), b.keyFrames.Count());
  for (int i = 0; i < a.frames.Count(); ++i) {
    const GAnimFrame& x = *a.frames.At(i);
    const GAnimFrame& y = *b.frames.At(i);
    EXPECT_EQ(x.bitmap, y.bitmap) << "frame " << i;
    // Compares the raw fixed-point values, so there is no rounding tolerance.
    EXPECT_EQ(x.x.raw, y.x.raw) << "frame " << i;
    EXPECT_EQ(x.y.raw, y.y.raw) << "frame " << i;
    EXPECT_EQ(x.alpha, y.alpha) << "frame " << i;
    EXPECT_EQ(x.key, y.key) << "frame " << i;
  }
  for (int i = 0; i < a.keyFrames.Count(); ++i) {
    const GKeyFrame& x = *a.keyFrames.At(i);
    const GKeyFrame& y = *b.keyFrames.At(i);
    // Compares the text of the labels; their addresses may differ.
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
