#pragma once
// A button look with a caption in a bitmap font over the button's three
// bitmaps. Each button state (normal, active, pressed) may give the caption
// its own font, layout, colour and offset from the look's position, read
// from the "Animator" element and its "NormalState", "ActiveState" and
// "PressState" children; a state without a font leaves the caption as it
// was. Without "ID" the caption stands alone.

#include <cstdint>

#include "graphics/font/GBmpTextSprite.h"
#include "gui/looks/GStButtonAnimator.h"

class GBmpFont;
class GBmpFontManager;
class GDictionary;

class GStBmpFontButtonAnimator : public GStButtonAnimator {
 public:
  enum CaptionState { kNormal = 0, kActive, kPressed, kCaptionStates };

  struct StateLook {
    GBmpFont* font = nullptr;
    GBmpTextFormat format;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int colour = 0;
  };

  ~GStBmpFontButtonAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  // The look's keys and a "NormalState", "ActiveState" and "PressState"
  // child each (reused when the node has them); the states' colours and
  // cell layout are not kept.
  int Save(GDataset* node) override;
  void Load(GDataset* node, GBitmapStore* store, GBmpFontManager* fonts, GDictionary* dictionary);

  const GBmpTextSprite* GetCaption() const { return caption; }
  const StateLook& GetStateLook(int i) const { return looks[i]; }

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  // One reading of the font keys over the running defaults.
  void ReadState(GDataset* node, GBmpFontManager* fonts, StateLook& running, StateLook& into);
  // The keys of one state that Save keeps: font name, space and letter
  // widths, offset.
  static void SaveState(GDataset* node, const StateLook& look);
  void ShowBitmap(int frame);
  void ApplyState(int i);

  GBmpTextSprite* caption = nullptr;
  StateLook looks[kCaptionStates];
  int translate = 1;
  GWideString captionKey;
};
