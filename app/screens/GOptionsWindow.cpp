/*
 * Shows the profile's settings in a dialog and puts changes into effect while it is open. Enter
 * fills the controls from the profile store, and the listener writes switches, volumes and bubble
 * skins straight back to that store. Accept therefore mostly has to save, while Cancel has to
 * bring back a snapshot. The interface skin is the exception: it stays in the radio group until
 * Accept, and SelectedSkin reads it from there. Each interface skin has its own bubble skin, so
 * the preview, the arrows and Accept go through BubbleSkinOf with the selected skin.
 */
#include "app/screens/GOptionsWindow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "app/screens/GMenuStates.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/controls/GButton.h"
#include "gui/controls/GCheckBox.h"
#include "gui/controls/GRadioGroup.h"
#include "gui/controls/GSliderBar.h"
#include "gui/core/ControlInput.h"
#include "gui/core/GBaseControl.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "host/shell/w32shell.h"
#include "host/system/w32module.h"
#include "host/window/w32keyboard.h"
#include "host/window/w32keys.h"
#include "platform/files/GRegistryKey.h"
#include "platform/files/PlatformUtils.h"

namespace {

const int kRegistered = RegisterDialogState<GOptionsWndNormalState>("GOptionsWndNormalState");

// Windows keeps the current user's screensaver as a file path in this value; without the value
// none is chosen.
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kScreenSaverValue = "SCRNSAVE.EXE";
constexpr const char* kScreenSaverFile = "zembra.scr";
constexpr int kOnButtonClick = 1;

// The order Tab walks; names inside "SkinSelector" are found in the group.
const char* const kTabOrder[] = {"cbMusic",
                                 "slMusic",
                                 "cbSound",
                                 "slSound",
                                 "cbFullscreen",
                                 "cbScreenSaver",
                                 "rbSkin0",
                                 "rbSkin1",
                                 "rbSkin2",
                                 "btn_arrow_left_buble",
                                 "btn_arrow_right_buble",
                                 "btnAccept",
                                 "btnCancel"};

// Null when the dialog has no such control or it is not a radio group, so callers can treat both
// cases as "no skin choice".
GRadioGroup* Selector(GDialogData* data) {
  return dynamic_cast<GRadioGroup*>(ControlNamed(data, "SkinSelector"));
}

// A control of the dialog, or one inside the skin selector.
GBaseControl* FindAnywhere(GDialogData* data, const char* name) {
  if (GBaseControl* control = ControlNamed(data, name)) return control;
  GRadioGroup* group = Selector(data);
  return group != nullptr ? group->FindChild(name) : nullptr;
}

// A slider follows its switch: disabled while off, released and shown on.
void FollowSwitch(GBaseControl* slider, int on) {
  if (slider == nullptr) return;
  if (on == 0) {
    slider->Disable();
  } else {
    slider->Reset();
  }
}

void SetSlider(GBaseControl* control, int volume) {
  // The profile keeps volumes at a hundred times the slider's scale: 7500 puts the slider at 75.
  // OnNotify multiplies by 100 on the way back.
  if (auto* slider = dynamic_cast<GSliderBar*>(control)) slider->SetValue(static_cast<int16_t>(volume / 100));
}

void SetTicked(GBaseControl* control, int ticked) {
  if (control != nullptr) control->SetChecked(ticked != 0 ? 1 : 0);
}

void ShowBubblePreview(GGameApp& app, GDialogData* data, int bubbleSkin) {
  GBaseControl* picture = ControlNamed(data, "BubleVolImg");
  GSprite* sprite = LookSprite(picture);
  GBitmapStore* store = app.GetBitmapStore();
  if (sprite == nullptr || store == nullptr) return;
  const int first = store->FindByName("BUBLESKINS", 0, -1);
  if (first < 0) return;
  // The bubble pictures are taken to follow one another in the store: if the first is at index 40,
  // bubble skin 2 shows index 42.
  sprite->frame = GFixed::FromInt(first + bubbleSkin);
  MarkForRedraw(picture);
}

bool IsButton(GBaseControl* control) { return dynamic_cast<GButton*>(control) != nullptr; }

// Until the player has earned the screensaver its caption is dimmed and the
// note says what earns it; without a reward score there is nothing to say.
void ShowScreenSaverNote(GGameApp& app, GDialogData* data, bool earned) {
  SetLookAlpha(ControlNamed(data, "lblScreenSaver"), earned ? 255 : 128);
  GBaseControl* note = ControlNamed(data, "lblScreenSaverNote");
  if (note == nullptr) return;
  const int score = app.GetOpenScreenSaverScore();
  if (earned || score <= 0) {
    note->Hide();
    return;
  }
  // With a score of 5000 the fallback text reads "Solo score 5000 earns it".
  SetControlText(note, FillIn(app.DictionaryText("optScreenSaverNote", "Solo score %d earns it"), "%d",
                              GWideString(score, 10)));
  // Brings the note back if an earlier call had hidden it.
  note->Reset();
}

}  // namespace

