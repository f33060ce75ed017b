#pragma once
// The state in which the user works with a dialog. Controls are hit-tested
// from the topmost (the last in the list) down; a control takes input when
// it is neither disabled nor hidden and can take the focus. A press goes to
// the topmost such control under the point, which takes the focus and, when
// it wants keys, the keyboard. A press that no control takes (an empty area,
// a disabled control) leaves the keyboard where it is; one on a control that
// wants no keys takes it from any control but a text field, which keeps
// typing. A release goes to the focused control and to
// every such control under the point. Copy, paste and cut go to the focused
// control through the system clipboard, Enter and Esc run the dialog's
// command strings.

#include "base/text/GWideString.h"
#include "gui/dialog/GDialogState.h"

class GBaseControl;

class GDialogNormalState : public GDialogState {
 public:
  // Resets every control and focuses the default control.
  int Enter() override;
  int OnLButtonDown(int x, int y) override;
  int OnLButtonDblClk(int x, int y) override;
  int OnMouseHover(int x, int y) override { return OnMouseMove(x, y); }
  int OnMouseMove(int x, int y) override;
  int OnLButtonUp(int x, int y) override;
  int OnKeyDown(int key) override;
  int OnChar(int ch) override;
  int OnKeyUp(int key) override;
  int OnRButtonDown(int x, int y) override;
  // Updates every control, then renders and presents what changed.
  int Update() override;
  GString GetName() const override { return "GDialogNormalState"; }

 protected:
  void TakeKeyboard(GBaseControl& pressed, int x, int y);
  // Whether the keyboard control keeps the keyboard through a press on a
  // control that wants no keys: a usable text field does.
  static bool KeepsTyping(GBaseControl* keyboard);
  // The clipboard keys; -1 when the key goes on to the keyboard control.
  int ClipboardKey(int gameKey);
  int RunDialogCommand(const GWideString& commands);
};
