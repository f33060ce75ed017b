#pragma once
// A button look with a caption in a TrueType face centred on the button's
// three bitmaps (or standing alone without "ID"). The caption is rendered
// once into a dynamic slot of the store and shown by one sprite centred on
// its point; it hides, shows, dims and restores with the button. A font
// file that cannot be opened leaves the caption empty.

#include <cstdint>
#include <memory>

#include "graphics/sprite/GSprite.h"
#include "gui/GStButtonAnimator.h"
#include "platform/GRect.h"

class GDictionary;
class GTtfFont;

class GStTtfButtonAnimator : public GStButtonAnimator {
 public:
  GStTtfButtonAnimator();
  ~GStTtfButtonAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  void SetCenter(int x, int y) override;
  int Save(GDataset* node) override;
  // The button's frames; the caption goes to the middle of the button.
  int SetFrames(GBitmapStore* store, int16_t normal, int16_t hover, int16_t pressed) override;
  // Opens the face and renders the caption key's text; 1 when it rendered.
  virtual int InitCaption(GBitmapStore* store, int x, int y, const GWideString& key, int colour,
                          const char* fontFile, int size);
  virtual void MoveTextOffset(int16_t dx, int16_t dy);
  // Renders a new text (translated by the caption rule).
  virtual void SetCaption(const GWideString& text);
  virtual void SetCaptionKey(const GWideString& key) { captionKey = key; }
  virtual GWideString GetCaption() const { return shownText; }
  virtual GWideString GetCaptionKey() const { return captionKey; }

  void SetDictionary(GDictionary* words) { dictionary = words; }
  const GSprite& GetCaptionSprite() const { return captionSprite; }
  // Where the caption image covers the screen; empty without one.
  GRect GetCaptionBox() const;

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  void RenderCaption();
  void FreeCaptionImage();
  void PlaceCaption(int px, int py);

  std::unique_ptr<GTtfFont> font;
  GSprite captionSprite;
  int captionSlot = -1;
  int16_t offsetX = 0;
  int16_t offsetY = 0;
  GWideString captionKey;
  GWideString shownText;
  GWideString fontFile;
  int fontSize = 18;
  int colour = 0;
  int translate = 1;
  GDictionary* dictionary = nullptr;
  bool captionShown = false;
};
