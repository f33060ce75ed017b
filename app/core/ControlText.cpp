/*
 * Reads and writes control texts and finds the sprite of a control's look, trying the holder
 * interface first and then the concrete label, edit and animator classes. FillIn is separate from
 * the controls: it builds a text from a template and a value.
 */
#include "app/core/ControlText.h"

#include "graphics/sprite/GSprite.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/looks/GStStaticLabelAnimator.h"
#include "gui/text/GTextEdit.h"
#include "gui/text/GTextLabel.h"

int SetControlText(GBaseControl* control, const GWideString& text) {
  if (control == nullptr) return 0;
  if (auto* holder = dynamic_cast<GTextHolder*>(control)) {
    holder->SetHeldText(text);
    return 1;
  }
  // SetText runs on every other control, whatever its kind; the result then tells whether it was a
  // label or an edit, so 0 does not mean that the call was skipped.
  control->SetText(text);
  return dynamic_cast<GTextLabel*>(control) != nullptr || dynamic_cast<GTextEdit*>(control) != nullptr ? 1
                                                                                                       : 0;
}

GWideString GetControlText(GBaseControl* control) {
  if (auto* holder = dynamic_cast<GTextHolder*>(control)) return holder->GetHeldText();
  if (auto* label = dynamic_cast<GTextLabel*>(control)) return label->GetText();
  if (auto* edit = dynamic_cast<GTextEdit*>(control)) return edit->GetText();
  // Also reached for a null control, since every cast above then gives null.
  return GWideString();
}

void SetLookAlpha(GBaseControl* control, int alpha) {
  if (control != nullptr && control->GetAnimator() != nullptr) control->GetAnimator()->SetAlpha(alpha);
}

GSprite* LookSprite(GBaseControl* control) {
  if (control == nullptr) return nullptr;
  GCAnimator* look = control->GetAnimator();
  if (auto* holder = dynamic_cast<GSpriteHolder*>(look)) return holder->GetLookSprite();
  if (auto* picture = dynamic_cast<GStStaticLabelAnimator*>(look)) return picture->GetSprite();
  if (auto* background = dynamic_cast<GStBackgroundAnimator*>(look)) return background->GetSprite();
  return nullptr;
}

void MarkForRedraw(GBaseControl* control) {
  if (GSprite* sprite = LookSprite(control)) sprite->drawnFrame = GFixed::FromInt(-1);
}

GWideString FillIn(const GWideString& text, const char* marker, const GWideString& value) {
  const GWideString mark(marker);
  const int at = text.Find(mark);
  if (at < 0) return text;
  GWideString out = text.SubString(0, at);
  out.Append(value);
  // For "Level %d of 9" and "12", at is 6 and the marker is 2 long, so the tail starts at 8 and
  // has 13 - 6 - 2 = 5 characters, giving "Level 12 of 9". Later markers stay, so a text with
  // several needs one call for each.
  out.Append(text.SubString(at + mark.Length(), text.Length() - at - mark.Length()));
  return out;
}
