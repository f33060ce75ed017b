#pragma once
// The screen that creates a profile, also shown for the very first player
// ("enter_first_player.xml"): a name edit, an avatar picker stepping through
// the built-in avatars and the players' own pictures, and OK/Cancel.

#include "gui/GControlListener.h"
#include "gui/GDialogNormalState.h"

class GBaseControl;
class GDialogData;
class GGameApp;

class GNewUserWndNormalState : public GDialogNormalState {
 public:
  int Enter() override;
  GString GetName() const override { return "GNewUserWndNormalState"; }
};

class GNewUserWndControlListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override;
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;

  // Steps the selected avatar for an arrow button; 1 when the control was one.
  static int StepAvatar(GGameApp& app, const GBaseControl& control);

 protected:
  GGameApp* app = nullptr;
};

// The OK button of a new-user screen: "btnOk", else "btnOk2".
GBaseControl* NewUserOkButton(GDialogData* data);
