/*
 * Runs the screens that create a player and edit one: the dialog states prepare the controls and
 * turn Enter and Esc into button presses, and the listeners check the name and save the profile. A
 * change in "edName" reaches OnNotify, which switches OK and the warning; the OK button reaches
 * OnControlEvent, which checks the name again before it writes to the profile store. The avatar
 * picker works on the app's selected avatar, which Enter takes from the current profile and OK
 * copies back. The edited name kept in the app links the edit state to its listener, so Enter has
 * to store it before any name is checked.
 */
#include "app/screens/GProfileScreens.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/screens/GMenuStates.h"
#include "app/core/UserPictures.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GPictureLoader.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseControl.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "host/core/w32base.h"
#include "host/window/w32keys.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {

// The sum is only there to run both registrations while the program's statics are set up; the
// value itself is not used.
const int kRegistered = RegisterDialogState<GNewUserWndNormalState>("GNewUserWndNormalState") +
                        RegisterDialogState<GEditUserWndNormalState>("GEditUserWndNormalState");

// What MapGameKey answers for Enter and Esc, not the window system's key codes.
constexpr int kGameKeyEnter = 10;
constexpr int kGameKeyEsc = 11;
// Both the limit given to the picture loader and the side of the stored picture, so a fitted
// picture always has room in its frame.
constexpr int kPictureSide = 110;
// Behind a picture that is not square, so that every avatar is 110 x 110.
constexpr uint8_t kPictureMargin = 0x20;
// The dialog filters on patterns, and names on Linux keep their case.
constexpr char kPictureFilter[] =
    "Images (*.bmp | *.jpg)\0*.bmp;*.jpg;*.jpeg;*.BMP;*.JPG;*.JPEG;*.Bmp;*.Jpg;*.Jpeg\0";

// Only draws: the app's selected avatar stays as it is, so callers set that themselves.
void ShowAvatar(GGameApp& app, GDialogData* data, int id) {
  if (GBaseControl* picture = ControlNamed(data, "AvatarVolImg"))
    app.SetAvatarSprite(LookSprite(picture), id);
}

// A name of blanks alone would make a row that shows nothing.
bool IsBlankName(GWideString name) {
  // Trimming one side is enough, for a name of blanks alone becomes empty. The name is a copy, so
  // the caller's keeps its leading blanks.
  name.TrimLeft();
  return name.IsEmpty();
}

GWideString Text(GGameApp& app, const char* key, const char* fallback) {
  return app.DictionaryText(key, fallback);
}

// Why a picture was not added: in the log, and to the player in one Alert
// box that names the file (on purpose: a file chosen that silently adds
// nothing looks like a broken button). The texts mark the file's place with
// %s and break lines at a backslash and an n.
void Refuse(GGameApp& app, const char* key, const char* fallback, std::string path) {
  // The file as the player's system writes it.
  std::replace(path.begin(), path.end(), '\\', '/');
  GWideString told = Text(app, key, fallback);
  // The box gets real line breaks, the log a space so that the entry stays on one line. Both
  // replacements come before the path is filled in, so they touch the text alone.
  GWideString logged = told;
  told.ReplaceAll(GWideString("\\n"), GWideString("\n"));
  logged.ReplaceAll(GWideString("\\n"), GWideString(" "));
  if (app.GetLog() != nullptr)
    app.GetLog()->Error("No picture added: %s", FillIn(logged, "%s", GWideString(path.c_str())).Narrow());
  AlertBox(FillIn(told, "%s", GWideString(path.c_str())).Narrow());
}

// The fitted picture, centred on a 110 x 110 margin.
GUserPicture Framed(const GImage& image) {
  GUserPicture picture;
  picture.width = picture.height = kPictureSide;
  picture.pixels.assign(static_cast<size_t>(kPictureSide) * kPictureSide * 3, kPictureMargin);
  // Sides over 110 are cut, which keeps the copy below inside the buffer. A 110 x 83 picture gets
  // left 0 and top (110 - 83) / 2 = 13, so 13 margin rows lie above it and 14 below.
  const int width = std::min<int>(image.width, kPictureSide);
  const int height = std::min<int>(image.height, kPictureSide);
  const int left = (kPictureSide - width) / 2;
  const int top = (kPictureSide - height) / 2;
  const uint8_t* pixels = image.GetPixels();
  for (int row = 0; pixels != nullptr && row < height; ++row) {
    // Three bytes a pixel: with top 13 and left 0 the first row lands at 13 * 110 * 3 = 4290. The
    // source advances by its pitch, which may be more than width * 3. An image without pixels
    // leaves the plain margin.
    std::memcpy(&picture.pixels[(static_cast<size_t>(top + row) * kPictureSide + left) * 3],
                pixels + static_cast<size_t>(row) * image.GetPitch(), static_cast<size_t>(width) * 3);
  }
  return picture;
}

