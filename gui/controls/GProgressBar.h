#pragma once
// The progress bar: a passive control whose look shows a value between a
// minimum and a maximum as a bar. The look stacks up to five bitmaps (back,
// bar, first cap, second cap, front) and shows the reached part of the bar
// by rewriting the plane of a run-time copy of the bar bitmap, so the part
// beyond the progress point turns transparent (or half transparent); the
// caps travel with the progress point. The copy has a plane of its own,
// taken from the bar's, so the bar bitmap keeps its own transparency and
// two bars that share a bitmap do not disturb each other.
//
// A change of the values takes effect at the next Update. A progress past
// the end of the range leaves a plain bar as it was last shown and shows a
// flipped one wholly passed; one below the range shows an empty bar.

#include <cstdint>
#include <vector>

#include "graphics/sprite/GSprite.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GCommonControl.h"

class GBaseApp;
class GBaseControl;
class GBitmapStore;
class GImage;

class GProgressBar : public GCommonControl {
 public:
  GWideString GetClassName() const override { return "GProgressBar"; }
  void Update() override;
  void Hide() override { SetLookState(0); }
  void Reset() override { SetLookState(5); }
  void SetFocused(int) override {}
  void Focus() override {}
  void Activate() override {}
  void Disable() override { SetLookState(3); }
  void OnAppear() override { SetLookState(1); }
  void OnDisappear() override { SetLookState(2); }
  int IsIdle() override { return LookIn(5); }
  int IsFocused() override { return 0; }
  int IsPressed() override { return 0; }
  int IsAppearing() override { return LookIn(1); }
  int IsDisappearing() override { return LookIn(2); }
  int Save(GDataset* node) override;
  void SetControlState(int) override {}
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;

  static GBaseControl* Create(GDataset* node, GBaseApp* core);

 private:
  int LookIn(int state) const;
};

// A look that shows a value of a range; rebuilt by derived looks.
class GRangeAnimator : public GCAnimator {
 public:
  // Stored even while frozen.
  void SetState(int state) override { StoreState(state); }
  void Update() override {}
  int IsFinished() override { return 0; }
  void AttachToLayer(GSpriteLayer*) override {}
  void DetachFromLayer(GSpriteLayer*) override {}
  void SetAlpha(int) override {}
  void SetPos(int, int) override {}
  void SetCenter(int, int) override {}
  int Save(GDataset*) override { return 0; }
  virtual void Rebuild() {}
  void SetRange(int min, int max) {
    minimum = min;
    maximum = max;
  }
  void SetProgress(int p) { progress = p; }
  int GetProgress() const { return progress; }

 protected:
  int progress = 0;
  int minimum = 0;
  int maximum = 0;
  int drawnProgress = -1;
  int drawnMinimum = -1;
  int drawnMaximum = -1;
};

class GStProgressBarAnimator : public GRangeAnimator {
 public:
  enum Layer { kBack = 0, kBar, kFirstCap, kSecondCap, kFront, kLayers };

  ~GStProgressBarAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  // Rebuilds when progress, minimum or maximum changed since the last time.
  void Update() override;
  void SetAlpha(int alpha) override;
  int Save(GDataset* node) override;
  void Rebuild() override;
  virtual void SetLayerFrame(int i, int16_t index);
  virtual void SetFlip(int flag) { flip = flag; }
  virtual void SetVertical(int flag) { vertical = flag; }
  virtual void SetPassedAlpha(uint8_t alpha) { passedAlpha = alpha; }
  // Null unless 0 <= i < kLayers.
  virtual GSprite* GetLayerSprite(int i);
  virtual void FillMask(GImage* image);
  // 1 when the bar is set up (with or without its mask).
  int Init(GBitmapStore* store, int x, int y, const GRect& area, const int16_t (&indexes)[kLayers]);

  const GImage* GetMaskImage() const { return mask; }
  const GRect& GetMarker() const { return marker; }

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  int16_t layers[kLayers] = {-1, -1, -1, -1, -1};
  GSprite sprites[kLayers];
  GImage* mask = nullptr;
  const GImage* firstCap = nullptr;
  const GImage* secondCap = nullptr;
  GRect area;
  GRect marker;
  int16_t barX = 0;
  int16_t barY = 0;
  int slot = -1;
  uint8_t passedAlpha = 255;
  int vertical = 0;
  int flip = 0;
  GWideString id;
  GBitmapStore* store = nullptr;
  std::vector<uint8_t> barPlane;  // the bar bitmap's own plane
};
