/*
 * Carries out the game's commands: opening the game, help and top-ten screens, loading and saving
 * profiles and levels, and applying skin, sound and screen settings. Init keeps the application
 * and any argument; Execute then works through the application's profile store, main window and
 * game form. That one game form is shared: the solo and duel commands open it only when there is
 * none, while others act on the one already open. Several commands go on by running further
 * commands by name, so the order of those calls matters.
 */
#include "app/core/GGameCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "app/screens/GGameForm.h"
#include "app/screens/GHtpForm.h"
#include "app/screens/GMenuStates.h"
#include "app/screens/GTopScoresForm.h"
#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "base/text/TextRoutines.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogStack.h"
#include "host/files/w32file.h"
#include "host/shell/w32dialogs.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/GRegistryKey.h"
#include "platform/files/PlatformUtils.h"
#include "platform/log/GHtmlLog.h"
#include "platform/window/GAppWindow.h"

namespace {

// Given to Load for both Dict.xml and levels.xml, so both files have to be readable with the same
// value.
constexpr uint8_t kScrambleKey = 219;

// Null becomes an empty text, and a text longer than the buffer is cut to size - 1 characters; the
// result always ends in a zero.
void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text != nullptr ? text : "");
}

// Opens a game form of the kind and pushes it; null (with the alert) when
// its dialog cannot be opened.
GGameForm* OpenGameForm(GGameApp* app, int kind) {
  auto* form = new GGameForm;
  // The form is registered before Open runs, so a failed Open has to take the pointer back: left
  // set, it would lead later commands to a deleted form.
  app->SetGameForm(form);
  if (form->Open(app, kind) == 0) {
    delete form;
    app->SetGameForm(nullptr);
    AlertBox("Failed to initialize game");
    return nullptr;
  }
  app->GetMainWindow()->PushDialog(form);
  return form;
}

}  // namespace

// The 0 for a null owner makes the factory treat the command as failed.
int GGameCommand::Init(GGameApp* owner) {
  app = owner;
  return owner != nullptr ? 1 : 0;
}

// Skins 0, 1 and 2 play kGame1, kGame2 and kGame3; any other skin number leaves the music as it
// is. A track that is already playing is not started again, so going on to the next level does not
// restart it.
void PlaySkinMusic(GGameApp* app) {
  GMusicScheme* music = app->GetMusicScheme();
  if (music == nullptr) return;
  static const int kEvents[3] = {GMusicScheme::kGame1, GMusicScheme::kGame2, GMusicScheme::kGame3};
  const int skin = app->GetProfileStore().iCurrSkin;
  if (skin < 0 || skin > 2) return;
  if (music->IsPlaying(kEvents[skin]) == 0) music->Play(kEvents[skin]);
}

int GTestDialogCommand::Execute() {
  if (app == nullptr) return 0;
  AlertBox("GTestDialogCommand::Execute()");
  return 1;
}

// Succeeds even without an application; Execute makes that check.
int GLoadResourcesCommand::Init(GGameApp* owner, const char* argument) {
  app = owner;
  CopyText(text, sizeof text, argument);
  return 1;
}

int GLoadResourcesCommand::Execute() {
  if (app == nullptr) return 0;
  if (std::strcmp(text, "COMMON_INT") == 0) {
    const std::string folder = app->GetCommonSkinFolder();
    // A missing or empty bmst.bin ends the command here, before the store is asked to reload
    // anything.
    if (GetFileLength((folder + "bmst.bin").c_str()) <= 0) return 0;
    return app->GetBitmapStore()->ReloadRange(folder.c_str(), 0, 1000);
  }
  if (std::strcmp(text, "INTERFACE") == 0) return app->LoadInterfaceBitmaps();
  return 0;
}

int GSetSkinCommand::Init(GGameApp* owner, const char* argument) {
  app = owner;
  // No argument, or an empty one, means skin 0.
  CopyText(text, sizeof text, argument != nullptr && *argument != '\0' ? argument : "0");
  return owner != nullptr ? 1 : 0;
}

