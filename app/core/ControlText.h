#pragma once
// The game's screens write texts into whatever text control a dialog file
// put under a name (a text label, a text edit). These helpers reach the text
// of any such control and do nothing for a control without one, so a dialog
// that uses another kind of control under that name still works.

#include "base/text/GWideString.h"

class GBaseControl;
class GCAnimator;
class GSprite;

// What a control that holds a text offers.
class GTextHolder {
 public:
  virtual ~GTextHolder() = default;
  virtual void SetHeldText(const GWideString& text) = 0;
  virtual GWideString GetHeldText() const = 0;
};

// What a look that draws with one main sprite offers (labels, pictures,
// backgrounds), so that a screen can show an avatar in it or redraw it.
class GSpriteHolder {
 public:
  virtual ~GSpriteHolder() = default;
  virtual GSprite* GetLookSprite() = 0;
};

// 1 when the control holds a text and took the new one.
int SetControlText(GBaseControl* control, const GWideString& text);
// The control's text; empty for none.
GWideString GetControlText(GBaseControl* control);
// The look's alpha; nothing without a control or look.
void SetLookAlpha(GBaseControl* control, int alpha);
// The main sprite of the control's look, or null.
GSprite* LookSprite(GBaseControl* control);
// Makes the sprite layer draw the look's sprite again in the next frame.
void MarkForRedraw(GBaseControl* control);
// The text with its first `marker` (such as "%d") replaced by `value`; the
// text unchanged without one. Dictionary texts carry such markers.
GWideString FillIn(const GWideString& text, const char* marker, const GWideString& value);
