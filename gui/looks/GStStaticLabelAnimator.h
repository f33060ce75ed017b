#pragma once
// The looks of the passive picture controls.
//
// GStStaticLabelAnimator shows one bitmap of the store on its own sprite,
// or on a sprite its caller lends it (which it then neither puts on a
// layer nor deletes). A bitmap with a plane is drawn with it.
//
// GStBackgroundAnimator loads picture number "ID" of the skin folder's
// resource files (TGA, then JPM, then JPEG) into a dynamic slot of the
// store, which it frees when it goes.

#include <cstdint>

#include "graphics/sprite/GSprite.h"
#include "gui/looks/GStillAnimator.h"

class GBaseApp;
class GBaseControl;
class GBitmapStore;

class GStStaticLabelAnimator : public GStillAnimator {
 public:
  ~GStStaticLabelAnimator() override;

  GWideString GetClassName() const override { return "GStStaticLabelAnimator"; }
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  void SetCenter(int x, int y) override;
  void SetName(const GWideString& text) override { id = text; }
  void SetName(const char* text) override { id = text; }
  GWideString GetName() const override { return id; }
  int Save(GDataset* node) override;
  // The sprite's frame; the bitmap index stays.
  virtual void SetFrame(int16_t index);
  virtual GSprite* GetSprite() { return sprite; }
  virtual int16_t GetBitmapIndex() const { return bitmapIndex; }
  // Shows bitmap `index` on `lent` (borrowed) or on a sprite of its own.
  int SetImage(GBitmapStore* store, int16_t index, GSprite* lent);

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 protected:
  GSprite* sprite = nullptr;
  GBitmapStore* store = nullptr;
  GWideString id;
  int borrowed = 0;
  int16_t bitmapIndex = 0;
  bool spriteShown = false;
};

class GStBackgroundAnimator : public GStillAnimator {
 public:
  static constexpr int kNothing = 0;
  static constexpr int kPlanePicture = 1;  // TGA or JPM
  static constexpr int kJpegPicture = 2;

  ~GStBackgroundAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  // Shows or hides the picture; applied even while frozen.
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  void SetCenter(int x, int y) override;
  int Save(GDataset* node) override;
  virtual void LoadPicture(int id, const char* folder);
  virtual GSprite* GetSprite() { return &sprite; }
  virtual int GetSlot() const { return slot; }
  virtual int GetKind() const { return kind; }
  // 1 when a picture was loaded.
  int SetImage(GBitmapStore* store, int id, const char* folder);

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  GSprite sprite;
  GBitmapStore* store = nullptr;
  int slot = -1;
  int16_t pictureId = 0;
  int16_t kind = kNothing;
};
