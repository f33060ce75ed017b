#pragma once
// What the animation fuzz targets do with an animation that loaded: play the
// segment of every key frame for a while, as owners do, so that jumps, waits
// and moves must keep inside the tables.

#include "graphics/anim/GKeyFrameAnimator.h"
#include "graphics/sprite/GSprite.h"

inline void PlayEverySegment(GKeyFrameAnimator& animator) {
  GSprite sprite;
  animator.SetSprite(&sprite);
  for (int k = 0; k < animator.keyFrames.Count(); ++k) {
    animator.GoToKeyFrame(static_cast<uint32_t>(k));
    animator.SetPlayState(kfsPlaying);
    for (int i = 0; i < 64; ++i) animator.Step();
  }
  animator.SetSprite(nullptr);
}
