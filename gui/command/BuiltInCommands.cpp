/*
 * Implements small commands that open, close, repaint and fade dialogs or control which queued
 * commands may run. A command gets its target through Init, which mostly answers 0 for an unusable
 * one, and acts on it in Execute. The dialog commands share OpenDialog and FindTarget. Commands
 * that start an appearing or disappearing dialog raise the invoker's priority threshold to
 * kHighPriority, and the cancel and unlock commands clear it.
 */
#include "gui/command/BuiltInCommands.h"

#include <cstring>
#include <new>

#include "base/text/TextRoutines.h"
#include "gui/core/GBaseApp.h"
#include "host/window/EndRequest.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogStack.h"
#include "platform/files/PlatformUtils.h"

namespace {

// Copies a name of at most 49 characters; 0 for a longer one. A null or
// empty name leaves `out` empty and succeeds.
int CopyName(char (&out)[kDialogNameSize], const char* text) {
  out[0] = '\0';
  if (text == nullptr) return 1;
  // A name of 49 characters still fits with its terminator; a longer one is refused, since a
  // shortened name could match another dialog. `out` is then empty, which FindTarget reads as the
  // top dialog, so a command whose Init returned 0 must not be executed.
  if (std::strlen(text) >= kDialogNameSize) return 0;
  StrCopy(out, text);
  return 1;
}

}  // namespace

int GEmptyCommand::Execute() {
  AlertBox("PREVED! GEmptyCommand executed!");
  return 1;
}

int GWindowCommand::Init(GDialogStack* window) {
  mainWindow = window;
  return window != nullptr ? 1 : 0;
}

int GCloseCommand::Execute() {
  if (mainWindow == nullptr) return 0;
  mainWindow->Close();
  return 1;
}

int GChangeSkinCommand::Execute() {
  if (mainWindow == nullptr) return 0;
  return mainWindow->ReloadDialogs();
}

int GCancelWaitCommand::Init(GCommandInvoker* commandInvoker) {
  invoker = commandInvoker;
  return invoker != nullptr ? 1 : 0;
}

// Uses the invoker without a check, so Init must have returned 1.
int GCancelWaitCommand::Execute() {
  invoker->ClearPriorityThreshold();
  return 1;
}

int GWaitEndStateCommand::Init(GCommandInvoker* commandInvoker, const char* value) {
  invoker = commandInvoker;
  // Without a value the threshold is kHighPriority; the text "5" gives 5.
  threshold = value != nullptr ? StrToInt(value) : kHighPriority;
  return invoker != nullptr ? 1 : 0;
}

int GWaitEndStateCommand::Execute() {
  invoker->SetPriorityThreshold(threshold);
  return 1;
}

int GUnLockCommand::Init(GBaseApp* owner) {
  core = owner;
  return 1;
}

// Succeeds even without a core or invoker, as there is then no threshold to clear. The invoker is
// looked up at this moment, not in Init.
int GUnLockCommand::Execute() {
  if (core != nullptr && core->GetCommandInvoker() != nullptr)
    core->GetCommandInvoker()->ClearPriorityThreshold();
  return 1;
}

int GShowDialogCommand::Init(GBaseApp* owner, const char* dialogFile) {
  core = owner;
  if (core == nullptr || dialogFile == nullptr || dialogFile[0] == '\0') return 0;
  return CopyName(fileName, dialogFile);
}

// The dialog belongs to this method until PushDialog hands it to the stack, so a failed OpenEx
// deletes it here. `data` is written only on success.
GDialog* GShowDialogCommand::OpenDialog(GDialogData** data) {
  GDialogStack* window = core->GetMainWindow();
  // A program asked to end opens no screen: it would only delay the end,
  // which the desktop waits for a few seconds at most.
  if (window == nullptr || host::EndRequested()) return nullptr;
  GDialog* dialog = new (std::nothrow) GDialog;
  if (dialog == nullptr) return nullptr;
  GDialogData* opened = dialog->OpenEx(core, fileName);
  if (opened == nullptr) {
    delete dialog;
    return nullptr;
  }
  window->PushDialog(dialog);
  if (data != nullptr) *data = opened;
  return dialog;
}

void GShowDialogCommand::HoldQueueWhileAppearing(GDialog* dialog) {
  if (dialog->IsAppear() != 0 && core->GetCommandInvoker() != nullptr) {
    core->GetCommandInvoker()->SetPriorityThreshold(kHighPriority);
  }
}

int GShowDialogCommand::Execute() {
  GDialog* dialog = OpenDialog(nullptr);
  if (dialog == nullptr) return 0;
  HoldQueueWhileAppearing(dialog);
  return 1;
}

int GShowDialogHookCommand::Execute() {
  GDialogData* data = nullptr;
  GDialog* dialog = OpenDialog(&data);
  if (dialog == nullptr) return 0;
  // The hook runs with the dialog already on the stack and before its appearing state is read, so
  // a state changed by the hook is taken into account.
  OnDialogShown(dialog, data);
  HoldQueueWhileAppearing(dialog);
  return 1;
}

int GDialogCommand::Init(GDialogStack* window, const char* dialogName) {
  mainWindow = window;
  if (mainWindow == nullptr) return 0;
  return CopyName(name, dialogName);
}

GDialog* GDialogCommand::FindTarget() {
  if (mainWindow == nullptr) return nullptr;
  return name[0] != '\0' ? mainWindow->FindDialogByName(name) : mainWindow->GetTopDialog();
}

int GCloseDialogCommand::Execute() {
  GDialog* target = FindTarget();
  if (target == nullptr) return 0;
  // A named dialog is only marked as deletable and stays on the stack here. Without a name the
  // target is the top dialog, which is marked if needed and popped at once.
  if (name[0] != '\0') {
    target->SetStateCanDelete();
    return 1;
  }
  if (target->IsCanDelete() == 0) target->SetStateCanDelete();
  mainWindow->PopDialog();
  return 1;
}

// Unlike GCloseDialogCommand this never pops, and a name given to Init selects that dialog instead
// of the top one.
int GCloseTopCommand::Execute() {
  GDialog* target = FindTarget();
  if (target == nullptr) return 0;
  target->SetStateCanDelete();
  return 1;
}

int GRepaintTopDialogCommand::Execute() {
  GDialog* target = FindTarget();
  if (target == nullptr) return 0;
  target->Repaint(0);
  return 1;
}

int GDisappearDialogCommand::InitWithCore(GBaseApp* owner, const char* dialogName) {
  core = owner;
  if (core == nullptr) return 0;
  return Init(core->GetMainWindow(), dialogName);
}

// Needs InitWithCore, not Init alone, because the invoker is reached through core. A dialog
// already disappearing or deletable gives 0, so the effect is not started twice.
int GDisappearDialogCommand::Execute() {
  GDialog* target = FindTarget();
  if (target == nullptr || target->IsCanDelete() != 0 || target->IsDisappear() != 0) return 0;
  target->SetStateDisappear();
  // Asks again because the threshold should rise only if the dialog really entered the
  // disappearing state.
  if (target->IsDisappear() != 0) core->GetCommandInvoker()->SetPriorityThreshold(kHighPriority);
  return 1;
}
