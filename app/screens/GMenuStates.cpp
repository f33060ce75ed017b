/*
 * Two states that hand the player on from start-up to the menu. The preloader loads the profile
 * first, because the default name in it decides which screen SetPhase(1) opens; phase 1 lasts only
 * within that call and 2 means done. The menu registers with the multiplayer client in Enter and
 * asks for the player count, and the answer comes back through OnCountPlayers. Before it touches a
 * control, that answer checks that the dialog is still on the main window's stack, and otherwise
 * the state stops listening.
 */
#include "app/screens/GMenuStates.h"

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "base/data/GDictionary.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogStateFactory.h"

namespace {

const int kRegistered = RegisterDialogState<GPreloaderWnd>("GPreloaderWnd") +
                        RegisterDialogState<GGMenuWndNormalState>("GGMenuWndNormalState");

GBaseControl* Find(GDialogState& state, const char* name) {
  return state.GetData() != nullptr ? state.GetData()->FindControl(name) : nullptr;
}

GMovieLook* MovieOf(GBaseControl* control) {
  return control != nullptr ? dynamic_cast<GMovieLook*>(control->GetAnimator()) : nullptr;
}

}  // namespace

// Null when the state has no dialog, the dialog has no data, or the core behind it is not a
// GGameApp; callers test for it.
GGameApp* GameAppOf(GDialogState& state) {
  GDialog* dialog = state.GetDialog();
  if (dialog == nullptr || dialog->GetControlData() == nullptr) return nullptr;
  return dynamic_cast<GGameApp*>(dialog->GetControlData()->core);
}

// --- preloader ---

GGameApp* GPreloaderWnd::App() const { return GameAppOf(const_cast<GPreloaderWnd&>(*this)); }

int GPreloaderWnd::Enter() {
  (void)kRegistered;
  GDialogNormalState::Enter();
  GGameApp* app = App();
  // Goes first: the sound and full-screen commands below and the default name read in SetPhase
  // belong to the loaded profile.
  if (app != nullptr) app->RunCommandNow("cmLoadProfile", "");
  logo = Find(*this, "lblLogo");
  presents = Find(*this, "lblPresents");
  movie = Find(*this, "Flash_movie");
  if (movie != nullptr) {
    movie->Hide();
    if (GMovieLook* look = MovieOf(movie)) look->SetMoviePhase(6);
  }
  SetLookAlpha(logo, 0);
  SetLookAlpha(presents, 0);
  if (app != nullptr) {
    app->RunCommand("cmUpdateSound", "");
    app->RunCommand("cmFullScreen", "");
  }
  // Starts before phase 0 is set, since Update measures the wait without a movie from here.
  clock.Start(0);
  SetPhase(0);
  return 1;
}

int GPreloaderWnd::Update() {
  if (phase == 0) {
    GMovieLook* look = MovieOf(movie);
    // With a movie look only the movie's end counts, however long it takes; the 1500 ms limit
    // applies only when there is no such look.
    if (look != nullptr ? look->IsMovieFinished() != 0 : clock.ElapsedMs(0) > kNoMovieMs) SetPhase(1);
  }
  return GDialogNormalState::Update();
}

int GPreloaderWnd::OnLButtonDown(int x, int y) {
  SetPhase(1);
  return GDialogNormalState::OnLButtonDown(x, y);
}

int GPreloaderWnd::OnKeyDown(int key) {
  SetPhase(1);
  return GDialogNormalState::OnKeyDown(key);
}

// Only 1 triggers anything; other values are just stored. The phase ends at 2 even without an
// application, so the test for phase 0 in Update no longer holds.
void GPreloaderWnd::SetPhase(int n) {
  phase = n;
  if (n != 1) return;
  GGameApp* app = App();
  if (app != nullptr) {
    app->RunCommand("cmCloseDialog", "Preloader");
    if (!app->GetProfileStore().GetDefaultName().IsEmpty()) {
      app->RunCommand("cmShowMainMenu", "main_menu.xml");
    } else {
      app->RunCommand("cmShowDialog", "bg_wnd.xml");
      app->RunCommand("cmShowDialog", "enter_first_player.xml");
    }
  }
  phase = 2;
}

// --- main menu ---

GGMenuWndNormalState::~GGMenuWndNormalState() { StopListening(); }

// Also run when the application is already gone: the client is asked for
// only while it lives.
void GGMenuWndNormalState::StopListening() {
  // The pointers are cleared too, so an answer that still arrives returns at the null test of app.
  if (GMultiplayerClient::IsLive(client)) client->RemoveListener(this);
  client = nullptr;
  app = nullptr;
  online = nullptr;
}

// Only compares addresses with the open dialogs and does not follow its own pointer first, because
// that dialog may already be destroyed.
GDialog* GGMenuWndNormalState::LiveDialog() const {
  GDialog* mine = GetDialog();
  GDialogStack* window = app != nullptr ? app->GetMainWindow() : nullptr;
  if (mine == nullptr || window == nullptr) return nullptr;
  for (int i = 0; i < window->GetDialogCount(); ++i)
    if (window->GetDialogAt(i) == mine) return mine;
  return nullptr;
}

int GGMenuWndNormalState::Enter() {
  app = GameAppOf(*this);
  if (app == nullptr) return 0;
  client = &app->GetMultiplayerClient();
  // Enter can run more than once for the same state; the test keeps it from being registered
  // twice.
  if (client->HasListener(this) == 0) client->AddListener(this);
  online = Find(*this, "lblOnline");
  // Asked only after registering, so that the answer finds this listener.
  client->GetCountPlayers();
  if (GBaseControl* nameExists = Find(*this, "lblNameExist")) nameExists->Hide();
  if (GBaseControl* greeting = Find(*this, "lblProfName")) {
    // Without a dictionary the key itself is shown. A greeting of "Hello, " and a profile called
    // "Player" give "Hello, Player !".
    GWideString text =
        app->GetDictionary() != nullptr ? app->GetDictionary()->Lookup("lblHello") : "lblHello";
    text.Append(app->GetProfileStore().GetDefaultName());
    text.Append(" !");
    SetControlText(greeting, text);
  }
  GMusicScheme* music = app->GetMusicScheme();
  // Coming back to the menu while its music still plays does not start the tune again.
  if (music != nullptr && music->IsPlaying(GMusicScheme::kMenu) == 0) music->Play(GMusicScheme::kMenu);
  GBaseControl* chat = Find(*this, "btnChat");
  // Stays disabled until OnCountPlayers releases it.
  if (chat != nullptr && app->IsOffline() != 0) chat->Disable();
  return 0;
}

void GGMenuWndNormalState::OnCountPlayers(const GWideString& count) {
  if (app == nullptr) return;
  GDialog* dialog = LiveDialog();
  if (dialog == nullptr || dialog->GetControlData() == nullptr) {
    StopListening();
    return;
  }
  // An answer shows that the lobby can be reached, so the offline mark goes and the chat button
  // that Enter may have disabled is released below.
  app->SetOffline(0);
  online = dialog->GetControlData()->FindControl("lblOnline");
  if (online != nullptr) {
    GWideString text =
        app->GetDictionary() != nullptr ? app->GetDictionary()->Lookup("lblOnline") : "lblOnline";
    text.Append(count);
    SetControlText(online, text);
  }
  if (GBaseControl* chat = dialog->GetControlData()->FindControl("btnChat")) chat->Reset();
}
