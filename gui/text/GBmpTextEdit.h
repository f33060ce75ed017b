#pragma once
// The text edit look that draws with a bitmap font: the edit's visible
// window goes into a GBmpTextSprite with room for Width / 5 characters, so
// an edit 100 pixels wide never shows more than 20 at a time.

#include <memory>

#include "graphics/font/GBmpTextSprite.h"
#include "gui/text/GCaretEditAnimator.h"

class GBmpFont;

class GStBMPTextEditAnimator : public GCaretEditAnimator {
 public:
  GStBMPTextEditAnimator();
  ~GStBMPTextEditAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void Update() override { caret.Update(); }
  int IsFinished() override { return 1; }
  void SetPos(int px, int py) override;
  void SetAlpha(int alpha) override;
  GPoint16 GetPos() const override { return GPoint16{x, y}; }
  int Save(GDataset* node) override;

  void SetShownText(const GWideString& shown) override;
  void PlaceCaretAt(int px, int py) override;

  // Reads the look; 0 without a box of more than one pixel each way or
  // without a font (the named one or the list's current one).
  virtual int Load(GDataset* node, GBaseApp* core);

  GBmpTextSprite* GetTextSprite() const { return textSprite.get(); }

 private:
  int TextTop() const override;

  std::unique_ptr<GBmpTextSprite> textSprite;
  GBmpFont* font = nullptr;
  GWideString fontName;
};