int GSetSkinCommand::Execute() {
  if (app == nullptr) return 0;
  GProfileStore& p = app->GetProfileStore();
  const int32_t bubbles[3] = {p.iCurrBubleSkin0, p.iCurrBubleSkin1, p.iCurrBubleSkin2};
  for (int skin = 0; skin < 3; ++skin) {
    // Builds "0", "1" and "2" in turn. The text "2" matches on the third pass; "3" or "02" matches
    // none, and the skin stays as it is.
    const char name[2] = {static_cast<char>('0' + skin), '\0'};
    if (std::strcmp(text, name) != 0) continue;
    app->ChangeSkin(skin, bubbles[skin]);
    // Set after ChangeSkin, which therefore runs while the store still holds the previous skin
    // number.
    p.iCurrSkin = skin;
  }
  return 0;
}

int GPlaySoloCommand::Execute() {
  // A game form that is already open counts as success and is left alone, so a second request
  // cannot replace a running game.
  if (app == nullptr || app->GetGameForm() != nullptr) return 1;
  GGameForm* form = OpenGameForm(app, GGameForm::kSolo);
  if (form == nullptr) return 0;
  form->LoadFields(GGameForm::kSolo);
  PlaySkinMusic(app);
  return 1;
}

// Takes the same steps as the solo command, with the duel kind for both the form and its fields.
int GPlayDuelCommand::Execute() {
  if (app == nullptr || app->GetGameForm() != nullptr) return 1;
  GGameForm* form = OpenGameForm(app, GGameForm::kDuel);
  if (form == nullptr) return 0;
  form->LoadFields(GGameForm::kDuel);
  PlaySkinMusic(app);
  return 1;
}

int GHideFieldCommand::Execute() {
  if (app != nullptr && app->GetGameForm() != nullptr) app->GetGameForm()->StopFields();
  return 1;
}

// Only the exact words count: "Solo" gives 1, "Duel" gives 0, and anything else, "solo" or null
// included, gives kNoMode.
void GModeCommand::SetMode(const char* argument) {
  if (argument != nullptr && std::strcmp(argument, "Solo") == 0) {
    mode = 1;
  } else if (argument != nullptr && std::strcmp(argument, "Duel") == 0) {
    mode = 0;
  } else {
    mode = kNoMode;
  }
}

// Points into the profile store itself, so what a caller writes changes the profile in memory.
// Null stands for both no application and no mode; callers that answer the two differently test
// app as well.
GLevelRecord* GModeCommand::Record() const {
  if (app == nullptr || mode == kNoMode) return nullptr;
  GProfileStore& p = app->GetProfileStore();
  return mode == 1 ? &p.solo : &p.duel;
}

int GPlayFirstCommand::Execute() {
  if (app == nullptr) return 1;
  if (mode == kNoMode) return 0;
  app->RunCommand("cmCloseDialog", "bg_wnd");
  app->RunCommand("cmCloseDialog", "MainMenu");
  app->RunCommand("cmCloseTop", "");
  const GProfileStore& p = app->GetProfileStore();
  // The two modes have different limits. Solo starts straight away only below level 0, so level 0
  // already brings up the selection dialog; duel starts straight away at level 0 and asks from
  // level 1 on.
  const bool straight = mode == 1 ? p.solo.level < 0 : p.duel.level <= 0;
  if (straight) {
    app->RunCommand(mode == 1 ? "cmPlaySolo" : "cmPlayDuel", "");
    return 1;
  }
  app->RunCommand("cmCloseDialog", "bg_wnd");
  app->RunCommand("cmShowDialog", "bg_wnd.xml");
  app->RunCommand("cmShowDialog", mode == 1 ? "select_gamemode.xml" : "select_gamemode_duel.xml");
  return 1;
}

int GPlayHtpCommand::Execute() {
  if (app == nullptr) return 1;
  auto* form = new GHtpForm;
  if (form->Open(app) == 0) {
    delete form;
    AlertBox("Failed to initialize HTP");
    return 0;
  }
  // The demo is started only on a form that opened, and before the window shows it.
  form->StartDemo();
  app->GetMainWindow()->PushDialog(form);
  return 1;
}

int GPlayHtpIfFirstCommand::Execute() {
  if (app == nullptr) return 1;
  const GProfileStore& p = app->GetProfileStore();
  // Level 1 with no saved data still counts as a first game; level 1 with data, or level 2, does
  // not.
  if (p.solo.level <= 1 && p.solo.data.IsEmpty()) app->RunCommand("cmPlayHTP", "");
  return 1;
}

