#pragma once
// The sprite a particle is drawn with: a sprite centred on the particle
// that carries the particle's angle, scale and blending.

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
