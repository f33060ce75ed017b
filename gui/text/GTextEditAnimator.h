#pragma once
// The text edit look that draws with a TrueType font: the edit's visible
// window goes into a TrueType text label.

#include "base/text/GWideString.h"
#include "gui/text/GCaretEditAnimator.h"
#include "gui/text/GTextLabel.h"

class GBaseApp;

class GTextEditAnimator : public GCaretEditAnimator {
 public:
  GTextEditAnimator();
  ~GTextEditAnimator() override;

  // The background, the caret, then the text on top.
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void Update() override;
  int IsFinished() override { return 1; }
  void SetPos(int px, int py) override;
  GPoint16 GetPos() const override;
  int Save(GDataset* node) override;

  void SetShownText(const GWideString& shown) override { label.SetText(shown); }
  void SetText(const GWideString& newText) override;
  void PlaceCaretAt(int px, int py) override;

  // Reads the look; 0 (nothing usable) without a box of more than one
  // pixel each way.
  int Load(GDataset* node, GBaseApp* core);

  GStTtfTextLabelAnimator& GetLabel() { return label; }
  GSprite* GetBackground() const { return background.get(); }

 private:
  int LineHeight();
  // The text's offset below the box's top, centring the line in the insets.
  int TextOffsetY();
  int TextTop() const override { return y; }

  GStTtfTextLabelAnimator label;
  int lineHeight = 0;
  GWideString fontFile;
  GWideString firstText;
  int textColour = -1;
  int fontSize = 8;
};
