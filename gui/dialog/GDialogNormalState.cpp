/*
 * Handles input while a dialog is in its normal state. Mouse events find a control by position and
 * move the focus, which follows the pointer. Characters and keys go to the separate keyboard
 * control, which changes on a press or in Enter, while clipboard keys act on the focused control.
 * Both are kept in the shared data block, and the event handlers do nothing with a null block.
 */
#include "gui/dialog/GDialogNormalState.h"

#include "gui/core/ControlInput.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "platform/files/PlatformUtils.h"

namespace {

enum GameKey { kEnter = 10, kEsc = 11, kCopy = 26, kPaste = 27, kCut = 28 };

// The initialiser does the work: it registers the class during static initialisation, so that a
// dialog file can name it.
[[maybe_unused]] const int kRegistered = RegisterDialogState<GDialogNormalState>("GDialogNormalState");

}  // namespace

int GDialogNormalState::Enter() {
  if (data == nullptr) return 0;
  for (int i = 0; i < data->GetControlCount(); ++i) data->GetControl(i)->Reset();
  GBaseControl* control = data->defaultControl;
  const int index = control != nullptr ? data->controls.Find(control) : -1;
  if (index < 0) return 1;
  // Set directly, not through SetFocusIndex, so the default control gets Focus without the hidden,
  // disabled and CanFocus tests.
  data->focusIndex = index;
  control->Focus();
  if (control->IsContainer() == 0 && control->WantsKeys() != 0) data->SetKeyFocusControl(control);
  return 1;
}

int GDialogNormalState::OnLButtonDown(int x, int y) {
  if (data == nullptr) return 0;
  const int index = TopmostTakingInput(*data, x, y);
  GBaseControl* pressed = data->GetControl(index);
  if (pressed != nullptr) {
    pressed->OnLButtonDown(x, y);
    data->SetFocusIndex(index);
    pressed->Activate();
  }
  if (pressed != nullptr && pressed->WantsKeys() != 0) {
    TakeKeyboard(*pressed, x, y);
  } else if (pressed != nullptr && !KeepsTyping(data->keyboardControl)) {
    data->SetKeyFocusControl(nullptr);
  }
  return pressed != nullptr ? 1 : 0;
}

// A text field that has the keyboard keeps it through a press on a button
// (or anything else that takes no keys): the player clicks an arrow or a
// check box and types on, as in any desktop dialog, where otherwise the
// characters would go nowhere until the field is clicked again.
bool GDialogNormalState::KeepsTyping(GBaseControl* keyboard) {
  return IsUsable(keyboard) && keyboard->IsContainer() == 0 && keyboard->WantsKeys() != 0;
}

void GDialogNormalState::TakeKeyboard(GBaseControl& pressed, int x, int y) {
  if (pressed.IsContainer() == 0) {
    data->SetKeyFocusControl(&pressed);
    return;
  }
  // For a container the keyboard goes to the child found under the point; a null result would
  // release the keyboard.
  data->SetKeyFocusControl(GBaseGroupControl::InnermostUnder(&pressed, x, y));
}

int GDialogNormalState::OnLButtonUp(int x, int y) {
  if (data == nullptr) return 0;
  GBaseControl* focused = data->GetFocusedControl();
  if (focused != nullptr) focused->OnLButtonUp(x, y);
  // A release may change check marks; a group that had one checked control
  // keeps one.
  const int group = focused != nullptr ? focused->GetGroup() : 0;
  // Remembered before the mark is cleared. If the second of three controls is checked, this is 1;
  // when the release checks another control, that one stays, and when it checks none, position 1
  // is checked again. A group with nothing checked gives -1 and stays unchecked.
  const int checked = group > 0 ? data->CheckedPositionInGroup(group) : -1;
  if (group > 0) data->UncheckFirstInGroup(group);
  ReleaseUnderPoint(*data, x, y);
  SettlePressed(*data, [this](GBaseControl* control) { return data->HoldsKeyboard(control); });
  if (group > 0 && !data->GroupHasChecked(group)) data->CheckPositionInGroup(group, checked);
  return 0;
}