// The new-user screens' preparation; `ok` is their OK button.
void PrepareUserScreen(GGameApp* app, GDialogData* data, GBaseControl* ok) {
  if (GBaseControl* nameExists = ControlNamed(data, "lblNameExist")) nameExists->Hide();
  // OK starts disabled and comes back through ShowNameState once a usable name is in the box.
  if (ok != nullptr) ok->Disable();
  if (app == nullptr) return;
  GArray<GProfileEntry> profiles;
  app->GetProfileStore().ListProfiles(profiles);
  // Without any profile there is no player to go back to, so the screen can only be left by making
  // one.
  if (profiles.Count() == 0) {
    if (GBaseControl* cancel = ControlNamed(data, "btnCancel")) cancel->Disable();
  }
  if (GBaseControl* edit = ControlNamed(data, "edName")) {
    if (data != nullptr) {
      data->FocusControl(edit);
      data->SetKeyFocusControl(edit);
    }
  }
  // Starting from the current profile's avatar means that OK keeps it when the player never
  // touches the picker.
  const int avatar = app->GetProfileStore().current.avatarId;
  ShowAvatar(*app, data, avatar);
  app->SetSelectedAvatar(avatar);
}

// Enter presses `ok`, Esc presses `cancel`, after the base handling.
int ButtonKeys(GDialog* dialog, int key, GBaseControl* ok, GBaseControl* cancel) {
  // A result other than 0 tells OnKeyDown that a button was pressed; other keys, or a missing
  // dialog, give 0.
  const int gameKey = MapGameKey(key);
  if (gameKey == kGameKeyEnter) return dialog != nullptr ? dialog->Press(ok) : 0;
  if (gameKey == kGameKeyEsc) return dialog != nullptr ? dialog->Press(cancel) : 0;
  return 0;
}

}  // namespace

GBaseControl* NewUserOkButton(GDialogData* data) {
  GBaseControl* ok = ControlNamed(data, "btnOk");
  return ok != nullptr ? ok : ControlNamed(data, "btnOk2");
}

char PictureKind(const std::string& path) {
  // The last dot counts: "me.old.Jpeg" gives "JPEG" and so 'J'. A dot in a folder name alone, as
  // in "a.b/photo", gives "B/PHOTO", which matches nothing.
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return 0;
  std::string extension = path.substr(dot + 1);
  // toupper is undefined for negative values, which a plain char can hold for letters outside
  // ASCII; hence the unsigned char.
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (extension == "BMP") return 'B';
  if (extension == "JPG" || extension == "JPEG") return 'J';
  return 0;
}

// --- states ---

int GNewUserWndNormalState::Enter() {
  (void)kRegistered;
  GDialogNormalState::Enter();
  PrepareUserScreen(GameAppOf(*this), data, NewUserOkButton(data));
  pressed = 0;
  return 0;
}

int GNewUserWndNormalState::OnKeyDown(int key) {
  const int result = GDialogNormalState::OnKeyDown(key);
  // Once a button was pressed, the test of pressed stops further keys here until Enter sets it
  // back to 0. The edit screen inherits this, and NewUserOkButton finds its "btnOk" first.
  if (pressed == 0 && ButtonKeys(dialog, key, NewUserOkButton(data), ControlNamed(data, "btnCancel")) != 0) {
    pressed = 1;
    return 1;
  }
  return result;
}

int GEditUserWndNormalState::Enter() {
  // Calls the common base, not the new-user Enter, as the screen is prepared below with its own OK
  // button.
  GDialogNormalState::Enter();
  GGameApp* app = GameAppOf(*this);
  PrepareUserScreen(app, data, ControlNamed(data, "btnOk"));
  pressed = 0;
  if (app == nullptr) return 0;
  // Must be stored before the Notify below: the edit listener compares against it to let the
  // player's own name pass, and later removes the profile of this name after a rename.
  app->GetEditedProfileName() = app->GetProfileStore().current.name;
  // The name check enables OK for the own name.
  GBaseControl* edit = ControlNamed(data, "edName");
  SetControlText(edit, app->GetEditedProfileName());
  if (edit != nullptr && dialog != nullptr) dialog->Notify(edit);
  if (edit != nullptr) edit->OnKeyDown(VK_END);  // the caret after the name, to go on typing
  return 0;
}

// --- the user screens' listener ---

void GNewUserWndControlListener::SetOwner(GBaseApp* core) { app = dynamic_cast<GGameApp*>(core); }

