/*
 * Keeps the open dialogs in a list and hands input and the frame step to `top` alone. Left-button
 * and move input passes through TakeOrHold, which gives it at once or queues it, and OnUpdate
 * gives out what it can of the queue at its end; other input goes straight to the top dialog.
 * Deletion works by polling: a dialog reports that it can be deleted, and a later frame removes it
 * and wakes the one that becomes top. `top` and the repaint queue hold plain pointers, so both are
 * put right before a dialog is deleted.
 */
#include "gui/dialog/GDialogStack.h"

#include <cstring>

#include "gui/core/GBaseApp.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"

GDialogStack::~GDialogStack() {
  DeleteDialogs();
  // The core goes last: dialogs are built with it, and a state that finishes reaches the command
  // invoker through it.
  delete core;
}

void GDialogStack::DeleteDialogs() {
  for (int i = 0; i < dialogs.Count(); ++i) delete *dialogs.At(i);
  dialogs.Free();
  top = nullptr;
}

int GDialogStack::SetApp(GBaseApp* app) {
  core = app;
  return 1;
}

void GDialogStack::OnUpdate(int /*elapsedMs*/) {
  if (top == nullptr) {
    heldInput.clear();  // nothing was there to take it
    return;
  }
  // Runs before the commands and the repaints, so neither meets a dialog that had already finished
  // when the frame began.
  const bool deleted = DeleteFinishedDialogs();
  if (core != nullptr && core->GetCommandInvoker() != nullptr) core->GetCommandInvoker()->Execute(-1);
  ProcessPendingRepaints();
  // In a frame that deleted a dialog the top one is not updated; its first update comes with the
  // next frame.
  if (!deleted && top != nullptr) top->Update();
  if (top != lastReportedTop) {
    lastReportedTop = top;
    OnTopChanged(top);
  }
  // The new frame's allowance starts here, before the held input is given, so a held press uses up
  // the allowance and a fresh press waits behind it.
  pressTaken = 0;
  releaseTaken = 0;
  GiveHeldInput();
}

bool GDialogStack::DeleteFinishedDialogs() {
  bool deleted = false;
  for (int i = dialogs.Count() - 1; i >= 0; --i) {
    // Removing a dialog calls into dialogs, so the index is checked against the count again in
    // case the list shrank by more than one.
    if (i >= dialogs.Count() || (*dialogs.At(i))->IsCanDelete() == 0) continue;
    RemoveDialogAt(i);
    deleted = true;
  }
  return deleted;
}

void GDialogStack::OnLButtonDown(int x, int y) { TakeOrHold({miPress, x, y}); }
void GDialogStack::OnLButtonUp(int x, int y) { TakeOrHold({miRelease, x, y}); }
void GDialogStack::OnLButtonDblClk(int x, int y) { TakeOrHold({miDoubleClick, x, y}); }

void GDialogStack::TakeOrHold(const MouseInput& input) {
  // Once anything is held, all later left-button and move input queues behind it, or a move could
  // overtake the press before it. Clicks P1 R1 P2 R2 P3 R3 within one frame: P1 and R1 are given
  // at once, P2 and R2 at the end of that frame, P3 and R3 at the end of the next.
  if (heldInput.empty() && !TakenThisFrame(input.kind)) {
    Give(input);
    return;
  }
  // A run of moves is one move to where the last ended.
  if (input.kind == miMove && !heldInput.empty() && heldInput.back().kind == miMove) {
    heldInput.back() = input;
    return;
  }
  // A full queue still lets a move replace a move at its end, since that case returned above.
  if (heldInput.size() < kMostHeldInput) heldInput.push_back(input);
}

bool GDialogStack::TakenThisFrame(MouseInputKind kind) const {
  return (kind == miPress && pressTaken != 0) || (kind == miRelease && releaseTaken != 0);
}

void GDialogStack::Give(const MouseInput& input) {
  // Marked before the handler runs, so a press that arrives while it is still running is held. It
  // counts even when there is no dialog to take it.
  if (input.kind == miPress) pressTaken = 1;
  if (input.kind == miRelease) releaseTaken = 1;
  if (top == nullptr) return;
  switch (input.kind) {
    case miPress:
      top->OnLButtonDown(input.x, input.y);
      break;
    case miRelease:
      top->OnLButtonUp(input.x, input.y);
      break;
    case miDoubleClick:
      top->OnLButtonDblClk(input.x, input.y);
      break;
    case miMove:
      top->OnMouseMove(input.x, input.y);
      break;
  }
}

void GDialogStack::GiveHeldInput() {
  while (!heldInput.empty() && !TakenThisFrame(heldInput.front().kind)) {
    // Copied and removed before it is given: the handler may add to the queue or clear it, which
    // would spoil a reference into it.
    const MouseInput next = heldInput.front();
    heldInput.erase(heldInput.begin());
    Give(next);
  }
}

void GDialogStack::OnRButtonDblClk(int x, int y) {
  if (top != nullptr) top->OnRButtonDblClk(x, y);
}

void GDialogStack::OnKeyDown(int key) {
  if (top != nullptr) top->OnKeyDown(key);
}

void GDialogStack::OnKeyUp(int key) {
  if (top != nullptr) top->OnKeyUp(key);
}

void GDialogStack::OnChar(int ch) {
  if (top != nullptr) top->OnChar(ch);
}

void GDialogStack::OnMouseMove(int x, int y) { TakeOrHold({miMove, x, y}); }

void GDialogStack::OnActivate() {
  heldInput.clear();
  GAppWindow::OnActivate();
}

void GDialogStack::OnRButtonDown(int x, int y) {
  if (top != nullptr) top->OnRButtonDown(x, y);
}

