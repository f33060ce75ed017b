#pragma once
// The text label look that draws with a bitmap font of the GUI core's font
// list: a GBmpTextSprite, one glyph sprite per character up to a capacity
// fixed when the look is made, so a longer text shows its first
// `capacity` characters. Translation is that of the TrueType label.

#include "graphics/font/GBmpTextSprite.h"
#include "gui/text/GTextLabel.h"

class GBmpFont;
class GBmpFontManager;

class GStBmpTextLabelAnimator : public GStTextLabelAnimator {
 public:
  GStBmpTextLabelAnimator() = default;
  ~GStBmpTextLabelAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int px, int py) override;
  void SetAlpha(int alpha) override;
  int Save(GDataset* node) override;
  void SetText(const GWideString& newText) override;
  GWideString GetText() override;

  // 0 without a font list, or when no font is found.
  virtual int Load(GDataset* node, GBaseApp* core, GBmpFontManager* fonts, GBmpFont* given);
  virtual int LoadFromCfg(GCfgTree* node, GBaseApp* core, GBmpFontManager* fonts, GBmpFont* given);
  virtual void SetTranslate(int on) { translate = on; }
  virtual int IsTranslate() { return translate; }

  // 0 without a font (no text sprite is made then).
  int Init(GBitmapStore* imageStore, int px, int py, const GWideString& first, int textColour,
           GBmpFont* useFont, int capacity, const GBmpTextFormat& format, const GRect* box);
  int InitByName(GBitmapStore* imageStore, int px, int py, const GWideString& first, int textColour,
                 GBmpFontManager* fonts, const GWideString& fontName, int capacity,
                 const GBmpTextFormat& format, const GRect* box);

  GBmpTextSprite* GetTextSprite() const { return textSprite; }

  // The most glyph sprites a look makes, whatever its file asks for.
  static constexpr int kMaxCapacity = 4096;

 protected:
  GBmpTextSprite* textSprite = nullptr;
  GBmpFont* font = nullptr;
  int translate = 1;
  GDictionary* dictionary = nullptr;
  GWideString caption;
};

// The format attributes shared by the bitmap-font looks, over `format`.
void ReadBmpTextFormat(GDataset* node, GBmpTextFormat* format);
