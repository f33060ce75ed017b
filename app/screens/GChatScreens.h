#pragma once
// The window states and listeners of the online chat and the login screen.
//
// The chat screen joins the lobby's chat when it is entered, binds its list
// and edit to the application's chat input and listens to the lobby for the
// chat's player count. It leaves the chat through its close button, and
// when it goes it stops listening and unbinds the chat input, so that
// nothing the lobby sends later can reach its controls.

#include "app/online/GMultiplayerClient.h"
#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialogNormalState.h"

class GBaseControl;
class GChatInput;
class GGameApp;

class GChatNormalState : public GDialogNormalState, public GMultiplayerListener {
 public:
  ~GChatNormalState() override;
  int Enter() override;
  // A character typed while another control has the keyboard goes into the
  // chat edit; Enter sends the line.
  int OnChar(int ch) override;
  // Brings the lines that arrived since the last frame into view first.
  int Update() override;
  GString GetName() const override { return "GChatNormalState"; }

  void OnChatCount(const GWideString& count) override;

 private:
  void LeaveLobbyChat();

  GGameApp* app = nullptr;
  GMultiplayerClient* client = nullptr;
  GChatInput* chatInput = nullptr;
  GBaseControl* online = nullptr;
  GBaseControl* list = nullptr;
};

class GChatWndControlListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override { owner = core; }
  // btnClose hides the edit and leaves the chat; every event stops here.
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog*, GDialogData*, GBaseControl*, GBaseControl*) override {
    return owner != nullptr ? 1 : 0;
  }

 private:
  GBaseApp* owner = nullptr;
};

// Keeps a list box and its slider in step: the slider shows once the lines
// fill more than a page, stands at the end as lines arrive, and moving it
// scrolls the list.
class GScrolListBoxListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override { owner = core; }
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;

 private:
  GBaseApp* owner = nullptr;
};

class GLoginNormalState : public GDialogNormalState {
 public:
  // Makes both edits inactive and, when the lobby's server cannot be
  // reached, shows "lblLobbyOffline" with the text that says so.
  int Enter() override;
  // Enter keeps the login and the password in the current profile for the
  // rest of the run (never written to the file).
  int OnKeyDown(int key) override;
  GString GetName() const override { return "GLoginNormalState"; }
};

class GLoginWndControlListener : public GControlListener {
 public:
  int OnControlEvent(GDialog*, GDialogData*, GBaseControl*, GBaseControl*) override { return 1; }
};
