#pragma once
// How a list of controls takes the mouse, shared by a dialog's normal state
// and a group control. A list gives GetControlCount(), GetControl(i), its
// focus index and SetFocusIndex(i). A control takes input when it is
// neither disabled nor hidden and can take the focus; the topmost control
// is the last in the list.

#include "gui/core/GBaseControl.h"

inline bool IsUsable(GBaseControl* control) {
  return control != nullptr && control->IsDisabled() == 0 && control->IsHidden() == 0;
}

inline bool TakesInput(GBaseControl* control) { return IsUsable(control) && control->CanFocus() != 0; }

// The index of the topmost control under the point that takes input, or -1.
template <class List>
int TopmostTakingInput(const List& list, int x, int y) {
  for (int i = list.GetControlCount() - 1; i >= 0; --i) {
    GBaseControl* control = list.GetControl(i);
    if (control->HitTest(x, y) != 0 && TakesInput(control)) return i;
  }
  return -1;
}

// The index of the lowest control under the point that takes input, or -1.
template <class List>
int LowestTakingInput(const List& list, int x, int y) {
  for (int i = 0; i < list.GetControlCount(); ++i) {
    GBaseControl* control = list.GetControl(i);
    if (control->HitTest(x, y) != 0 && TakesInput(control)) return i;
  }
  return -1;
}

// Every control under the point that takes input, from the top down, gets
// the release and then the focus, so the lowest of them ends up focused.
template <class List>
void ReleaseUnderPoint(List& list, int x, int y) {
  for (int i = list.GetControlCount() - 1; i >= 0; --i) {
    GBaseControl* control = list.GetControl(i);
    if (control->HitTest(x, y) == 0 || !TakesInput(control)) continue;
    control->OnLButtonUp(x, y);
    if (i == list.focusIndex) {
      control->Focus();
    } else {
      list.SetFocusIndex(i);
    }
  }
}

// Controls still pressed after a release: the focused one is focused again,
// the others are reset unless `keep` says otherwise.
template <class List, class Keep>
void SettlePressed(List& list, Keep keep) {
  for (int i = 0; i < list.GetControlCount(); ++i) {
    GBaseControl* control = list.GetControl(i);
    if (control->IsPressed() == 0) continue;
    if (i == list.focusIndex) {
      control->Focus();
    } else if (!keep(control)) {
      control->Reset();
    }
  }
}