// --- settings ---

namespace options {

// Returns a reference so that the arrows can change the profile's value in place. A number other
// than 1 or 2 falls back to the field of skin 0.
int32_t& BubbleSkinOf(GProfileStore& p, int skin) {
  switch (skin) {
    case 1:
      return p.iCurrBubleSkin1;
    case 2:
      return p.iCurrBubleSkin2;
    default:
      return p.iCurrBubleSkin0;
  }
}

// Folders count from 1 while iCurrSkin counts from 0, so skin 0 is checked with n = 1. A skin
// counts as installed when its bmst.bin exists and is not empty.
int IsInterfaceSkinInstalled(int n) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/Skin%d/bmst.bin", GGameApp::kInterfaceFolder, n);
  return GetFileLength(path) > 0 ? 1 : 0;
}

// The right arrow counts down and the left one up, and both wrap: right from 0 gives kBubbleSkins
// - 1, and left from there gives 0 again.
int StepBubbleSkin(int current, bool rightArrow) {
  if (rightArrow) return current - 1 < 0 ? kBubbleSkins - 1 : current - 1;
  return current + 1 > kBubbleSkins - 1 ? 0 : current + 1;
}

int IsGameScreenSaverActive() {
  GRegistryKey key;
  key.Open(HKEY_CURRENT_USER, kDesktopKey, false, true);
  if (key.failed != 0) return 0;
  char value[1024] = {};
  key.ReadString(kScreenSaverValue, value, sizeof value);
  // A value that is missing or empty means that no screensaver is chosen.
  if (key.failed != 0 || value[0] == '\0') return 0;
  // Only the file name is compared, without regard to case, so the folder and spelling in the
  // registry do not matter: "C:\WINDOWS\system32\ZEMBRA.SCR" matches.
  const char* slash = std::strrchr(value, '\\');
  const char* file = slash != nullptr ? slash + 1 : value;
  return strcasecmp(file, kScreenSaverFile) == 0 ? 1 : 0;
}

// Switching on writes the full path of the screensaver file and switching off deletes the value.
// The result tells whether the registry took the setting, and the caller reports a false one.
bool SetGameScreenSaver(bool on) {
  GRegistryKey key;
  key.Open(HKEY_CURRENT_USER, kDesktopKey, false, false);
  if (key.failed != 0) return false;
  if (!on) {
    key.DeleteValue(kScreenSaverValue);
    if (key.failed == 0) return true;
    // A delete fails too when there was nothing to delete: only a value
    // still there is a setting not written.
    char value[1] = {};
    key.ReadString(kScreenSaverValue, value, sizeof value);
    return key.failed != 0;
  }
  char windows[host::kPathBytes] = {};
  const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  // GetWindowsDirectoryA returns 0 on failure and the size it needs when the buffer is too small;
  // in both cases there is no usable path, so nothing is written.
  if (length == 0 || length >= sizeof windows) return false;
  const std::string path = std::string(windows) + "\\system32\\" + kScreenSaverFile;
  key.WriteString(kScreenSaverValue, path.c_str());
  // The result covers the registry write alone. The call below, which turns screensavers on in the
  // running system, does not change it.
  const bool written = key.failed == 0;
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0);
  return written;
}

}  // namespace options