int GShowTop10Command::Execute() {
  if (app == nullptr) return 1;
  auto* form = new GTopScoresForm;
  if (form->Open(app) == 0) {
    delete form;
    AlertBox("Failed to initialize Top10");
    return 0;
  }
  app->GetMainWindow()->PushDialog(form);
  return 1;
}

int GContinuePlayCommand::Execute() {
  if (app == nullptr || app->GetGameForm() == nullptr) return 1;
  // Moves the open form on to its next level; without a form the command does nothing and still
  // returns 1.
  app->GetGameForm()->NextLevel();
  PlaySkinMusic(app);
  return 1;
}

int GLoadDictionaryCommand::Execute() {
  if (app == nullptr) return 1;
  GXmlDataset* data = app->GetDictionaryDataset();
  // The path is built at each run, so running the command after the skin path has changed reads
  // that skin's dictionary.
  const std::string path = std::string(app->GetSkinPath().Narrow()) + "/Dict.xml";
  if (data->Load(path.c_str(), kScrambleKey) == 0) {
    if (app->GetLog() != nullptr) app->GetLog()->Error("Cannot read the dictionary %s", path.c_str());
    // The captions show their keys without it: the game still runs.
    WarnDamagedFile(path.c_str(), nullptr);
  }
  // Done after a failed load too. The dictionary is given a part of the application's own dataset,
  // so that dataset has to outlive its use there.
  if (app->GetDictionary() != nullptr) app->GetDictionary()->SetDataset(data->Child("Dictionary"));
  return 1;
}

int GLoadProfileCommand::Execute() {
  if (app == nullptr) return 1;
  // A locked profile is not read again, and none of the steps below run.
  if (app->IsProfileLocked() != 0) return 0;
  app->GetProfileStore().LoadCurrentProfile();
  app->GetMultiplayerClient().SetUserName(app->GetProfileStore().current.name);
  // Has to follow LoadCurrentProfile: it rebuilds a table from the profile's iEgoList10 and enters
  // the scores under the current player's name. The sound and full-screen commands read the
  // freshly loaded profile as well.
  app->LoadTopScores();
  app->RunCommand("cmUpdateSound", "");
  app->RunCommand("cmFullScreen", "");
  return 1;
}

int GDeleteProfileCommand::Execute() {
  if (app == nullptr) return 1;
  app->GetProfileStore().DeleteCurrentProfile();
  // Loads a profile again at once, so the settings that depend on it follow the deletion; the
  // result is that of the load.
  return app->RunCommandNow("cmLoadProfile", "");
}

int GFullScreenCommand::Init(GGameApp* owner) {
  app = owner;
  if (owner == nullptr || owner->GetMainWindow() == nullptr) return 0;
  // The setting is copied here, so a change made between Init and Execute is not seen. Refusing a
  // missing main window here is what lets Execute use the window without a check.
  fullScreen = owner->GetProfileStore().iFullScreen;
  return 1;
}

int GFullScreenCommand::Execute() {
  if (app == nullptr) return 1;
  app->GetMainWindow()->SetFullScreen(fullScreen != 0);
  return 1;
}

int GSwitchScreensaverCommand::Init(GGameApp* owner) {
  app = owner;
  flag = owner != nullptr ? owner->GetProfileStore().iAbleScreensaver : 0;
  return 1;
}

int GSaveProfileCommand::Execute() {
  if (app == nullptr) return 1;
  // The tables go first because SaveTopScores rebuilds iEgoList10 from them, and the profile
  // should be saved with the new list.
  app->SaveTopScores();
  if (app->GetProfileStore().SaveCurrentProfile() == 0 && app->GetLog() != nullptr)
    app->GetLog()->Error("Cannot write the profiles file in %s", app->GetProfileFolder());
  return 1;
}

// A line of blanks is not sent; the edit is emptied in every case.
int GSendToChatCommand::Execute() {
  if (app == nullptr) return 1;
  GChatInput* chat = app->GetChatInput();
  if (chat == nullptr) return 1;
  GWideString text = chat->GetText();
  text.TrimLeft();
  if (!text.IsEmpty()) app->GetMultiplayerClient().DoSay(text);
  chat->Clear();
  return 1;
}

