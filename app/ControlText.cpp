/*
 * Gets at a control's text and at the sprite its look draws with through run-time casts to the
 * holder interfaces, so callers need not know the concrete control class. A null pointer fails the
 * cast just as a control without the interface does.
 */
#include "app/ControlText.h"

#include "graphics/sprite/GSprite.h"
#include "gui/GBaseControl.h"
#include "gui/GCAnimator.h"

int SetControlText(GBaseControl* control, const GWideString& text) {
  auto* holder = dynamic_cast<GTextHolder*>(control);
  if (holder == nullptr) return 0;
  holder->SetHeldText(text);
  return 1;
}

GWideString GetControlText(GBaseControl* control) {
  auto* holder = dynamic_cast<GTextHolder*>(control);
  return holder != nullptr ? holder->GetHeldText() : GWideString();
}

void SetLookAlpha(GBaseControl* control, int alpha) {
  if (control != nullptr && control->GetAnimator() != nullptr) control->GetAnimator()->SetAlpha(alpha);
}

GSprite* LookSprite(GBaseControl* control) {
  if (control == nullptr) return nullptr;
  auto* holder = dynamic_cast<GSpriteHolder*>(control->GetAnimator());
  return holder != nullptr ? holder->GetLookSprite() : nullptr;
}

void MarkForRedraw(GBaseControl* control) {
  // LookSprite has already dealt with a null control, a missing look and a look without a sprite.
  if (GSprite* sprite = LookSprite(control)) sprite->drawnFrame = GFixed::FromInt(-1);
}
