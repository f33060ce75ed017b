#pragma once
// The key-frame animator that builds its animation from a description in the
// property dataset: frames in order, key frames named by label, actions and
// move targets by name. Also the name parsers and the linear interpolation
// of one channel over a run of frames, which the configuration loader uses.

#include "graphics/anim/GKeyFrameAnimator.h"

class GDataset;

// The frame value an interpolation writes.
enum GAnimChannel : int {
  kacNone = 0,
  kacBitmap = 1,
  kacAlpha = 2,
  kacX = 3,
  kacY = 4,
};

enum GInterpolationType : int {
  kitNone = 0,
  kitLinear = 1,
};

class GNamedKeyFrameAnimator : public GKeyFrameAnimator {
 public:
  // Writes the channel of every frame from fromFrame to toFrame (in either
  // order, always ascending from fromValue) on a straight line, the last
  // frame exactly toValue. Frames outside the table are left out; another
  // channel changes nothing. Always 1.
  virtual int InterpolateLinear(int fromFrame, int toFrame, int fromValue, int toValue, int channel);
  // InterpolateLinear for kitLinear; any other type changes nothing and gives 0.
  virtual int Interpolate(int type, int fromFrame, int toFrame, int fromValue, int toValue, int channel);
  // "MoveToKeyFrame", "SetSpeed", "Wait", "Stop", "SetMirror"; anything else
  // (null included) is kfaNone.
  virtual int ParseActionName(const char* text);
  // "Bitmap", "Alpha", "X", "Y"; anything else is kacNone.
  virtual int ParseChannelName(const char* text);
  // "Linear"; anything else is kitNone.
  virtual int ParseInterpolationType(const char* text);
  // Builds the animation from the "Frames" element under `node`: one frame
  // per "Frame" element, whose missing values repeat the previous frame's,
  // and a key frame on each frame with a "KeyFrame" label. Move targets are
  // labels, found after all key frames are read; an unknown one leaves the
  // key frame's param1 at -1, which moves nowhere. The play state is kept.
  // 0 for a null node or one without "Frames".
  virtual int LoadFromDataset(GDataset* node);
};