int GSaveLevelCommand::Execute() {
  if (app == nullptr) return 1;
  GLevelRecord* record = Record();
  if (record == nullptr) return 0;
  // With no game open there is nothing to store: the record keeps its old contents and the command
  // counts as done.
  if (app->GetGameForm() == nullptr) return 1;
  return app->GetGameForm()->StoreLevel(*record);
}

// "Solo" resumes in the solo layout: the duel form would show an idle
// opponent's field beside a solo game.
int GLoadLevelCommand::Execute() {
  if (app == nullptr) return 1;
  GLevelRecord* record = Record();
  if (record == nullptr) return 0;
  GGameForm* form = app->GetGameForm();
  // An open form is used whatever its layout; the mode chooses the layout only when a new form is
  // needed.
  if (form == nullptr) form = OpenGameForm(app, mode == 1 ? GGameForm::kSolo : GGameForm::kDuel);
  if (form == nullptr) return 0;
  form->LoadLevel(*record);
  return 1;
}

int GConnectionCancelCommand::Execute() {
  if (app != nullptr && app->GetGameForm() != nullptr) app->GetGameForm()->OnGame(3);
  return 1;
}

int GClearTopCommand::Execute() {
  if (app == nullptr) return 1;
  GProfileStore& p = app->GetProfileStore();
  app->GetTopScores().ClearMode(p.iTop10Mode);
  // LoadTopScores skips values of 0 or less, so "0" reads back as an empty table, whereas an empty
  // list would make it return before clearing anything. SaveTopScores then writes the list anew
  // from the table.
  if (p.iTop10Mode == 0) p.iEgoList10 = "0";
  app->SaveTopScores();
  // The form's listener refilled the list before this ran: show the
  // emptied table now, not at the next click.
  GDialog* top = app->GetMainWindow() != nullptr ? app->GetMainWindow()->GetTopDialog() : nullptr;
  // The list is refilled only when the top-ten form is the topmost dialog; otherwise clearing and
  // saving are enough.
  if (auto* form = dynamic_cast<GTopScoresForm*>(top))
    top10::FillList(form->GetControlData(), app->GetTopScores(), p.iTop10Mode);
  return 1;
}

int GClearProfileCommand::Execute() {
  GLevelRecord* record = Record();
  if (record == nullptr) return app == nullptr ? 1 : 0;
  record->level = 0;
  record->totalScore = 0;
  record->levelScore = 0;
  // Not an empty text: cmPlayHTP_IfFirst tests data for emptiness, so a solo record cleared here
  // does not pass for a first game, though its level is 0.
  record->data = "'";
  return 1;
}

int GReflectProfileCommand::Execute() {
  if (app == nullptr) return 1;
  // The snapshot is committed before the lock is set; cmLoadProfile refuses to load while the
  // profile is locked.
  app->GetProfileStore().CommitSnapshot();
  app->LockProfile();
  return 1;
}

// Needs no application. The link is copied, so the caller's text need not last until Execute.
int GGotoLinkCommand::Init(const char* link) {
  CopyText(text, sizeof text, link);
  return 1;
}

int GGotoLinkCommand::Execute() {
  ShellExecuteA(nullptr, "open", text, nullptr, nullptr, SW_SHOWMAXIMIZED);
  return 1;
}

int GRestoreLostNameCommand::Execute() {
  if (app != nullptr) app->GetProfileStore().ReassertDefault();
  return 1;
}

int GUpdateSoundCommand::Execute() {
  if (app == nullptr) return 1;
  const GProfileStore& p = app->GetProfileStore();
  if (GSfxScheme* sfx = app->GetSfxScheme()) {
    // Sound needs both the switch and a volume above 0. The volume is read as a signed 16-bit
    // number, so 65535 counts as -1 and means off. The scheme is switched only when its state
    // differs.
    const bool on = p.iSound != 0 && static_cast<int16_t>(p.iSoundVolume) > 0;
    if (on && sfx->IsEnabled() == 0) {
      sfx->SetEnabled(1);
    } else if (!on && sfx->IsEnabled() != 0) {
      sfx->SetEnabled(0);
    }
  }
  if (GMusicScheme* music = app->GetMusicScheme()) {
    // Music that is enabled and playing skips this call and only has its volume applied; otherwise
    // the scheme's own flag is set again with the value it already has.
    if (!(music->IsEnabled() != 0 && music->IsMusicPlaying() != 0)) music->SetEnabled(music->IsEnabled());
    music->ApplyVolume();
  }
  return 1;
}

