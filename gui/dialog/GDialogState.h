#pragma once
// A dialog passes its input and its per-frame step to the handler of its
// current state. Every dialog has six: appear, normal, disappear, wait,
// can-delete and invisible, each of a class its dialog file names or a
// standard one. The dialog owns its handlers.

#include "base/text/GString.h"

class GDialog;
class GDialogData;

class GDialogState {
 public:
  // The ids of the six states; 0 for a handler that is none of its dialog's.
  enum Id { kNone = 0, kAppear = 1, kNormal = 2, kDisappear = 3, kWait = 4, kCanDelete = 5, kInvisible = 6 };

  GDialogState() = default;
  GDialogState(const GDialogState&) = delete;
  GDialogState& operator=(const GDialogState&) = delete;
  virtual ~GDialogState() = default;

  virtual int Enter() { return 0; }
  // Called before the dialog switches to the state with that id.
  virtual int Leave(int /*newStateId*/) { return 0; }
  // Ends the state: the queue is let through again and the dialog moves on
  // to the state that follows. Nothing for a handler without a dialog.
  virtual int Finish();
  virtual int OnLButtonDown(int /*x*/, int /*y*/) { return 0; }
  virtual int OnLButtonDblClk(int /*x*/, int /*y*/) { return 0; }
  virtual int OnMouseHover(int /*x*/, int /*y*/) { return 0; }
  virtual int OnMouseMove(int /*x*/, int /*y*/) { return 0; }
  virtual int OnLButtonUp(int /*x*/, int /*y*/) { return 0; }
  virtual int OnKeyDown(int /*key*/) { return 0; }
  virtual int OnChar(int /*ch*/) { return 0; }
  virtual int OnKeyUp(int /*key*/) { return 0; }
  virtual int OnRButtonDown(int /*x*/, int /*y*/) { return 0; }
  // The per-frame step while the dialog is the top of the stack.
  virtual int Update() { return 0; }
  virtual GString GetName() const { return name; }
  virtual void SetName(const char* text) { name = GString(text); }

  // Binds the handler to its dialog; 1.
  int Init(GDialog* owner, GDialogData* block);
  GDialog* GetDialog() const { return dialog; }
  GDialogData* GetData() const { return data; }

 protected:
  GDialog* dialog = nullptr;
  GDialogData* data = nullptr;

 private:
  GString name;
};
