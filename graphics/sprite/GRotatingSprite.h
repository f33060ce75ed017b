#pragma once
// A sprite that draws its frame image turned by whole degrees and scaled in
// integer fixed point (256 = 1.0), centred on its position, with bilinear
// sampling and the image's transparency plane times the sprite's alpha. In
// cache mode it resamples the frame into an image of its own whenever the
// transform changes and blits that; otherwise it resamples straight into
// the target on every draw, blending or adding.
//
// The owner sets the image source, frame, position, angle, scales and flags
// directly and adds the sprite to a layer, which calls Update once per frame
// and Draw for the areas to redraw. Frames need 24-bit pixels and a plane;
// any other frame draws nothing.

#include <cstdint>

#include "graphics/sprite/GSprite.h"

class GBitmapStore;
namespace walk {
struct Steps;
}

class GRotatingSprite : public GSprite {
 public:
  GRotatingSprite();
  ~GRotatingSprite() override;
  GRotatingSprite(const GRotatingSprite&) = delete;
  GRotatingSprite& operator=(const GRotatingSprite&) = delete;

  // Brings the angle into 0..359 and recomputes the transform, the bounding
  // box and the cache when anything changed. Does nothing for a sprite
  // hidden now and when last drawn.
  void Update() override;
  // Draws inside the clip (inclusive; the whole target when null).
  void Draw(GImage* target, const GRect* clip) override;

  void SetSource(GBitmapStore* store) { imageSource = store; }
  // The centre, the local rectangle and the screen rectangle of the frame.
  void ComputeRect();
  // Resample the frame straight into the target inside the clip.
  void RenderBlend(GImage* target, const GImage* source, const GRect* clip);
  void RenderAdd(GImage* target, const GImage* source, const GRect* clip);
  // Resample the frame into the cached image from its top-left corner.
  void PrerenderBilinear(GImage* cache, const GImage* source);
  void PrerenderCubic(GImage* cache, const GImage* source);

  int32_t additive = 0;
  int32_t cacheMode = 0;
  int32_t smooth = 0;  // the cache is resampled with the cubic filter
  // Nonzero: angle and scales apply; zero: the frame is drawn as it is.
  int32_t transformOn = 1;
  int angle = 0;  // degrees, counter-clockwise on the screen
  int scale = 256;
  int xScale = 256;
  int yScale = 256;
  int centreX = 0;
  int centreY = 0;
  GRect localRect;  // of the transformed frame, from the frame's top-left corner
  int cachedScale = 256;
  GImage* cachedImage = nullptr;
  GBitmapStore* imageSource = nullptr;

 private:
  // What the sprite shows: its angle and scales, or none with the
  // transform off.
  struct Pose {
    int angle, scale, xScale, yScale;
    bool operator!=(const Pose& o) const {
      return angle != o.angle || scale != o.scale || xScale != o.xScale || yScale != o.yScale;
    }
    bool IsPlain() const { return angle == 0 && scale == 256 && xScale == 256 && yScale == 256; }
  };

  GImage* FrameImage() const;
  Pose Current() const;
  void ComputeTerms(const Pose& pose);
  void UpdateCache(const GImage& frame, bool rebuild);
  void RenderDirect(GImage* target, const GImage* source, const GRect* clip, int cols, int rows, bool add);
  // The walk from the local rectangle's top-left corner.
  walk::Steps Steps() const;
  template <typename SampleFn>
  void Prerender(GImage* cache, const GImage& source, int margin, SampleFn sample);

  Pose last{-1, 256, 256, 256};
  int lastSmooth = 0;
  // Destination-to-source steps (16.16) and the source-to-destination terms
  // of the bounding box; false while a scale is 0 or less, or the result does
  // not fit the screen's coordinates: nothing is drawn then.
  int64_t icx = 1, icy = 1, isx = 1, isy = 1;
  int64_t fcx = 256, fcy = 256, fsx = 256, fsy = 256;
  bool mapped = false;
};