int GSetAbleSCRCommand::Execute() {
  if (app == nullptr) return 1;
  GRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, false);
  // The 5 bytes are the four letters of "True" and the closing zero.
  if (key.failed == 0) key.WriteBinary("ScreenSaverIsAble", "True", 5);
  // Tested again after the write, so a failed open and a failed write end in the same report.
  if (key.failed != 0) app->ReportSettingsSaveFailure();
  app->GetProfileStore().iAbleScreensaver = 1;
  return 1;
}

// The folder of the running program, with its closing separator, where the
// screensaver finds the game's data.
int GWriteGameDirCommand::Execute() {
  if (app == nullptr) return 1;
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // GetModuleFileNameA returns 0 on failure and the full buffer size when the path was cut;
  // neither gives a folder worth storing.
  if (length == 0 || length >= sizeof path) return 1;
  // Written in the system's own form, so that the folder reads as a path.
  std::string folder = host::NormalizePath(std::string(path, length).c_str());
  // Keeps everything up to and including the last slash: "/games/a/run" has it at index 8, so 9
  // characters remain, "/games/a/".
  const size_t cut = folder.find_last_of('/');
  if (cut != std::string::npos && cut > 0) folder.resize(cut + 1);
  GRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, false);
  if (key.failed != 0) {
    app->ReportSettingsSaveFailure();
    return 1;
  }
  // Every start comes here: a folder that holds the right path already, in
  // either form (an installer writes Windows' backslashes), is left as it
  // is, so a read-only one says nothing until the game moves.
  char stored[4096] = {};
  const int storedLength = key.ReadBinary("app_path", stored, sizeof stored);
  // The length is capped at the buffer, so the string never reads past it. Passing it on through
  // c_str ends it at the first zero, so a stored closing zero does not spoil the comparison.
  if (key.failed == 0 &&
      folder == host::NormalizePath(std::string(stored, std::min<size_t>(storedLength, sizeof stored)).c_str()))
    return 1;
  // Reached when no path could be read or the stored one differs from the present folder.
  key.WriteString("app_path", folder.c_str());
  if (key.failed != 0) app->ReportSettingsSaveFailure();
  return 1;
}

int GStartDefaultMailerCommand::Execute() {
  if (app == nullptr) return 1;
  // Without a readable levels.xml, or without the letter in it, the link stays "mailto:" and opens
  // a letter with nothing filled in.
  std::string link = "mailto:";
  GXmlDataset levels;
  if (levels.Load((std::string(GGameApp::kGameFolder) + "/levels.xml").c_str(), kScrambleKey) != 0) {
    GDataset* root = levels.Child("Levels");
    GDataset* letter = root != nullptr ? root->Child("TellFriendLetterMesage") : nullptr;
    if (letter != nullptr) {
      // The attributes are joined as they stand, so any escaping a link needs has to be in
      // levels.xml already.
      link += std::string(letter->GetAttributeString("To", "").Narrow()) +
              "?Subject=" + letter->GetAttributeString("Subject", "").Narrow() +
              "&Body=" + letter->GetAttributeString("Body", "").Narrow();
    }
  }
  ShellExecuteA(nullptr, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return 1;
}

// The command owns the state it made in OnDialogShown; if the dialog was never shown, deleting
// null does nothing.
GShowMainMenuCommand::~GShowMainMenuCommand() { delete state; }

void GShowMainMenuCommand::OnDialogShown(GDialog* dialog, GDialogData* data) {
  if (dialog == nullptr) return;
  // Each showing gets a new state tied to the dialog just shown, and the one from the showing
  // before is freed first.
  delete state;
  state = new GGMenuWndNormalState;
  state->Init(dialog, data);
  // The qualified name runs the base class's own Enter, whatever overrides it; the state's Enter
  // follows, and so works on what the base has set up.
  state->GDialogNormalState::Enter();
  state->Enter();
}
