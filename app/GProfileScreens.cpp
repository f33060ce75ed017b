/*
 * Drives the dialog that creates a player profile. Entering the state sets up the controls and
 * seeds the selected avatar, which is kept in the application object. From then on the listener's
 * OnNotify keeps the OK button in step with the typed name, while OnControlEvent steps the avatar
 * and, on OK, writes the new profile and applies its sound, screen and skin settings.
 */
#include "app/GProfileScreens.h"

#include "app/ControlText.h"
#include "app/GGameApp.h"
#include "app/GMenuStates.h"
#include "base/GDictionary.h"
#include "gui/GBaseControl.h"
#include "gui/GDialog.h"
#include "gui/GDialogData.h"
#include "gui/GDialogStateFactory.h"
#include "platform/PlatformUtils.h"

namespace {

// Registers the state under its name during static initialisation, before any dialog can ask for
// it; Enter mentions the constant so that it counts as used.
const int kRegistered = RegisterDialogState<GNewUserWndNormalState>("GNewUserWndNormalState");

GBaseControl* Find(GDialogData* data, const char* name) {
  return data != nullptr ? data->FindControl(name) : nullptr;
}

void ShowAvatar(GGameApp& app, GDialogData* data, int id) {
  if (GBaseControl* picture = Find(data, "AvatarVolImg")) app.SetAvatarSprite(LookSprite(picture), id);
}

}  // namespace

GBaseControl* NewUserOkButton(GDialogData* data) {
  GBaseControl* ok = Find(data, "btnOk");
  return ok != nullptr ? ok : Find(data, "btnOk2");
}

int GNewUserWndNormalState::Enter() {
  (void)kRegistered;
  GDialogNormalState::Enter();
  GGameApp* app = GameAppOf(*this);
  if (GBaseControl* nameExists = Find(data, "lblNameExist")) nameExists->Hide();
  // The name edit has not been checked yet, so OK stays off until OnNotify sees a name that is
  // neither empty nor taken.
  if (GBaseControl* ok = NewUserOkButton(data)) ok->Disable();
  if (app == nullptr) return 0;
  GArray<GProfileEntry> profiles;
  app->GetProfileStore().ListProfiles(profiles);
  // Without a single profile there is nothing to go back to, so the player cannot cancel.
  if (profiles.Count() == 0) {
    if (GBaseControl* cancel = Find(data, "btnCancel")) cancel->Disable();
  }
  if (GBaseControl* edit = Find(data, "edName")) {
    if (data != nullptr) {
      data->FocusControl(edit);
      data->SetKeyFocusControl(edit);
    }
  }
  const int avatar = app->GetProfileStore().current.avatarId;
  ShowAvatar(*app, data, avatar);
  // The selection starts at the current profile's avatar, so the arrows step on from the picture
  // shown and OK without a step keeps it.
  app->SetSelectedAvatar(avatar);
  return 0;
}

// With a core of another type app becomes null, and both handlers then return 0 at once.
void GNewUserWndControlListener::SetOwner(GBaseApp* core) { app = dynamic_cast<GGameApp*>(core); }

// The right arrow wraps from the last avatar to the first, the left arrow
// from the first to the last.
int GNewUserWndControlListener::StepAvatar(GGameApp& app, const GBaseControl& control) {
  const int count = app.GetAvatarCount();
  const int selected = app.GetSelectedAvatar();
  if (control.GetName() == "btn_arrow_left_avtr") {
    // With 27 avatars, 0 steps left to 26 and 5 to 4; a negative selection also goes to the last
    // one.
    app.SetSelectedAvatar(selected <= 0 ? count - 1 : selected - 1);
    return 1;
  }
  if (control.GetName() == "btn_arrow_right_avtr") {
    // With 27 avatars, 26 steps right to 27 % 27 = 0; a negative selection starts at 0.
    app.SetSelectedAvatar(selected < 0 ? 0 : (selected + 1) % count);
    return 1;
  }
  return 0;
}

int GNewUserWndControlListener::OnNotify(GDialog*, GDialogData* data, GBaseControl* control, GBaseControl*) {
  if (app == nullptr || control == nullptr || control->GetName() != "edName") return 0;
  const GWideString name = GetControlText(control);
  const bool exists = app->GetProfileStore().ProfileExists(name) != 0;
  if (GBaseControl* ok = NewUserOkButton(data)) {
    if (name.IsEmpty() || exists) {
      // The state is tested first, so Disable and Reset run only when the button really has to
      // change, not on each notification.
      if (ok->IsDisabled() == 0) ok->Disable();
    } else if (ok->IsDisabled() != 0) {
      ok->Reset();
    }
  }
  if (GBaseControl* label = Find(data, "lblNameExist")) {
    if (exists) {
      SetControlText(label, app->GetDictionary() != nullptr ? app->GetDictionary()->Lookup("lblNameExist")
                                                            : GWideString("lblNameExist"));
      label->Reset();
    } else {
      label->Hide();
    }
  }
  return 0;
}

int GNewUserWndControlListener::OnControlEvent(GDialog*, GDialogData* data, GBaseControl* control,
                                               GBaseControl*) {
  if (app == nullptr) return 0;
  if (control == nullptr) return 1;
  if (GBaseControl* picture = Find(data, "AvatarVolImg")) {
    const int stepped = StepAvatar(*app, *control);
    // The sprite is set again on every event that gets here, arrow or not; only a real step also
    // redraws the background.
    app->SetAvatarSprite(LookSprite(picture), app->GetSelectedAvatar());
    if (stepped != 0) MarkForRedraw(Find(data, "Background"));
  }
  if (control != NewUserOkButton(data)) return 1;
  GBaseControl* edit = Find(data, "edName");
  const GWideString name = GetControlText(edit);
  if (edit == nullptr || name.IsEmpty()) return 1;
  GProfileStore& p = app->GetProfileStore();
  // With no default profile yet, the folder is made and the store saved once before the new
  // player's values go in.
  if (p.GetDefaultName().IsEmpty()) {
    MakeDirectory(app->GetProfileFolder());
    p.SaveCurrentProfile();
  }
  // Both level records and the list are reset before the save below, so the new profile does not
  // inherit the previous player's progress.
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
  // These run after the save, when the store already holds the new profile as the current one.
  app->RunCommand("cmUpdateSound", "");
  app->RunCommand("cmFullScreen", "");
  app->ApplyProfileSkin();
  return 1;
}
