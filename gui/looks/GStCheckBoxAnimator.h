#pragma once
// The look of check boxes and radio buttons: six bitmaps one after the
// other in the store (unchecked normal, hover, pressed, then checked
// normal, hover, pressed), drawn with their planes on one sprite. Its
// bounds are the checked hover bitmap's size, or the "Reg" rectangle of the
// dialog file when that gives a right and bottom edge.

#include <cstdint>

#include "graphics/sprite/GSprite.h"
#include "gui/looks/GStillAnimator.h"

class GBaseApp;
class GBaseControl;
class GBitmapStore;

class GStCheckBoxAnimator : public GStillAnimator {
 public:
  static constexpr int kFrames = 6;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  void SetCenter(int x, int y) override;
  void SetAlpha(int alpha) override { sprite.alpha = static_cast<uint8_t>(alpha); }
  int Save(GDataset* node) override;
  int SetFrames(GBitmapStore* store, const int16_t (&frames)[kFrames]);

  const GSprite& GetSprite() const { return sprite; }
  int16_t GetFrame(int i) const { return frames[i]; }

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  void ShowFrame(int which);
  void ShowSprite(bool shown);

  GSprite sprite;
  GBitmapStore* store = nullptr;
  int16_t frames[kFrames] = {};
  bool spriteShown = false;
};
