#pragma once
// The standard look of a button: three bitmaps standing one after the other
// in the store (normal, hover, pressed) on one sprite. Disabled (state 8)
// it draws at alpha 128 and SetAlpha cannot raise it above that until it is
// enabled again (state 9). Its bounds are the hover bitmap's size, one
// pixel wider and taller (inclusive edges).

#include <cstdint>

#include "graphics/sprite/GSprite.h"
#include "gui/looks/GStillAnimator.h"

class GBaseApp;
class GBaseControl;
class GBitmapStore;

class GStButtonAnimator : public GStillAnimator {
 public:
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  // Switches the sprite to its alpha form; an alpha above the maximum is
  // ignored.
  void SetAlpha(int alpha) override;
  void SetCenter(int x, int y) override;
  int Save(GDataset* node) override;
  virtual int SetFrames(GBitmapStore* store, int16_t normal, int16_t hover, int16_t pressed);

  const GSprite& GetSprite() const { return sprite; }
  int16_t GetFrame(int which) const {
    return which == 0 ? normalFrame : which == 1 ? hoverFrame : pressedFrame;
  }
  int GetMaxAlpha() const { return maxAlpha; }

  // The registered creator of "GStButtonAnimator".
  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 protected:
  // Reads "ID" and sets the three frames from it; the look's name becomes
  // the ID text. Returns the first frame's index (-1 when missing or empty).
  int LoadFrames(GDataset* node, GBitmapStore* bitmaps);
  // Shows `frame`, keeping the sprite hidden while that frame has no image.
  void ShowFrame(int frame);
  void ShowSprite(bool shown);

  GSprite sprite;
  int16_t normalFrame = 0;
  int16_t hoverFrame = 0;
  int16_t pressedFrame = 0;
  GBitmapStore* store = nullptr;
  int16_t maxAlpha = 255;
  bool spriteShown = false;
};