// --- window state ---

int GOptionsWndNormalState::Enter() {
  (void)kRegistered;
  GDialogNormalState::Enter();
  GGameApp* app = GameAppOf(*this);
  if (app == nullptr || data == nullptr) return 0;
  GProfileStore& p = app->GetProfileStore();

  GBaseControl* music = ControlNamed(data, "slMusic");
  FollowSwitch(music, p.iMusic);
  SetSlider(music, p.iMusicVolume);
  GBaseControl* sound = ControlNamed(data, "slSound");
  FollowSwitch(sound, p.iSound);
  SetSlider(sound, p.iSoundVolume);

  SetTicked(ControlNamed(data, "cbMusic"), p.iMusic);
  SetTicked(ControlNamed(data, "cbSound"), p.iSound);
  SetTicked(ControlNamed(data, "cbFullscreen"), p.iFullScreen);
  if (GBaseControl* saver = ControlNamed(data, "cbScreenSaver")) {
    // The tick shows what the system has set now, not the profile's iAbleScreensaver, because the
    // setting can be changed outside the game.
    const bool earned = IsScreenSaverEnabled() == 1;
    if (earned) {
      SetTicked(saver, options::IsGameScreenSaverActive());
      saver->SetEnabled(1);
    } else {
      SetTicked(saver, 0);
      saver->Disable();
    }
    ShowScreenSaverNote(*app, data, earned);
  }
  SetTicked(ControlNamed(data, "cbShowTip"), p.iShowHelp);
  ShowBubblePreview(*app, data, options::BubbleSkinOf(p, p.iCurrSkin));

  if (GRadioGroup* group = Selector(data)) {
    // The names count differently: n = 1 stands for "rbSkin0", "lblSkin1", "imgSkin1" and the
    // folder Skin1. One buffer serves all three names, so each control is looked up before the
    // next name is written.
    for (int n = 1; n <= options::kInterfaceSkins; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "rbSkin%d", n - 1);
      GBaseControl* radio = group->FindChild(name);
      std::snprintf(name, sizeof name, "lblSkin%d", n);
      GBaseControl* label = ControlNamed(data, name);
      std::snprintf(name, sizeof name, "imgSkin%d", n);
      GBaseControl* picture = ControlNamed(data, name);
      // A skin lacking one of its three controls is passed over, and the others are still set up.
      if (radio == nullptr || label == nullptr || picture == nullptr) continue;
      // A skin that is not installed stays visible but cannot be picked, and its label is drawn at
      // half strength.
      if (options::IsInterfaceSkinInstalled(n) != 0) {
        radio->Reset();
        picture->Reset();
        SetLookAlpha(label, 255);
      } else {
        radio->Disable();
        label->Disable();
        picture->Disable();
        SetLookAlpha(label, 128);
      }
    }
    // The group's items count from 0, as iCurrSkin does, so no shift is needed here.
    group->SelectItem(static_cast<int16_t>(p.iCurrSkin));
  }
  SetLookAlpha(ControlNamed(data, "lblMusic"), 255);
  return 0;
}

int GOptionsWndNormalState::OnKeyDown(int key) {
  if (data == nullptr) return 0;
  if (key == VK_TAB) {
    // The high bit of GetKeyState is set while the key is held, so Shift+Tab walks backwards.
    MoveKeyFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? -1 : 1);
    return 1;
  }
  // Goes through the Cancel button, so the listener restores the profile just as it does for a
  // click.
  if (key == VK_ESCAPE) return PressControl("btnCancel");
  // Enter presses the button that has the keys; anywhere else it accepts
  // (space ticks boxes).
  if (key == VK_RETURN && !IsButton(data->keyboardControl)) return PressControl("btnAccept");
  return GDialogNormalState::OnKeyDown(key);
}