// The right arrow wraps from the last avatar to the first, the left arrow
// from the first to the last.
int GNewUserWndControlListener::StepAvatar(GGameApp& app, const GBaseControl& control) {
  const int count = app.GetAvatarCount();
  const int selected = app.GetSelectedAvatar();
  if (control.GetName() == "btn_arrow_left_avtr") {
    // With 5 avatars, left goes from 3 to 2 and from 0 to 4; a selection out of range, say 7, also
    // lands on 4.
    app.SetSelectedAvatar(selected <= 0 || selected > count - 1 ? count - 1 : selected - 1);
    return 1;
  }
  if (control.GetName() == "btn_arrow_right_avtr") {
    // With 5 avatars, right goes from 3 to 4 and from 4 to 0; a selection out of range restarts at
    // 0.
    app.SetSelectedAvatar(selected < 0 || selected > count - 2 ? 0 : selected + 1);
    return 1;
  }
  return 0;
}

int GNewUserWndControlListener::NextFreePictureNumber(GGameApp& app) {
  // The :: picks the free function; without it the name would mean this member.
  return ::NextFreePictureNumber(UserPictureFolder(app.GetProfileFolder()));
}

int GNewUserWndControlListener::AddAvatarFromFile(GGameApp& app) {
  GBitmapStore* store = app.GetBitmapStore();
  if (store == nullptr) return 0;
  char path[host::kPathBytes] = "";
  GDialogStack* window = app.GetMainWindow();
  // A cancelled dialog or an empty path ends quietly, as the player chose nothing.
  if (!ShowFileDialog(window != nullptr ? window->GetHwnd() : nullptr, path, "Find your files", nullptr,
                      kPictureFilter, nullptr, false) ||
      path[0] == '\0')
    return 0;
  const char kind = PictureKind(path);
  if (kind == 0) {
    Refuse(app, "msgPictureKind", "Only BMP and JPEG pictures can be added:\\n%s", path);
    return 0;
  }
  GPictureLoader* loader = GPictureLoader::Create();
  if (loader == nullptr) return 0;
  const int slot = kind == 'B' ? loader->LoadBmp(path, store, -1, kPictureSide, kPictureSide, 0)
                               : loader->LoadJpeg(path, store, -1, kPictureSide, kPictureSide, 0);
  // Has to be read before the loader is deleted; it tells a file that is no JPEG inside from one
  // that fails otherwise.
  const int notJpeg = loader->WrongJpegFormat();
  delete loader;
  if (slot < 0 && notJpeg != 0) {
    Refuse(app, "msgPictureNotJpeg", "This file is not a JPEG picture:\\n%s", path);
    return 0;
  }
  if (slot < 0) {
    Refuse(app, "msgPictureUnreadable", "This picture cannot be read:\\n%s", path);
    return 0;
  }
  const GImage* image = store->GetSlots()->GetImage(slot);
  // The pixels are copied out before the slot is freed, since the store is only a stopover for the
  // loaded picture.
  const GUserPicture picture = image != nullptr ? Framed(*image) : GUserPicture{};
  store->FreeSlot(slot);
  const std::string folder = UserPictureFolder(app.GetProfileFolder());
  // Both folders are made before the picture is written, for the player may add one before any
  // profile was saved.
  MakeDirectory(app.GetProfileFolder());
  MakeDirectory(folder.c_str());
  const int number = NextFreePictureNumber(app);
  // The slot is already freed, so image may only be compared with null here, not read.
  if (image == nullptr || !WriteUserPicture(number, folder, picture)) {
    Refuse(app, "msgPictureNotSaved", "The picture could not be saved:\\n%s", path);
    return 0;
  }
  // Own pictures are numbered after the built-in ones. Both places take the new id: AvatarEvent
  // draws the current profile's avatar, while OK saves the selected one.
  app.GetProfileStore().current.avatarId = number + GGameApp::kBuiltInAvatars;
  app.SetSelectedAvatar(number + GGameApp::kBuiltInAvatars);
  app.LoadUserPictures();
  return 0;
}

void GNewUserWndControlListener::AvatarEvent(GDialogData* data, GBaseControl& control) {
  if (control.GetName() == "btnAddAvatar") {
    AddAvatarFromFile(*app);
    ShowAvatar(*app, data, app->GetProfileStore().current.avatarId);
    MarkForRedraw(ControlNamed(data, "Background"));
    return;
  }
  // Without the picture control the arrows do not step either. For other controls the same avatar
  // is simply set again, and only a real step redraws the background.
  if (GBaseControl* picture = ControlNamed(data, "AvatarVolImg")) {
    const int stepped = StepAvatar(*app, control);
    app->SetAvatarSprite(LookSprite(picture), app->GetSelectedAvatar());
    if (stepped != 0) MarkForRedraw(ControlNamed(data, "Background"));
  }
}

