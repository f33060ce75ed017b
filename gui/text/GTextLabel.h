#pragma once
// The text label: a control that shows a text and takes no input. The
// control only passes texts on; its look keeps, translates, lays out and
// draws them. GStTextLabelAnimator is the base of every text look and draws
// nothing; GStTtfTextLabelAnimator renders the text with a TrueType face
// into one image of the bitmap store's dynamic slots, shown by one sprite.
//
// Texts are split into lines at the two characters backslash and n (as the
// data files and the dictionary write line breaks); a real line feed is no
// break. A text of more than two code units is looked up in the dictionary
// when the look translates, unless it starts with "~", which is dropped.

#include <cstdint>
#include <memory>

#include "base/text/GWideString.h"
#include "graphics/sprite/GSprite.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GCommonControl.h"
#include "platform/core/GRect.h"

class GBaseApp;
class GBitmapStore;
class GCfgTree;
class GDictionary;
class GImage;
class GTextFace;

class GTextLabel : public GCommonControl {
 public:
  GTextLabel() { canFocus = 0; }

  GWideString GetClassName() const override { return "GTextLabel"; }
  void Update() override;
  void Reset() override { SetVisible(1); }
  void SetFocused(int) override {}
  void Focus() override {}
  void Activate() override {}
  void OnAppear() override { SetLookState(1); }
  void OnDisappear() override { SetLookState(2); }
  int IsIdle() override { return visible == 1 ? 1 : 0; }
  int IsFocused() override { return 0; }
  int IsPressed() override { return 0; }
  int OnKeyDown(int) override { return 0; }
  int OnKeyUp(int) override { return 0; }
  int OnChar(int) override { return 0; }
  // The base attributes, then "Name".
  int Save(GDataset* node) override;
  void SetControlState(int) override {}
  void SetVisible(int flag) override;
  void SetEnabled(int flag) override;

  // Through the look; nothing (empty) without a text look.
  void SetText(const GWideString& text) override;
  virtual GWideString GetText();
};

class GStTextLabelAnimator : public GCAnimator {
 public:
  GStTextLabelAnimator() { lookState = -1; }

  void AttachToLayer(GSpriteLayer*) override {}
  void DetachFromLayer(GSpriteLayer*) override {}
  void SetState(int state) override;
  void Update() override {}
  void SetPos(int, int) override {}
  void SetCenter(int, int) override {}
  int IsFinished() override { return 1; }

  virtual GSprite* GetSprite() { return nullptr; }
  virtual void SetText(const GWideString&) {}
  virtual GWideString GetText() { return GWideString(); }

 protected:
  GWideString text;
};

class GStTtfTextLabelAnimator : public GStTextLabelAnimator {
 public:
  GStTtfTextLabelAnimator();
  ~GStTtfTextLabelAnimator() override;

  void AttachToLayer(GSpriteLayer* layer) override;
  // Also frees the image slot: a label attached again renders anew.
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void SetPos(int px, int py) override;
  void SetAlpha(int alpha) override { sprite.alpha = static_cast<uint8_t>(alpha); }
  void SetCenter(int cx, int cy) override;
  int Save(GDataset* node) override;
  GSprite* GetSprite() override { return &sprite; }
  // Translates, lays out and renders the text (once per call).
  void SetText(const GWideString& newText) override;
  GWideString GetText() override { return text; }

  // Recolours the rendered image without rendering again; nothing without one.
  virtual void SetColor(int newColour);
  virtual int GetColor() { return static_cast<int>(colour); }
  // Each value is taken when it is 0, 1 or 2 (left, centre, right).
  virtual void SetAlign(int textAlignment, int positionAlignment);
  virtual void SetFixedHeight(int h) { fixedHeight = static_cast<int16_t>(h); }
  virtual int GetFixedHeight() { return fixedHeight; }
  virtual GRect GetBox() { return box; }
  virtual int HasBox() { return hasBox; }
  virtual void SetTranslate(int on) { translate = on; }
  virtual int IsTranslate() { return translate; }
  virtual int GetLineColor(int) { return static_cast<int>(colour); }
  // Makes the whole image transparent before a render.
  virtual void ClearImage();
  // Reads the look from its "Animator" element; 0 when the font file named
  // cannot be opened.
  virtual int Load(GDataset* node, GBitmapStore* imageStore, GDictionary* dict);
  virtual int LoadFromCfg(GCfgTree* node, GBitmapStore* imageStore, GDictionary* dict);

  // Sets the look up; 0 without a store or text, or when the font file
  // cannot be opened. A box of more than one pixel each way is the fixed
  // box, otherwise the label is as large as its text.
  int Init(GBitmapStore* imageStore, int px, int py, const GWideString& first, int textColour,
           const char* fontFile, int size, const GRect* fixedBox);

  // Gives the image slot back to the store; the label shows nothing until
  // its next SetText.
  void FreeImage();
  void SetDictionary(GDictionary* dict) { dictionary = dict; }
  GImage* GetImage() const { return image; }
  int GetSlot() const { return slot; }
  const GWideString& GetFontFile() const { return fontFile; }
  GTextFace* GetFace() const { return face.get(); }
  int GetFontSize() const { return fontSize; }
  // Sizes of one line in this look's face and size.
  void MeasureLine(const GWideString& line, int* width, int* height) const;

  // The longest side of a label's image, far beyond any screen: a text or a
  // box from a file cannot ask for gigabytes.
  static constexpr int kMaxImageSide = 4096;

 protected:
  // Where the sprite shows the image (its global index).
  void ShowImage();
  // Splits a text into lines at backslash-n, empty lines dropped.
  static GArray<GWideString> Lines(const GWideString& text);

  GSprite sprite;
  int shown = 0;  // the look state asks for the text to be seen
  int16_t slot = -1;
  GBitmapStore* store = nullptr;
  GImage* image = nullptr;
  uint32_t colour = 0;
  int16_t fixedHeight = 0;
  int16_t fontSize = 18;
  int16_t textAlign = 0;
  int16_t positionAlign = 0;
  int hasBox = 0;
  GRect box;
  std::unique_ptr<GTextFace> face;
  int translate = 0;
  GDictionary* dictionary = nullptr;
  GWideString fontFile;
};

// Reads a colour attribute: hexadecimal after "0x", decimal otherwise.
int ReadColourAttribute(GDataset* node, const char* name, int fallback);
// A colour as looks write it: "0x" and upper-case hexadecimal digits.
GWideString ColourText(uint32_t colour);
// The text after a leading "~", or the dictionary's translation, for texts
// of more than two code units; others unchanged.
GWideString TranslateText(const GWideString& text, GDictionary* dictionary);