// Finds the focused control in the Tab order, then steps from there to the next usable one. The
// caller must have checked data.
void GOptionsWndNormalState::MoveKeyFocus(int step) {
  constexpr int count = static_cast<int>(sizeof kTabOrder / sizeof kTabOrder[0]);
  GBaseControl* current = data->keyboardControl;
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (current != nullptr && FindAnywhere(data, kTabOrder[i]) == current) at = i;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the remainder from going negative: from 0 a step of -1 gives (0 - 1 + 13)
    // % 13 = 12. With nothing focused at is -1; forwards that leads to 0, but backwards the sum
    // would give 11 and miss the last name, hence the separate case.
    at = at < 0 && step < 0 ? count - 1 : (at + step + count) % count;
    GBaseControl* next = FindAnywhere(data, kTabOrder[at]);
    // Missing and unusable controls are skipped. The loop goes round the order once at most, and
    // if nothing is usable the focus stays where it was.
    if (!IsUsable(next)) continue;
    // The mouse's focus goes, so that one control shows the highlight.
    data->SetFocusIndex(-1);
    data->SetKeyFocusControl(next);
    next->SetFocused(1);
    return;
  }
}

// Sends a whole stroke of the space key, so the press runs through the control's own key handling.
// Returns 0 when the control cannot be used, which leaves the key unhandled.
int GOptionsWndNormalState::PressControl(const char* name) {
  GBaseControl* control = ControlNamed(data, name);
  if (!IsUsable(control)) return 0;
  control->OnKeyDown(VK_SPACE);
  control->OnKeyUp(VK_SPACE);
  return 1;
}

// --- listener ---

void GOptionsWndControlListener::SetOwner(GBaseApp* core) {
  GControlListener::SetOwner(core);
  app = dynamic_cast<GGameApp*>(core);
  if (app == nullptr) return;
  GProfileStore& p = app->GetProfileStore();
  // Kept because the arrows overwrite the profile's value; Accept compares with this one to see
  // whether the bubbles have changed.
  rememberedBubbleSkin = options::BubbleSkinOf(p, p.iCurrSkin);
}

// Falls back to the profile's skin when there is no group, nothing is selected (-1) or the index
// is out of range, so the result can be used as a skin number. Needs app to be set.
int GOptionsWndControlListener::SelectedSkin(GDialogData* data) const {
  GRadioGroup* group = Selector(data);
  const int selected = group != nullptr ? group->GetItemIndex() : -1;
  if (selected >= 0 && selected < options::kInterfaceSkins) return selected;
  return app->GetProfileStore().iCurrSkin;
}

int GOptionsWndControlListener::OnNotify(GDialog*, GDialogData*, GBaseControl* control, GBaseControl*) {
  auto* slider = dynamic_cast<GSliderBar*>(control);
  if (app == nullptr || slider == nullptr) return 0;
  GProfileStore& p = app->GetProfileStore();
  // The reverse of SetSlider: position 75 is stored as 7500.
  const int volume = static_cast<int16_t>(slider->GetValue()) * 100;
  if (control->GetName() == "slMusic") {
    p.iMusicVolume = volume;
    if (GMusicScheme* music = app->GetMusicScheme()) music->ApplyVolume();
  } else if (control->GetName() == "slSound") {
    p.iSoundVolume = volume;
    // The effects follow their volume at once, so the sample is heard at it.
    app->RunCommandNow("cmUpdateSound", "");
    if (GSfxScheme* sfx = app->GetSfxScheme()) sfx->Play(kOnButtonClick);
  }
  return 0;
}

