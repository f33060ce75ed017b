/*
 * Gives controls their default behaviour. Hit tests and look states are passed to the look, and
 * without one they give 0 or do nothing; a click goes to the event sink and then to the listeners.
 * The look is deleted with the control or when another replaces it, while the sink and listeners
 * must stay alive as long as clicks can reach them.
 */
#include "gui/core/GBaseControl.h"

#include "base/data/GDataset.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlEventSink.h"

GBaseControl::~GBaseControl() { delete animator; }

void GBaseControl::SetFocused(int flag) { focused = flag; }

int GBaseControl::Save(GDataset* node) {
  node->SetAttributeString("Type", type);
  node->SetAttributeInt("IsContainer", IsContainer() != 0 ? 1 : 0);
  return 1;
}

void GBaseControl::SetAnimator(GCAnimator* look) {
  // Setting the current look again must not delete it, or animator would point at freed memory.
  if (look == animator) return;
  delete animator;
  animator = look;
}

int GBaseControl::HitTest(int x, int y) { return animator != nullptr ? animator->HitTestBounds(x, y) : 0; }

int GBaseControl::HitTestRegion(int x, int y) {
  return animator != nullptr ? animator->HitTestRegion(x, y) : 0;
}

void GBaseControl::SetOnClick(const char* text) {
  // Null keeps the earlier command; an empty string clears it.
  if (text != nullptr) onClick = text;
}

void GBaseControl::SetAnimatorClass(const char* text) {
  if (text != nullptr) animatorClass = text;
}

void GBaseControl::SetLookState(int state) {
  if (animator != nullptr) animator->SetState(state);
}

void GBaseControl::AddListener(GBaseControlListener* listener) {
  if (listener != nullptr) listeners.Append(listener);
}

GBaseControlListener* GBaseControl::GetListener(int i) const {
  return i >= 0 && i < listeners.Count() ? *listeners.At(i) : nullptr;
}

void GBaseControl::NotifyClick() {
  if (eventSink != nullptr) eventSink->OnControlEvent(this);
  for (int i = 0; i < listeners.Count(); ++i) (*listeners.At(i))->OnClick(this);
}
