/*
 * Applies one control method to all of a dialog's controls when a state is entered. Appear and
 * disappear then call Finish from inside Enter, while can-delete and invisible stay as they are.
 */
#include "gui/dialog/StandardDialogStates.h"

#include "gui/core/GBaseControl.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogStateFactory.h"

namespace {

// Without a data block it does nothing, so a handler that was never bound can still be entered.
void ForEachControl(GDialogData* data, void (GBaseControl::*operation)()) {
  if (data == nullptr) return;
  for (int i = 0; i < data->controls.Count(); ++i) ((*data->controls.At(i))->*operation)();
}

// The array exists for its initialisers, which add the classes to the factory before a dialog asks
// for them by name.
[[maybe_unused]] const int kRegistered[] = {
    RegisterDialogState<GDialogStandardAppear>("GDialogStandardAppear"),
    RegisterDialogState<GDialogStandardDisappear>("GDialogStandardDisappear"),
    RegisterDialogState<GDialogStandardWait>("GDialogStandardWait"),
    RegisterDialogState<GDialogStandardCanDelete>("GDialogStandardCanDelete"),
    RegisterDialogState<GDialogStandardInvisible>("GDialogStandardInvisible"),
};

}  // namespace

int GDialogStandardAppear::Enter() {
  ForEachControl(data, &GBaseControl::OnAppear);
  // Comes after the loop, because the following state may be entered before this call returns.
  Finish();
  return 0;
}

int GDialogStandardDisappear::Enter() {
  ForEachControl(data, &GBaseControl::OnDisappear);
  Finish();
  return 0;
}

int GDialogStandardCanDelete::Enter() {
  ForEachControl(data, &GBaseControl::Hide);
  return 0;
}

int GDialogStandardInvisible::Enter() {
  ForEachControl(data, &GBaseControl::Hide);
  return 0;
}