void GNewUserWndControlListener::ShowNameState(GDialogData* data, GBaseControl* ok, const GWideString& name,
                                               bool taken) {
  if (ok != nullptr) {
    // The button is touched only when its state has to change, so more typing leaves an enabled OK
    // alone. A blank name disables it without a warning; the label is for taken names.
    if (IsBlankName(name) || taken) {
      if (ok->IsDisabled() == 0) ok->Disable();
    } else if (ok->IsDisabled() != 0) {
      ok->Reset();
    }
  }
  if (GBaseControl* label = ControlNamed(data, "lblNameExist")) {
    if (taken) {
      SetControlText(label, Text(*app, "lblNameExist", "This name is already taken"));
      label->Reset();
    } else {
      label->Hide();
    }
  }
}

int GNewUserWndControlListener::OnNotify(GDialog*, GDialogData* data, GBaseControl* control, GBaseControl*) {
  if (app == nullptr || control == nullptr || control->GetName() != "edName") return 0;
  const GWideString name = GetControlText(control);
  // Any existing name counts as taken here, the current player's included.
  ShowNameState(data, NewUserOkButton(data), name, app->GetProfileStore().ProfileExists(name) != 0);
  return 0;
}

int GNewUserWndControlListener::OnControlEvent(GDialog*, GDialogData* data, GBaseControl* control,
                                               GBaseControl*) {
  if (app == nullptr) return 0;
  if (control == nullptr) return 1;
  AvatarEvent(data, *control);
  // The avatar controls were handled above; from here on only OK creates a profile.
  if (control != NewUserOkButton(data)) return 1;
  GBaseControl* edit = ControlNamed(data, "edName");
  const GWideString name = GetControlText(edit);
  GProfileStore& p = app->GetProfileStore();
  // A taken name would overwrite that player's profile.
  if (edit == nullptr || IsBlankName(name) || p.ProfileExists(name) != 0) return 1;
  if (p.GetDefaultName().IsEmpty()) {
    MakeDirectory(app->GetProfileFolder());
    p.SaveCurrentProfile();
  }
  // The store still holds the records of the player before; without these resets they would be
  // saved under the new name.
  p.solo = GLevelRecord{};
  p.solo.level = -1;
  p.duel = GLevelRecord{};
  p.duel.mode = 1;
  p.iEgoList10 = "0";
  p.current.name = name;
  p.current.avatarId = app->GetSelectedAvatar();
  p.SetDefault(name);
  app->GetTopScores().ClearMode(0);
  p.SaveCurrentProfile();
  app->RunCommand("cmUpdateSound", "");
  app->RunCommand("cmFullScreen", "");
  // Comes last because a skin change can rebuild the open dialogs; data and control must not be
  // used after it.
  app->ApplyProfileSkin();
  return 1;
}

// --- the edit-user listener ---

int GEditUserWndControlListener::OnNotify(GDialog* dialog, GDialogData* data, GBaseControl* control,
                                          GBaseControl* group) {
  // The base check runs first and takes the player's own name for a taken one. Editing "Ann" with
  // "Ann" in the box, it disables OK and shows the warning; the second check below then undoes
  // both, so the order matters.
  GNewUserWndControlListener::OnNotify(dialog, data, control, group);
  if (app == nullptr || control == nullptr || control->GetName() != "edName") return 0;
  const GWideString name = GetControlText(control);
  const bool taken = app->GetProfileStore().ProfileExists(name) != 0 && name != app->GetEditedProfileName();
  ShowNameState(data, ControlNamed(data, "btnOk"), name, taken);
  return 0;
}

int GEditUserWndControlListener::OnControlEvent(GDialog*, GDialogData* data, GBaseControl* control,
                                                GBaseControl*) {
  if (app == nullptr) return 0;
  if (control == nullptr) return 1;
  AvatarEvent(data, *control);
  if (control->GetName() != "btnOk") return 1;
  GBaseControl* edit = ControlNamed(data, "edName");
  const GWideString name = GetControlText(edit);
  GProfileStore& p = app->GetProfileStore();
  // A copy, still needed for the comparison and the removal after the profile has been saved.
  const GWideString edited = app->GetEditedProfileName();
  // Another player's name: saving would overwrite that player's profile.
  if (edit == nullptr || IsBlankName(name) || (name != edited && p.ProfileExists(name) != 0)) return 1;
  p.current.name = name;
  p.current.avatarId = app->GetSelectedAvatar();
  p.SetDefault(name);
  p.SaveCurrentProfile();
  // The new name is saved before the old profile is removed. With an unchanged name the removal
  // must not run, as it would delete the profile just saved.
  if (edited != name) {
    p.RemoveProfile(edited);
    p.SaveCurrentProfile();
  }
  return 1;
}
