#pragma once
// The options window ("options.xml"): music and effects on/off and their
// volumes, full screen, the game's screensaver as the desktop's screensaver,
// the interface skin and, per interface skin, its bubble skin. Volumes, full
// screen and the screensaver take effect as the player clicks; the skins are
// applied and the profile saved on Accept; Cancel gives the profile back as
// it was when the window opened (the snapshot "cmReflectProfile" took).
//
// Keyboard: Tab and Shift+Tab walk the controls, space presses the one that
// has the keys, the arrow keys move a slider, Enter accepts (or presses the
// button that has the keys) and Esc cancels.

#include <cstdint>

#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialogNormalState.h"

class GBaseControl;
class GDialogData;
class GGameApp;
class GProfileStore;

namespace options {

constexpr int kBubbleSkins = 8;
constexpr int kInterfaceSkins = 3;

// The profile's bubble skin of interface skin `skin` (0..2); skin 0's for
// any other index.
int32_t& BubbleSkinOf(GProfileStore& profiles, int skin);
// 1 when interface skin n (1..3) has a non-empty "bmst.bin".
int IsInterfaceSkinInstalled(int n);
// The bubble skin one arrow step away, wrapping within 0..7: the right
// arrow steps down, the left arrow up.
int StepBubbleSkin(int current, bool rightArrow);

// The desktop's screensaver setting ("SCRNSAVE.EXE" of the user's
// "Control Panel\Desktop" key): whether it names the game's screensaver,
// and switching it to the game's screensaver (and the desktop's
// screensaver on) or off. A key that cannot be opened leaves everything as
// it is. SetGameScreenSaver returns false when the setting could not be
// written (switching off what is already off is no failure).
int IsGameScreenSaverActive();
bool SetGameScreenSaver(bool on);

}  // namespace options

class GOptionsWndNormalState : public GDialogNormalState {
 public:
  int Enter() override;
  int OnKeyDown(int key) override;
  GString GetName() const override { return "GOptionsWndNormalState"; }

 private:
  // Gives the keys to the next (step 1) or previous (-1) usable control.
  void MoveKeyFocus(int step);
  // Presses and releases a button with the keyboard, as a click.
  int PressControl(const char* name);
};

class GOptionsWndControlListener : public GControlListener {
 public:
  // Remembers the bubble skin of the current interface skin, so that Accept
  // can tell whether anything needs reloading.
  void SetOwner(GBaseApp* core) override;
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;

  int GetRememberedBubbleSkin() const { return rememberedBubbleSkin; }

 private:
  // The interface skin chosen in "SkinSelector", else the profile's.
  int SelectedSkin(GDialogData* data) const;
  void Accept(GDialogData* data);

  GGameApp* app = nullptr;
  int rememberedBubbleSkin = 0;
};
