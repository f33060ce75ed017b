#pragma once
// The text edit look that draws with a bitmap font: the edit's visible
// window goes into a GBmpTextSprite with room for Width / 5 characters, so
// an edit 100 pixels wide never shows more than 20 at a time.

#include <memory>

#include "graphics/font/GBmpTextSprite.h"
#include "gui/GTextEdit.h"

class GBmpFont;

class GStBMPTextEditAnimator : public GBaseTextEditAnimator {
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
  void SetText(const GWideString& newText) override;
  GWideString GetText() override { return window.text; }
  void SetActive(int on) override;
  void SetCaret(int index) override;
  int GetCaret() override { return window.caret; }
  void PlaceCaretAt(int px, int py) override;

  // Reads the look; 0 without a box of more than one pixel each way or
  // without a font (the named one or the list's current one).
  virtual int Load(GDataset* node, GBaseApp* core);

  GBmpTextSprite* GetTextSprite() const { return textSprite.get(); }
  GCaretSprite& GetCaretSprite() { return caret; }
  const GEditWindow& GetWindow() const { return window; }
  int GetInset(int i) const { return insets[i]; }

 private:
  int caretOffsetX = 0;
  int caretOffsetY = 0;
  uint8_t insets[4] = {2, 2, 2, 2};
  std::unique_ptr<GSprite> background;
  GCaretSprite caret;
  int width = 0;
  int height = 0;
  GRect box;
  int active = 0;
  GEditWindow window;
  std::unique_ptr<GBmpTextSprite> textSprite;
  GBmpFont* font = nullptr;
  GWideString backgroundName;
  GWideString cursorName;
  GWideString passwordText;
  GWideString fontName;
  int caretColour = 0;
  int fixedHeight = -1;
  int translate = 0;
  GBitmapStore* store = nullptr;
};
