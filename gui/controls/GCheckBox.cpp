/*
 * Turns pointer and key input into the states of a check box or radio button and picks the look
 * for each. A press moves the control from 1 to 2 or from 3 to 4; the virtual Release then chooses
 * the state that follows and whether Click runs, which is where the two controls behave
 * differently. A new control is in state 0, which a press does not change, so a call such as Reset
 * or SetChecked must come first.
 */
#include "gui/controls/GCheckBox.h"

#include "base/data/GDataset.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlFactory.h"
#include "platform/files/PlatformUtils.h"

namespace {
bool IsPressKey(int key) {
  const int game = MapGameKey(key);
  return game == 9 || game == 10;  // space, Enter
}

template <class Control>
GBaseControl* Load(GDataset* node) {
  auto* control = new Control;
  control->SetCreationNode(node);
  if (GDataset* look = node->Child("Animator")) {
    control->SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  }
  control->SetName(node->GetAttributeString("Name", ""));
  control->SetGroup(node->GetAttributeInt("Group", 0));
  const GWideString onClick = node->GetAttributeString("OnClick", "");
  if (!onClick.IsEmpty()) control->SetOnClick(onClick.Narrow());
  return control;
}
}  // namespace

void GCheckBox::Update() {
  if (animator != nullptr) animator->Update();
}

void GCheckBox::Reset() {
  // Drops a pending press without a click: 4 goes back to 3 and 2 to 1, and a new control leaves 0
  // for 1.
  SetControlState(IsChecked() != 0 ? 3 : 1);
  if (enabled == 0) SetEnabled(1);
  if (visible == 0) SetVisible(1);
  if (focused != 0) SetFocused(0);
}

void GCheckBox::SetFocused(int flag) {
  if (flag == focused) return;
  focused = flag;
  // The look changes before the listeners are told. Look gives 6 or 7 for a checked control and 16
  // or 17 for an unchecked one.
  SetLookState(Look(flag != 0 ? 6 : 7));
  for (int i = 0; i < listeners.Count(); ++i) {
    if (flag != 0) {
      (*listeners.At(i))->OnFocusGained(this);
    } else {
      (*listeners.At(i))->OnFocusLost(this);
    }
  }
}

void GCheckBox::SetControlState(int state) {
  if (state == controlState) return;
  // A frozen animator refuses the whole change, so controlState and the look do not drift apart.
  if (animator != nullptr && animator->IsFrozen() != 0) return;
  controlState = static_cast<int16_t>(state);
  switch (state) {
    case 1:
      SetLookState(focused != 0 ? 15 : 14);
      break;
    case 2:
      SetLookState(13);
      break;
    case 3:
      SetLookState(focused != 0 ? 5 : 4);
      break;
    case 4:
      SetLookState(3);
      break;
  }
}

int GCheckBox::OnLButtonDown(int x, int y) {
  if (!TakesPointer() || animator->HitTestBounds(x, y) == 0) return 0;
  pressedInside = 1;
  if (controlState == 1) SetControlState(2);
  // Cannot follow on from the line above, which leaves 2 and not 3, so one press moves one step.
  if (controlState == 3) SetControlState(4);
  return 1;
}

bool GCheckBox::Release() {
  if (controlState == 2) {
    SetControlState(3);
  } else if (controlState == 4) {
    SetControlState(1);
  } else {
    return false;
  }
  // Comes after the state change, so that a handler that asks IsChecked gets the new value.
  Click();
  return true;
}

bool GRadioButton::Release() {
  if (controlState == 2) {
    SetControlState(3);
    Click();
    return true;
  }
  if (controlState == 4) {
    SetControlState(3);  // a checked radio button stays checked, silently
    return true;
  }
  return false;
}

int GCheckBox::OnLButtonUp(int x, int y) {
  if (!TakesPointer() || animator->HitTestBounds(x, y) == 0 || pressedInside == 0) return 0;
  Release();
  pressedInside = 0;
  return 1;
}

int GCheckBox::OnMouseMove(int x, int y) {
  if (!TakesPointer()) return 0;
  if (animator->HitTestBounds(x, y) != 0) {
    // Limits the look change to the move that crosses the edge; otherwise it would be set again on
    // every move inside.
    if (hovering == 0) {
      SetLookState(Look(6));
      hovering = 1;
    }
  } else if (hovering != 0) {
    hovering = 0;
    // Focus uses look 6 too, so a focused control keeps it when the pointer leaves.
    if (focused == 0) SetLookState(Look(7));
  }
  return 1;
}

int GCheckBox::OnKeyDown(int key) {
  if (focused == 0 || !IsPressKey(key)) return 0;
  if (controlState == 3) {
    SetControlState(4);
  } else if (controlState == 1) {
    SetControlState(2);
  }
  return 1;
}

int GCheckBox::OnKeyUp(int key) {
  // Focus is not tested here: the pressed state decides, and without one Release returns false and
  // the key counts as unhandled.
  if (!IsPressKey(key)) return 0;
  return Release() ? 1 : 0;
}

int GCheckBox::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", name);
  node->SetAttributeString("OnClick", onClick);
  node->SetAttributeInt("Group", group);
  return 1;
}

void GCheckBox::SetVisible(int flag) {
  visible = flag;
  SetLookState(Look(flag != 0 ? 1 : 2));
}

void GCheckBox::SetEnabled(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  SetLookState(Look(flag != 0 ? 10 : 9));
}

GBaseControl* GCheckBox::Create(GDataset* node, GBaseApp*) { return Load<GCheckBox>(node); }

GBaseControl* GRadioButton::Create(GDataset* node, GBaseApp*) { return Load<GRadioButton>(node); }

namespace {
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("CHECKBOX", "GStCheckBoxAnimator", GCheckBox::Create),
    GControlFactory::Instance().RegisterControl("RADIO BUTTON", "GStCheckBoxAnimator", GRadioButton::Create),
};
}  // namespace
