// The select-profile screen: a list box whose first column holds the
// profile names and whose second column one avatar mark per profile.
#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/screens/GMenuStates.h"
#include "app/screens/GProfileScreens.h"
#include "gui/core/GBaseControl.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/controls/GListBox.h"
#include "gui/text/GTextColumn.h"
#include "platform/files/PlatformUtils.h"

namespace {

const int kRegistered = RegisterDialogState<GSelectProfileWndNormalState>("GSelectProfileWndNormalState");

constexpr int kMaxProfiles = 20;
constexpr int kGameKeyEnter = 10;
constexpr int kGameKeyEsc = 11;

// The list box and its two columns; all null unless the dialog has all three.
struct ProfileList {
  explicit ProfileList(GDialogData* data) {
    box = dynamic_cast<GListBox*>(ControlNamed(data, "lbContainer"));
    if (box == nullptr) return;
    names = dynamic_cast<GBaseTextColumn*>(box->FindChild("lbProfileList"));
    avatars = dynamic_cast<GBaseTextColumn*>(box->FindChild("lbAvatarList"));
    first = dynamic_cast<GBaseTextColumn*>(box->GetMainColumn(0));
  }
  bool Complete() const { return names != nullptr && avatars != nullptr; }
  // Both columns hold the profiles again; the selection is left alone.
  void Fill(const GArray<GProfileEntry>& profiles) const {
    names->Clear();
    avatars->Clear();
    for (int i = 0; i < profiles.Count(); ++i) {
      names->AddItem(profiles.At(i)->name);
      avatars->AddItem("A");
    }
  }
  void Select(int line) const {
    for (GBaseTextColumn* column : {names, avatars}) {
      column->SetItemIndex(line);
      column->EnsureSelectionVisible();
      column->Refresh();
    }
  }
  // The line selected in the list box's first column, or -1.
  int SelectedLine() const {
    GBaseTextColumn* column = first != nullptr ? first : names;
    return column != nullptr ? column->GetItemIndex() : -1;
  }

  GListBox* box = nullptr;
  GBaseTextColumn* names = nullptr;
  GBaseTextColumn* avatars = nullptr;
  GBaseTextColumn* first = nullptr;
};

void ShowAvatarOf(GGameApp& app, GDialogData* data, const GArray<GProfileEntry>& profiles, int line) {
  GBaseControl* picture = ControlNamed(data, "AvatarVolImg");
  if (picture == nullptr || line < 0 || line >= profiles.Count()) return;
  app.SetAvatarSprite(LookSprite(picture), profiles.At(line)->avatarId);
}

void EnableWhen(GBaseControl* control, bool enabled) {
  if (control == nullptr) return;
  if (enabled) {
    control->Reset();
  } else {
    control->Disable();
  }
}

}  // namespace

int GSelectProfileWndNormalState::Enter() {
  (void)kRegistered;
  GDialogNormalState::Enter();
  GGameApp* app = GameAppOf(*this);
  if (app == nullptr) return 0;
  GProfileStore& store = app->GetProfileStore();
  GArray<GProfileEntry> profiles;
  store.ListProfiles(profiles);
  EnableWhen(ControlNamed(data, "btnNew"), profiles.Count() < kMaxProfiles);
  EnableWhen(ControlNamed(data, "btnDelete"), profiles.Count() > 1);
  const ProfileList list(data);
  if (list.Complete()) {
    list.Fill(profiles);
    // The document's current profile: after a deletion the members still
    // hold the deleted one until a profile is loaded.
    const GWideString current = store.GetDefaultName();
    int line = 0;
    for (int i = 0; i < profiles.Count(); ++i) {
      if (profiles.At(i)->name == current) {
        line = i;
        break;
      }
    }
    list.Select(line);
    if (data != nullptr && list.box != nullptr) {
      // A list box holds the keys only through a focused column; either
      // column moves both.
      if (list.box->GetFocusIndex() < 0) list.box->MoveFocus(true, true);
      data->FocusControl(list.box);
      data->SetKeyFocusControl(list.box);
    }
  }
  ShowAvatarOf(*app, data, profiles, list.SelectedLine());
  pressed = 0;
  return 0;
}

int GSelectProfileWndNormalState::OnKeyDown(int key) {
  const int result = GDialogNormalState::OnKeyDown(key);
  const int gameKey = MapGameKey(key);
  if (pressed != 0 || (gameKey != kGameKeyEnter && gameKey != kGameKeyEsc)) return result;
  GBaseControl* button = ControlNamed(data, gameKey == kGameKeyEnter ? "btnAccept" : "btnCancel");
  if (button == nullptr || button->IsDisabled() != 0 || button->IsHidden() != 0) return result;
  pressed = 1;
  if (dialog != nullptr) dialog->OnControlEvent(button);
  return 1;
}

void GSelectProfileWndControlListener::SetOwner(GBaseApp* core) { app = dynamic_cast<GGameApp*>(core); }

int GSelectProfileWndControlListener::OnControlEvent(GDialog*, GDialogData* data, GBaseControl* control,
                                                     GBaseControl*) {
  if (app == nullptr) return 0;
  if (control == nullptr) return 1;
  const GWideString name = control->GetName();
  const bool accept = name == "btnAccept";
  const bool cancel = name == "btnCancel";
  if (accept || cancel) app->UnlockProfile();
  if (accept || name == "btnDelete") {
    const ProfileList list(data);
    if (list.names != nullptr) {
      const GWideString chosen = list.names->GetItem(list.names->GetItemIndex());
      if (!chosen.IsEmpty()) {
        app->SaveTopScores();
        app->GetProfileStore().SetDefault(chosen);
        app->RunCommandNow("cmLoadProfile", "");
      }
    }
  }
  if (cancel) {
    // The current player goes back to the one the screen opened with; the
    // players made on it stay.
    app->GetProfileStore().RestoreSnapshotKeepingNew();
    app->RunCommand("cmLoadProfile", "");
  }
  if (!accept) return 1;
  // The skin change rebuilds the open dialogs and reopens the menu; the
  // backdrop closes only after that, for a rebuild that finds no dialog
  // left closes the window.
  const int result = app->ApplyProfileSkin();
  app->RunCommand("cmCloseDialog", "bg_wnd");
  return result;
}

int GSelectProfileWndControlListener::OnNotify(GDialog*, GDialogData* data, GBaseControl*, GBaseControl*) {
  if (app == nullptr) return 0;
  GArray<GProfileEntry> profiles;
  app->GetProfileStore().ListProfiles(profiles);
  const ProfileList list(data);
  if (list.Complete()) {
    list.Fill(profiles);
    list.names->Refresh();
    list.avatars->Refresh();
  }
  MarkForRedraw(ControlNamed(data, "Background"));
  // A key moves the focused column first and the list box aligns the
  // others after this notice; a click or a scroll button moves the first
  // column first.
  GBaseTextColumn* moved = list.box != nullptr
                               ? dynamic_cast<GBaseTextColumn*>(list.box->GetChild(list.box->GetFocusIndex()))
                               : nullptr;
  if (list.first == nullptr) return 0;
  if (moved == nullptr) moved = list.first;
  const GWideString shown = list.first->GetItem(moved->GetItemIndex());
  for (int i = 0; i < profiles.Count(); ++i) {
    if (profiles.At(i)->name == shown) {
      ShowAvatarOf(*app, data, profiles, i);
      break;
    }
  }
  return 0;
}
