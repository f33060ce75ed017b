#pragma once
// The looks of the slider.
//
// GSliderBarAnimator is their base: a track from a start to an end
// coordinate (x for a horizontal slider, y for a vertical one) on which the
// thumb's centre may stand.
//
// GStSliderBarAnimator draws the track (background) and the thumb from
// bitmaps of the store, swapping both to their "active" bitmaps while the
// slider is hovered or focused. With "DoubleBackground" a copy of the
// normal track lies over the active one, transparent up to the thumb, so
// the track shows highlighted up to the thumb only; the copy needs a free
// dynamic slot and a track bitmap with a plane, and without them the look
// does without it.

#include <cstdint>
#include <vector>

#include "base/math/GPoint16.h"
#include "graphics/sprite/GSprite.h"
#include "gui/core/GCAnimator.h"

class GBaseApp;
class GBaseControl;
class GImage;

class GSliderBarAnimator : public GCAnimator {
 public:
  // Stored even while frozen.
  void SetState(int state) override { StoreState(state); }
  void Update() override {}
  int IsFinished() override { return 1; }
  void AttachToLayer(GSpriteLayer*) override {}
  void DetachFromLayer(GSpriteLayer*) override {}
  void SetAlpha(int) override {}
  void SetPos(int, int) override {}
  void SetCenter(int, int) override {}
  int Save(GDataset*) override { return 0; }
  virtual int16_t GetTrackStart() const { return trackStart; }
  virtual int16_t GetTrackEnd() const { return trackEnd; }
  virtual void SetThumbPos(GPoint16 point, int dragging) { MoveThumb(point.x, point.y, dragging); }
  virtual void MoveThumb(int16_t x, int16_t y, int dragging) = 0;
  int GetOrientation() const { return orientation; }

 protected:
  GBaseApp* core = nullptr;
  int16_t orientation = 0;
  int16_t doubleBackground = 0;
  int16_t trackStart = 0;
  int16_t trackEnd = 0;
};

class GStSliderBarAnimator : public GSliderBarAnimator {
 public:
  ~GStSliderBarAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  void SetCenter(int x, int y) override;
  int Save(GDataset* node) override;
  // The thumb's centre goes to the point, along the track only and clamped
  // to it; the cross coordinate is the look's own.
  void MoveThumb(int16_t x, int16_t y, int dragging) override;
  // 0 without a thumb bitmap (the look is then left unplaced).
  int SetFrames(GBaseApp* core, int16_t background, int16_t thumb, int16_t activeBackground,
                int16_t activeThumb, int16_t deltaMin, int16_t deltaMax, int16_t doubleBackground);

  GPoint16 GetThumbPoint() const { return thumbPoint; }
  const GSprite& GetBackgroundSprite() const { return backgroundSprite; }
  const GSprite& GetThumbSprite() const { return thumbSprite; }
  // The overlay's image; null without one.
  const GImage* GetOverlayImage() const;
  bool HasOverlay() const { return overlay != nullptr; }

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  bool Vertical() const { return orientation != 0; }
  void MakeOverlay(const GImage& background);
  void CutOverlay();
  void RestoreOverlay();
  void ShowBitmaps(bool active);
  GBitmapStore* Store() const;

  int16_t lowMargin = 0;
  int16_t highMargin = 0;
  int16_t trackLength = 0;
  GPoint16 thumbPoint{-1, -1};
  int16_t halfWidth = 0;
  int16_t boundsOffset = 0;
  GSprite* overlay = nullptr;
  GSprite backgroundSprite;
  GSprite thumbSprite;
  int16_t background = 0;
  int16_t thumb = 0;
  int16_t activeBackground = -1;
  int16_t activeThumb = -1;
  int overlayCut = 0;
  int overlaySlot = -1;  // the dynamic slot of the overlay image
  std::vector<uint8_t> savedPlane;
  GWideString id;
  int16_t deltaMin = -1;
  int16_t deltaMax = -1;
};
