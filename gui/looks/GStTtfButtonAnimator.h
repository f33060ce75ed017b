#pragma once
// A button look with a caption in a TrueType face over the button's three
// bitmaps (or standing alone without "ID"). The caption is a TrueType text
// label whose lines are centred on each other and whose image is centred on
// the middle of the button, so a caption breaks at backslash-n as every
// label text does. It hides, shows, dims and restores with the button. A
// font file that cannot be opened leaves the caption empty.

#include <cstdint>

#include "gui/looks/GStButtonAnimator.h"
#include "gui/text/GTextLabel.h"
#include "platform/core/GRect.h"

class GDictionary;

class GStTtfButtonAnimator : public GStButtonAnimator {
 public:
  // Gives the caption's image slot back to the store.
  ~GStTtfButtonAnimator() override;

  // The button's sprite, then the caption above it.
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  // The button's states; the caption follows appear, hide, disable and enable.
  void SetState(int state) override;
  void Update() override { caption.Update(); }
  void SetPos(int x, int y) override;
  void SetAlpha(int alpha) override;
  void SetCenter(int x, int y) override;
  int Save(GDataset* node) override;
  // The button's frames; the caption goes to the middle of the button, and
  // its text is translated from now on.
  int SetFrames(GBitmapStore* store, int16_t normal, int16_t hover, int16_t pressed) override;
  // Sets the caption up at (x, y) with the text, colour, face file and size;
  // 1 when the face opened.
  virtual int InitCaption(GBitmapStore* store, int x, int y, const GWideString& text, int colour,
                          const char* fontFile, int size);
  virtual void MoveTextOffset(int16_t dx, int16_t dy);
  // Renders a new text (translated when the caption translates).
  virtual void SetCaption(const GWideString& text) { caption.SetText(text); }
  virtual void SetCaptionKey(const GWideString& key) { captionKey = key; }
  virtual GWideString GetCaption() { return caption.GetText(); }
  virtual GWideString GetCaptionKey() const { return captionKey; }

  GStTtfTextLabelAnimator& GetCaptionLabel() { return caption; }
  // Where the caption's image covers the screen; empty without one.
  GRect GetCaptionBox();

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  GStTtfTextLabelAnimator caption;
  int16_t offsetX = 0;
  int16_t offsetY = 0;
  GWideString captionKey;
};
