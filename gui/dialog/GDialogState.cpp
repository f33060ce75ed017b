/*
 * Binds a state handler to its dialog and ends the state, clearing the invoker's priority
 * threshold before the dialog moves on.
 */
#include "gui/dialog/GDialogState.h"

#include "gui/core/GBaseApp.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"

int GDialogState::Init(GDialog* owner, GDialogData* block) {
  dialog = owner;
  data = block;
  return 1;
}

int GDialogState::Finish() {
  if (dialog == nullptr) return 1;
  GBaseApp* core = dialog->GetControlData()->core;
  if (core != nullptr && core->GetCommandInvoker() != nullptr)
    core->GetCommandInvoker()->ClearPriorityThreshold();
  // Comes last, since it may enter the next state's handler within this call.
  dialog->NextState();
  return 1;
}