int GDialogNormalState::OnMouseMove(int x, int y) {
  if (data == nullptr) return 0;
  GBaseControl* focused = data->GetFocusedControl();
  if (focused != nullptr) focused->OnMouseMove(x, y);
  const int index = TopmostTakingInput(*data, x, y);
  if (index < 0) {
    data->SetFocusIndex(-1);
    return 1;
  }
  GBaseControl* hovered = data->GetControl(index);
  if (hovered != focused) hovered->OnMouseMove(x, y);
  // Compares with the index as it is now, since the move handlers above may have changed it.
  // Skipping an equal index avoids calling Focus again on every move.
  if (index != data->focusIndex) data->SetFocusIndex(index);
  return 1;
}

int GDialogNormalState::OnLButtonDblClk(int x, int y) {
  GBaseControl* focused = data != nullptr ? data->GetFocusedControl() : nullptr;
  if (focused == nullptr || focused->GetDblClick() == 0) return 0;
  // Replays the double click as a release and a new press on the control itself. This state's own
  // OnLButtonDown is not involved, so focus and keyboard stay where they are.
  focused->OnLButtonUp(x, y);
  focused->OnLButtonDown(x, y);
  return 1;
}

int GDialogNormalState::OnRButtonDown(int x, int y) {
  if (data == nullptr) return 0;
  // The left button uses TopmostTakingInput instead, so where controls overlap the two buttons can
  // reach different ones. The focus does not move.
  GBaseControl* control = data->GetControl(LowestTakingInput(*data, x, y));
  if (control == nullptr) return 0;
  control->OnRButtonDown(x, y);
  return 1;
}

int GDialogNormalState::OnKeyDown(int key) {
  if (data == nullptr) return 0;
  const int gameKey = MapGameKey(key);
  const int clipboard = ClipboardKey(gameKey);
  if (clipboard >= 0) return clipboard;
  GBaseControl* keyboard = data->keyboardControl;
  // The control is given the raw key, while the decisions use the mapped one. Enter and Esc reach
  // the control too, but even if it takes them the dialog's command still runs; other keys it
  // takes end here.
  if (IsUsable(keyboard) && keyboard->OnKeyDown(key) != 0 && gameKey != kEnter && gameKey != kEsc) return 1;
  if (gameKey == kEnter) return RunDialogCommand(data->okCommand);
  if (gameKey == kEsc) return RunDialogCommand(data->escCommand);
  return 1;
}

// Returns -1 when the key should go on to the keyboard control, otherwise OnKeyDown's final
// result. A refused copy ends the key with 0, while a refused cut passes it on.
int GDialogNormalState::ClipboardKey(int gameKey) {
  GBaseControl* focused = data->GetFocusedControl();
  GBaseApp* core = data->core;
  if (!IsUsable(focused) || core == nullptr || core->GetMainWindow() == nullptr) return -1;
  char* buffer = core->GetClipboardBuffer();
  GDialogStack* window = core->GetMainWindow();
  switch (gameKey) {
    case kCopy:
      if (focused->Copy(buffer, core->GetClipboardSize()) == 0) return 0;
      window->WriteSystemClipboard();
      return 1;
    case kPaste: {
      // Has to come before Paste, which needs the length it returns.
      const int length = window->ReadSystemClipboard();
      return focused->Paste(buffer, length) != 0 ? 1 : 0;
    }
    case kCut:
      if (focused->Cut(buffer, core->GetClipboardSize()) == 0) return -1;
      window->WriteSystemClipboard();
      return 1;
    default:
      return -1;
  }
}

int GDialogNormalState::RunDialogCommand(const GWideString& commands) {
  if (commands.IsEmpty()) return 0;
  if (data->core != nullptr) data->core->RunCommandString(commands.Narrow());
  return 1;
}

int GDialogNormalState::OnChar(int ch) {
  // Goes to the keyboard control, not the focused one, so moving the pointer over other controls
  // does not redirect typing.
  if (data != nullptr && IsUsable(data->keyboardControl)) data->keyboardControl->OnChar(ch);
  return 1;
}

int GDialogNormalState::OnKeyUp(int key) {
  if (data != nullptr && IsUsable(data->keyboardControl)) data->keyboardControl->OnKeyUp(key);
  return 1;
}

int GDialogNormalState::Update() {
  if (data == nullptr || dialog == nullptr) return 0;
  // Hidden and disabled controls are stepped too. Repainting comes last so that changes made here
  // show in the same step.
  for (int i = 0; i < data->GetControlCount(); ++i) data->GetControl(i)->Update();
  dialog->Repaint(0);
  return 1;
}