void GDialogStack::OnRButtonUp(int x, int y) {
  if (top != nullptr) top->OnRButtonUp(x, y);
}

int GDialogStack::PushDialog(GDialog* dialog) {
  // Read before the append, while the last entry is still the old top. The new dialog must not be
  // null.
  GDialog* previous = dialogs.Count() > 0 ? *dialogs.At(dialogs.Count() - 1) : nullptr;
  dialogs.Append(dialog);
  // Only a dialog in Normal is set waiting; one that is finishing keeps its state and can still be
  // deleted.
  if (previous != nullptr && previous->IsNormal() != 0) previous->SetStateWait();
  top = dialog;
  dialog->Activate();
  OnPushing(previous, dialog);
  dialog->SetStateAppear();
  for (int i = 0; i < dialogs.Count(); ++i) (*dialogs.At(i))->SetVeil(0);
  if (top->IsPopup() == 0) return 0;
  top->SetVeil(1);
  return 1;
}

int GDialogStack::PopDialog() {
  // The last dialog is never popped; the count returned, 1 or 0, tells the caller that nothing
  // changed.
  if (dialogs.Count() <= 1) return dialogs.Count();
  GDialog* old = *dialogs.Pop();
  top = *dialogs.At(dialogs.Count() - 1);
  if (top->IsWait() != 0) top->SetStateNormal();
  // The old dialog has left the list but is deleted only after both hooks, which still use it.
  old->OnRemoved();
  top->OnUncovered(old);
  ForgetPendingRepaint(old);
  delete old;
  return dialogs.Count();
}

int GDialogStack::RemoveDialogAt(int index) {
  if (index < 0 || index >= dialogs.Count()) return dialogs.Count();
  GDialog* removed = *dialogs.At(index);
  // The dialog below takes over; for index 0 it is the last in the list. With a single dialog that
  // is the removed one itself, so the next line sets `top` to null. Removing a dialog that is not
  // on top leaves `top` alone.
  if (removed == top) top = index > 0 ? *dialogs.At(index - 1) : *dialogs.At(dialogs.Count() - 1);
  if (top == removed) top = nullptr;
  if (top != nullptr && top->IsWait() != 0) top->SetStateNormal();
  removed->OnRemoved();
  if (top != nullptr) top->OnUncovered(removed);
  // A pointer left in the queue would have RedrawAll called on a deleted dialog.
  ForgetPendingRepaint(removed);
  dialogs.RemoveRange(index, 1);
  delete removed;
  if (dialogs.Count() == 0) top = nullptr;
  return dialogs.Count();
}

GDialog* GDialogStack::GetDialogAt(int index) const {
  return index >= 0 && index < dialogs.Count() ? *dialogs.At(index) : nullptr;
}

GDialog* GDialogStack::FindDialogByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < dialogs.Count(); ++i) {
    if ((*dialogs.At(i))->GetName() == name) return *dialogs.At(i);
  }
  return nullptr;
}

void GDialogStack::AddPendingRepaint(GDialog* dialog) {
  if (dialog != nullptr) pendingRepaints.Append(dialog);
}

void GDialogStack::ForgetPendingRepaint(GDialog* dialog) {
  const int index = pendingRepaints.Find(dialog);
  if (index >= 0) pendingRepaints.RemoveRange(index, 1);
}

void GDialogStack::ProcessPendingRepaints() {
  if (pendingRepaints.Count() == 0) return;
  // The highest dialog that is not finishing shows its veil when it is a
  // popup; the ones below it, down to the bottom one, hide theirs.
  int i = dialogs.Count() - 1;
  while (i > 0 && (*dialogs.At(i))->IsCanDelete() != 0) --i;
  // With main, A and B open and B finishing, i stops at 1: A shows its veil if it is a popup, and
  // B is passed over. The dialog at index 0 has its veil left as it is.
  if (i > 0) {
    GDialog* shown = *dialogs.At(i);
    shown->SetVeil(shown->IsPopup());
    for (int below = i - 1; below > 0; --below) (*dialogs.At(below))->SetVeil(0);
  }
  for (int k = 0; k < pendingRepaints.Count(); ++k) (*pendingRepaints.At(k))->RedrawAll();
  pendingRepaints.Clear();
}

int GDialogStack::ReloadDialogs() {
  if (dialogs.Count() == 0) return 0;
  // Finished dialogs go first, so that they are not built again and brought back to Normal.
  DeleteFinishedDialogs();
  if (dialogs.Count() == 0) {
    Close();
    return 0;
  }
  pendingRepaints.Clear();
  for (int i = dialogs.Count() - 1; i >= 0; --i) (*dialogs.At(i))->Clear();
  for (int i = 0; i < dialogs.Count(); ++i) {
    GDialog* dialog = *dialogs.At(i);
    dialog->Build(core);
    // Every dialog goes through Normal, then all but the last are set waiting, which is the state
    // PopDialog and RemoveDialogAt look for when they wake a dialog.
    dialog->SetStateNormal();
    if (i < dialogs.Count() - 1) dialog->SetStateWait();
    AddPendingRepaint(dialog);
  }
  top = *dialogs.At(dialogs.Count() - 1);
  ProcessPendingRepaints();
  return 1;
}

int GDialogStack::ReadSystemClipboard() {
  if (core == nullptr || core->GetClipboardBuffer() == nullptr) return 0;
  return GetClipboardText(core->GetClipboardBuffer(), static_cast<uint16_t>(core->GetClipboardSize()));
}

void GDialogStack::WriteSystemClipboard() {
  if (core == nullptr || core->GetClipboardBuffer() == nullptr) return;
  SetClipboardText(core->GetClipboardBuffer(), 0);
}
