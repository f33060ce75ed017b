#pragma once
// The standard handlers of the appear, disappear, wait, can-delete and
// invisible states. Appear and disappear start their controls' animations
// and finish at once, so the dialog passes through them within one call
// while the looks go on animating.

#include "gui/dialog/GDialogState.h"

class GDialogStandardAppear : public GDialogState {
 public:
  // Every control plays its appear, then the dialog moves on to Normal.
  int Enter() override;
  GString GetName() const override { return "GDialogStandardAppear"; }
};

class GDialogStandardDisappear : public GDialogState {
 public:
  // Every control plays its disappear, then the dialog moves on to CanDelete.
  int Enter() override;
  GString GetName() const override { return "GDialogStandardDisappear"; }
};

class GDialogStandardWait : public GDialogState {
 public:
  GString GetName() const override { return "GDialogStandardWait"; }
};

class GDialogStandardCanDelete : public GDialogState {
 public:
  // Hides every control; the dialog stays here until the stack deletes it.
  int Enter() override;
  GString GetName() const override { return "GDialogStandardCanDelete"; }
};

class GDialogStandardInvisible : public GDialogState {
 public:
  // Hides every control.
  int Enter() override;
  GString GetName() const override { return "GDialogStandardInvisible"; }
};
