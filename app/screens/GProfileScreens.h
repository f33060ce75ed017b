#pragma once
// The profile screens. The new-user screen creates a profile (it is also
// the very first player's screen, "enter_first_player.xml"); the edit-user
// screen renames the current profile and changes its avatar; the
// select-profile screen lists every profile with its avatar, makes the
// chosen one current or marks it for deletion. Both user screens share an
// avatar picker: arrows step through the built-in avatars and the players'
// own pictures, and a button adds a picture file as a new own picture.
//
// Keyboard: in every screen Enter presses the screen's OK button and Esc its
// Cancel button, each only while it is enabled, so that the keys do what
// the mouse may do and nothing more.

#include <string>

#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialogNormalState.h"

class GBaseControl;
class GDialogData;
class GGameApp;

class GNewUserWndNormalState : public GDialogNormalState {
 public:
  int Enter() override;
  int OnKeyDown(int key) override;
  GString GetName() const override { return "GNewUserWndNormalState"; }

 protected:
  // A key pressed a button since the screen became interactive: the
  // button's commands close the screen, a second press would close more.
  int pressed = 0;
};

class GEditUserWndNormalState : public GNewUserWndNormalState {
 public:
  int Enter() override;
  GString GetName() const override { return "GEditUserWndNormalState"; }
};

class GSelectProfileWndNormalState : public GDialogNormalState {
 public:
  int Enter() override;
  int OnKeyDown(int key) override;
  GString GetName() const override { return "GSelectProfileWndNormalState"; }

 private:
  int pressed = 0;  // as in the user screens
};

class GNewUserWndControlListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override;
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;

  // Steps the selected avatar for an arrow button; 1 when the control was one.
  static int StepAvatar(GGameApp& app, const GBaseControl& control);

  // Asks for a BMP or JPEG file and keeps it, fitted into 110 x 110, as a
  // new own picture that becomes the current profile's avatar. A file of
  // another kind, or one that cannot be read or kept, adds nothing and the
  // player is told why. Always 0.
  static int AddAvatarFromFile(GGameApp& app);
  // The smallest record number without a picture file in the profile folder.
  static int NextFreePictureNumber(GGameApp& app);

 protected:
  // The avatar arrows and the add button; nothing for other controls.
  void AvatarEvent(GDialogData* data, GBaseControl& control);
  // Enables `ok` and shows the warning as the name allows; `taken` says
  // whether the name belongs to another profile.
  void ShowNameState(GDialogData* data, GBaseControl* ok, const GWideString& name, bool taken);

  GGameApp* app = nullptr;
};

class GEditUserWndControlListener : public GNewUserWndControlListener {
 public:
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
};

class GSelectProfileWndControlListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override;
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;

 private:
  GGameApp* app = nullptr;
};

// The OK button of a new-user screen: "btnOk", else "btnOk2".
GBaseControl* NewUserOkButton(GDialogData* data);

// What a picture file's name makes of it: 'B' for BMP, 'J' for JPEG (".jpg"
// or ".jpeg"), 0 for anything else. The extension is compared in capitals.
char PictureKind(const std::string& path);