void GOptionsWndControlListener::Accept(GDialogData* data) {
  GProfileStore& p = app->GetProfileStore();
  // Without a skin selector there is no skin to change, so the profile is saved and neither the
  // menu nor the background is touched from here.
  if (Selector(data) == nullptr) {
    p.SaveCurrentProfile();
    return;
  }
  const int skin = SelectedSkin(data);
  const int bubbles = options::BubbleSkinOf(p, skin);
  // iCurrSkin still holds the skin in use, as the radio group does not write to it. If the dialog
  // opened with bubble skin 2, stepping to 3 forces a reload, but stepping on and back to 2 does
  // not.
  if (skin == p.iCurrSkin && bubbles == rememberedBubbleSkin) {
    app->RunCommand("cmShowMainMenu", "main_menu.xml");
    p.SaveCurrentProfile();
  } else {
    // The choice is stored before the reload and saved after it, so the profile on disk names the
    // new skin.
    p.iCurrSkin = skin;
    // Reloads the pictures and every open dialog, then reopens the menu.
    app->ChangeSkin(skin, bubbles);
    p.SaveCurrentProfile();
  }
  // Accept also closes the background the options stand on, which the
  // dialog file's command leaves open (on purpose: it would otherwise lie
  // under the menu for the rest of the run). It closes only now: a skin
  // change needs an open dialog to rebuild until the menu is back.
  app->RunCommand("cmCloseDialog", "bg_wnd");
}

int GOptionsWndControlListener::OnControlEvent(GDialog*, GDialogData* data, GBaseControl* control,
                                               GBaseControl*) {
  if (app == nullptr || control == nullptr) return 0;
  GProfileStore& p = app->GetProfileStore();
  // A copy, because the name is tested again at the end, when a skin change in Accept may already
  // have rebuilt the dialog and its controls.
  const GWideString name = control->GetName();
  // Comes before both branches below, so the profile is unlocked by the time Accept saves it or
  // Cancel restores it.
  if (name == "btnCancel" || name == "btnAccept") app->UnlockProfile();

  if (name == "cbMusic") {
    p.iMusic = control->IsChecked();
    FollowSwitch(ControlNamed(data, "slMusic"), p.iMusic);
  } else if (name == "cbSound") {
    p.iSound = control->IsChecked();
    FollowSwitch(ControlNamed(data, "slSound"), p.iSound);
  } else if (name == "cbFullscreen") {
    p.iFullScreen = control->IsChecked();
    app->RunCommand("cmFullScreen", "");
  } else if (name == "btn_arrow_right_buble" || name == "btn_arrow_left_buble") {
    // The arrows change the bubbles of the skin selected in the group, even if it is not yet the
    // one in use: with skin 1 picked and skin 0 active, iCurrBubleSkin1 changes.
    int32_t& bubbles = options::BubbleSkinOf(p, SelectedSkin(data));
    bubbles = options::StepBubbleSkin(bubbles, name == "btn_arrow_right_buble");
  } else if (name == "btnAccept") {
    Accept(data);
  } else if (name == "btnCancel") {
    // The switches, volumes and bubble skins were written to the store as they changed, so the
    // snapshot has to undo them before the profile is loaded again.
    p.RestoreSnapshot();
    app->RunCommand("cmLoadProfile", "");
  } else if (name == "cbScreenSaver") {
    p.iAbleScreensaver = control->IsChecked();
    // The system setting is written as soon as the box is clicked, without waiting for Accept, and
    // a failed write is reported at once.
    if (!options::SetGameScreenSaver(p.iAbleScreensaver != 0)) app->ReportSettingsSaveFailure();
  }
  // Runs after every control event, so a music or sound switch stored above takes effect without a
  // command of its own.
  app->RunCommand("cmUpdateSound", "");

  // The names are tested first, so after Accept or Cancel data is not used again. Choosing another
  // skin also changes the picture, as each skin has its own bubbles.
  if ((name == "SkinSelector" || name == "btn_arrow_right_buble" || name == "btn_arrow_left_buble") &&
      Selector(data) != nullptr)
    ShowBubblePreview(*app, data, options::BubbleSkinOf(p, SelectedSkin(data)));
  return 0;
}
