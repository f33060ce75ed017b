#pragma once
// The drawable unit: one image of the bitmap store placed on the screen.
// Owners write the first group of members between frames; a sprite layer
// compares them with the copies of what it drew last and redraws the sprite
// when they differ, writing the second group.

#include <cstdint>

#include "base/math/GFixed.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "platform/core/GRect.h"

// What the last render pass found, in `GSprite::change`.
enum GSpriteChange : uint8_t {
  scUnchanged = 0,  // also: hidden before and now
  scHidden = 1,     // hidden since the last drawing
  scShown = 2,      // shown since the last drawing
  scChanged = 3,    // changed while visible
};

class GSprite {
 public:
  GSprite();
  virtual ~GSprite();

  virtual void SetTag(uint8_t value);
  // Called by the layer for every sprite of its list, visible or not, before
  // each pass. A self-drawn sprite keeps its screenRect current here.
  virtual void Update();
  // A sprite of draw mode 15 draws itself here, only inside `clip` (the whole
  // target when the layer draws it unclipped).
  virtual void Draw(GImage* target, const GRect* clip);

  void SetPosition(GFixed newX, GFixed newY);

  // For keepers of many idle sprites (a pool): a parked sprite is hidden
  // and shows again only after Unpark, so the layers pass over it without
  // looking at it once it was drawn hidden. Showing a parked sprite by
  // `visible` alone may leave it undrawn.
  void Park() {
    visible = 0;
    parked = 1;
  }
  void Unpark();
  // How many sprites were unparked so far: a layer that passes over parked
  // sprites looks at them all again when this changed.
  static uint32_t Unparks();

  // Written by the owner.
  uint8_t alignment = alLeftTop;  // a GAlignment: where (x, y) lies on the image
  uint8_t tag = 0;
  uint8_t visible = 0;
  uint8_t drawMode = dmImageType;
  uint8_t subPixel = 0;  // nonzero: the position's fractions are used
  uint8_t alpha = 0;
  // Written by the sprite layer, beside `visible`: the layer's walk over a
  // screen's many hidden sprites reads these three alone.
  uint8_t change = scUnchanged;
  uint8_t drawnVisible = 0;
  uint8_t parked = 0;  // written by Park and Unpark only
  GFixed frame;                           // integer part: global image index in the bitmap store
  GFixed x, y;                            // target pixels, 24.8
  const uint32_t* colourTable = nullptr;  // 256 colours 0x00RRGGBB for modes 10 and 12
  uint8_t mirror = 0;                     // 0 none, 1 left-right, 2 upside down, 3 both

  // Written by the sprite layer (with `change` and `drawnVisible` above).
  // Setting drawnFrame to a frame the sprite never shows (-1, or -10 for all
  // sprites) forces a redraw.
  GFixed drawnX, drawnY;
  GFixed drawnFrame;
  uint8_t drawnAlpha = 0;
  GRect screenRect;  // covered now; a self-drawn sprite keeps it itself
  GRect drawnRect;   // covered when last drawn
  const uint32_t* drawnColourTable = nullptr;
  uint8_t drawnMirror = 0;
};
