/*
 * Tracks the focused control by list index and the keyboard control by pointer. The two move
 * separately, and a focus change spares the keyboard control from a reset. Check marks are handled
 * per group number.
 */
#include "gui/dialog/GDialogData.h"

#include "gui/core/GBaseControl.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/core/GControlFactory.h"

GDialogData::~GDialogData() {
  if (ownsControls != 0) DeleteControls();
}

void GDialogData::DeleteControls() {
  for (int i = 0; i < controls.Count(); ++i) delete *controls.At(i);
  controls.Free();
  delete userData;
  userData = nullptr;
  // The index and the pointers below would otherwise still refer to deleted controls.
  focusIndex = -1;
  defaultControl = nullptr;
  keyboardControl = nullptr;
}

bool GDialogData::HoldsKeyboard(GBaseControl* control) const {
  return keyboardControl != nullptr && GBaseGroupControl::InnermostFocused(control) == keyboardControl;
}

// With three controls, 3 returns at once, while -1 passes and leaves none focused. Repeating the
// current index skips the reset but can call Focus again.
void GDialogData::SetFocusIndex(int i) {
  if (i >= controls.Count()) return;
  GBaseControl* old = GetFocusedControl();
  if (old != nullptr && focusIndex != i && old->IsHidden() == 0 && old->IsDisabled() == 0 &&
      !HoldsKeyboard(old)) {
    old->Reset();
  }
  focusIndex = i;
  GBaseControl* control = GetControl(i);
  if (control != nullptr && control->IsHidden() == 0 && control->IsDisabled() == 0 &&
      control->CanFocus() != 0) {
    control->Focus();
  }
}

void GDialogData::FocusControl(GBaseControl* control) {
  const int index = controls.Find(control);
  // SetFocusIndex takes -1 as "no focus", so a control that is not listed must stop here or it
  // would clear the focus.
  if (index >= 0) SetFocusIndex(index);
}

void GDialogData::SetKeyFocusControl(GBaseControl* control) {
  if (keyboardControl != nullptr && keyboardControl != control) keyboardControl->Reset();
  keyboardControl = control;
}

GBaseControl* GDialogData::FindControl(const GWideString& name) const {
  for (int i = 0; i < controls.Count(); ++i) {
    if ((*controls.At(i))->GetName() == name) return *controls.At(i);
  }
  return nullptr;
}

void GDialogData::UncheckFirstInGroup(int group) {
  for (int i = 0; i < controls.Count(); ++i) {
    GBaseControl* control = *controls.At(i);
    if (control->GetGroup() == group && control->IsChecked() != 0) {
      control->SetChecked(0);
      return;
    }
  }
}

// With groups 2, 0, 2, 2 in the list and only the last control checked, group 2 gives 2, not list
// index 3.
int GDialogData::CheckedPositionInGroup(int group) const {
  int position = 0;
  for (int i = 0; i < controls.Count(); ++i) {
    GBaseControl* control = *controls.At(i);
    if (control->GetGroup() != group) continue;
    if (control->IsChecked() != 0) return position;
    ++position;
  }
  return -1;
}

// A position of -1 matches nothing and so unchecks the whole group.
void GDialogData::CheckPositionInGroup(int group, int position) {
  int k = 0;
  for (int i = 0; i < controls.Count(); ++i) {
    GBaseControl* control = *controls.At(i);
    if (control->GetGroup() != group) continue;
    control->SetChecked(k == position ? 1 : 0);
    ++k;
  }
}
