#pragma once
// A sprite that draws its frame image turned by a float angle and scaled,
// with the sprite's alpha: the particles' sprite. With the cache on it
// resamples the frame into an image of its own whenever the frame, colour
// table, angle or scales change and blits that image like any sprite's;
// with the cache off it resamples straight into the target on every draw.
// The cache's resampling waits for the first draw that shows some of it, so
// that a sprite drawn by the layer's own blits, faded out, off the target
// or changed again before it is drawn costs no resampling.
//
// Owners write angle, the scales, the pivot offsets, cacheEnabled, additive
// and blendMode directly, and the GSprite members as for any sprite; the
// sprite layer calls Update once per frame and Draw for the areas to redraw.

#include <cstdint>

#include "graphics/anim/GImageTransform.h"
#include "graphics/anim/TransformWalk.h"
#include "graphics/sprite/GSprite.h"

class GBitmapStore;

class GRotoSprite : public GSprite {
 public:
  GRotoSprite();
  ~GRotoSprite() override;
  GRotoSprite(const GRotoSprite&) = delete;
  GRotoSprite& operator=(const GRotoSprite&) = delete;

  // Brings the angle into 0 to 360 (360 excluded), rebuilds what changed and
  // places the screen rectangle. Does nothing for a sprite hidden now and
  // when last drawn.
  void Update() override;
  // Draws inside the clip (inclusive; the whole target when null).
  void Draw(GImage* target, const GRect* clip) override;

  void SetBitmapStore(GBitmapStore* store) { bitmapStore = store; }
  // The cache as the next draw shows it, resampled now if that is still to
  // do; null without a cache.
  const GImage* Cache();
  // The screen rectangle of the current transform by the alignment: 0 at the
  // position, 1 centred on it, 2 with the right edge at it; others keep it.
  void Place();
  // Resample the frame straight into the target, blending or adding.
  void DrawDirect(GImage* target, const GImage* image, const GRect& clip);
  void DrawDirectAdditive(GImage* target, const GImage* image, const GRect& clip);

  int cacheEnabled = 1;
  int additive = 0;
  float angle = 0.0f;  // degrees, counter-clockwise on the screen
  float scale = 1.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  int pivotOffsetX = 0;  // whole pixels added to the image centre as the pivot of the direct drawing
  int pivotOffsetY = 0;
  GImageTransform transform;
  float lastAngle = -1.0f;
  float lastScale = 1.0f;
  float lastScaleX = 1.0f;
  float lastScaleY = 1.0f;
  int lastPivotOffsetX = 0;
  int lastPivotOffsetY = 0;
  float cacheScale = 1.0f;      // the largest scale the cache was sized for
  int blendMode = dmImageType;  // how the cache is drawn; set from the frame's type with the cache
  GImage* cachedImage = nullptr;
  GBitmapStore* bitmapStore = nullptr;

 private:
  GImage* FrameImage() const;
  void DropCache();
  void MakeCache(const GImage& frame);
  // Blanks what the last resampling left and resamples the frame into the
  // cache through the colour table.
  void Resample(const GImage& frame, const uint32_t* table);
  // Asks for the cache to be resampled from the current frame, colour table
  // and transform before it is next drawn.
  void RequestResample();
  // Whether the transform walks the frame as the cache's resampling did.
  bool SameWalkAsCache() const;
  void DrawCache(GImage* target, const GRect& visible);
  void RenderDirect(GImage* target, const GImage* image, const GRect& clip, bool add);

  // False while the scales are refused (0.01 or less): nothing is drawn.
  bool mapped = false;
  // The cache of the previous picture, blank outside usedWidth x usedHeight
  // as the cache is, for the next one to take.
  GImage* spareCache = nullptr;
  // The top-left part of the cache outside which it is blank.
  int usedWidth = 0;
  int usedHeight = 0;
  // A resampling asked for and not yet done, of this frame through this
  // colour table by the transform as it stands (an Update that changes the
  // transform's walk asks again).
  bool resamplePending = false;
  int pendingFrame = -1;
  const uint32_t* pendingTable = nullptr;
  // The walk the cache holds, or will once the pending resampling is done.
  walk::Steps cacheSteps{};
  int cacheWidth = -1;
  int cacheHeight = -1;
};
