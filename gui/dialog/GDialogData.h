#pragma once
// The data block a dialog hands to its state handlers and listeners: its
// controls (owned), the focused and keyboard controls, the default control,
// the Enter and Esc command strings and the file it was built from.

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

class GBaseApp;
class GBaseControl;
class GUserData;

class GDialogData {
 public:
  GDialogData() = default;
  GDialogData(const GDialogData&) = delete;
  GDialogData& operator=(const GDialogData&) = delete;
  ~GDialogData();

  void AddControl(GBaseControl* control) { controls.Append(control); }
  int GetControlCount() const { return controls.Count(); }
  GBaseControl* GetControl(int i) const { return i >= 0 && i < controls.Count() ? *controls.At(i) : nullptr; }
  // Deletes every control and the user-data object.
  void DeleteControls();
  // Moves the focus to control i (-1: none). The control losing it is reset
  // unless it is hidden, disabled or holds the keyboard; the new one is
  // focused when it can take the focus. Nothing when i is past the list.
  void SetFocusIndex(int i);
  // Nothing for a control that is not in the list.
  void FocusControl(GBaseControl* control);
  GBaseControl* GetFocusedControl() const { return GetControl(focusIndex); }
  GBaseControl* GetKeyFocusControl() const { return keyboardControl; }
  // A different previous keyboard control is reset.
  void SetKeyFocusControl(GBaseControl* control);
  // Whether the control, or for a container its innermost focused child,
  // is the keyboard control.
  bool HoldsKeyboard(GBaseControl* control) const;
  // The first control of that name, or null.
  GBaseControl* FindControl(const GWideString& name) const;

  // The controls of a group number, counted in list order.
  void UncheckFirstInGroup(int group);
  // The position of the first checked control among those of the group; -1
  // when none is checked.
  int CheckedPositionInGroup(int group) const;
  // Checks the control at that position of the group and unchecks the others.
  void CheckPositionInGroup(int group, int position);
  bool GroupHasChecked(int group) const { return CheckedPositionInGroup(group) >= 0; }

  GBaseApp* core = nullptr;
  int ownsControls = 1;
  int renderStart = 0;
  GArray<GBaseControl*> controls;
  GUserData* userData = nullptr;
  GWideString fileName;
  int focusIndex = -1;
  GBaseControl* defaultControl = nullptr;
  GWideString escCommand;
  GWideString okCommand;
  GBaseControl* keyboardControl = nullptr;
  int blockBG = 0;
};

// The first control of that name in `data`, or null (also without data).
inline GBaseControl* ControlNamed(GDialogData* data, const char* name) {
  return data != nullptr ? data->FindControl(name) : nullptr;
}
