#pragma once
// The named key-frame animator that can also build its animation from the
// parameter tree: a number of blank frames, key frames placed on them by
// number, and runs of frames whose channels are interpolated between two key
// frames. Every entry it refuses is written to "animator_log.html", which
// each load starts afresh.

#include "base/data/GCfgTree.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"

class GBitmapStore;
class GHtmlLog;

class GXmlKeyFrameAnimator : public GNamedKeyFrameAnimator {
 public:
  // Reads the object at the cursor. Bad key frames and interpolations are
  // logged and skipped; the result is 0 only without an object, without key
  // frames, or with fewer than two accepted ones (the tables are then
  // emptied). A bitmap run may start at an image named in `store`.
  virtual int LoadFromCfg(GCfgObjectCursor cursor, GBitmapStore* store);
  // Plain frames from the integer lists "f", "a", "x" and "y" of the object's
  // "Frames" object (a missing entry of the last three reads 0); no key
  // frames. 0 without such an object.
  virtual int LoadFramesFromCfg(GCfgTree* object);

 private:
  void ReadKeyFrames(const GCfgTree& object, GHtmlLog& log);
  void ReadInterpolation(const GCfgTree& run, GBitmapStore* store, GHtmlLog& log);
  // The frame of the last key frame with that label; false (and logged)
  // when no key frame has it.
  bool FindKeyFrameFrame(const char* label, int* frame, GHtmlLog& log) const;
};
