#pragma once
// The sprite a particle is drawn with: the graphics library's transformed
// sprite, centred on the particle, turned, scaled and blended as the
// particle's effect asks.
//
// Where the graphics library has no transformed sprite, a plain sprite with
// the same members stands in: the layer draws it like any other sprite, and
// in the self-drawn mode it draws nothing.

#if __has_include("graphics/GRotoSprite.h")
#include "graphics/GRotoSprite.h"
using GParticleSprite = GRotoSprite;
#else
#include "graphics/GSprite.h"

class GBitmapStore;

class GParticleSprite : public GSprite {
 public:
  GParticleSprite() {
    drawMode = dmSelfDrawn;
    alpha = 255;
    alignment = 1;
    drawnFrame = GFixed::FromInt(-1);
  }
  void SetBitmapStore(GBitmapStore* store) { bitmapStore = store; }

  int cacheEnabled = 1;
  int additive = 0;
  float angle = 0.0f;  // degrees
  float scale = 1.0f;
  GBitmapStore* bitmapStore = nullptr;
};
#endif
