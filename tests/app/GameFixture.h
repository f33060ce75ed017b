#pragma once
// The whole game application, headless, on a small data set written by the
// test: packed pictures for the common skin (the avatars), the interface
// skin (the cursor) and its particles, the game's XML files, the sound
// schemes, and dialogs built from probe controls that hold texts. The
// profile folder, the registry and the game folder live in the test's own
// folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/core/GMainWindow.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "host/flash/w32flash.h"
#include "host/shell/w32msgbox.h"
#include "host/test/w32test.h"
#include "host/test/w32test_atomic.h"
#include "host/window/w32queue.h"
#include "host/window/w32window.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/GRegistryKey.h"
#include "tests/app/AppFixtures.h"
#include "tests/gui/GuiTestSupport.h"
#include "tools/lib/PackWriter.h"

namespace app_test {

// Every whole-file write (given a folder, every one into that folder) fails
// at `step` while it lives.
struct WritesFail {
  explicit WritesFail(w32test::AtomicWriteStep step, const std::string& folder = std::string()) {
    w32test::FailAtomicWriteAt(step, folder);
  }
  ~WritesFail() { w32test::FailAtomicWriteAt(w32test::AtomicWriteStep::kNone); }
  WritesFail(const WritesFail&) = delete;
  WritesFail& operator=(const WritesFail&) = delete;
};

// A probe control with a text (labels, edits).
class TextControl : public gui_test::ProbeControl, public GTextHolder {
 public:
  void SetHeldText(const GWideString& value) override { text = value; }
  GWideString GetHeldText() const override { return text; }
  void Hide() override {
    hidden = 1;
    ProbeControl::Hide();
  }
  void Reset() override {
    hidden = 0;
    disabled = 0;
    ProbeControl::Reset();
  }
  GWideString text;
};

// A probe look whose sprite the screens may use (pictures, backgrounds).
class SpriteLook : public gui_test::ProbeLook, public GSpriteHolder {
 public:
  using ProbeLook::ProbeLook;
  GSprite* GetLookSprite() override { return &sprite; }
  void SetAlpha(int a) override { alpha = a; }
  int alpha = 255;
};

inline GBaseControl* CreateTextControl(GDataset* node, GBaseApp* core) {
  auto* control = new TextControl;
  GBaseControl* probe = gui_test::CreateProbe(node, core);  // reads the common keys
  control->SetName(probe->GetName());
  control->SetOnClick(probe->GetOnClick().Narrow());
  control->SetCanFocus(node->GetAttributeInt("CanFocus", 1));
  control->SetWantsKeys(node->GetAttributeInt("WantsKeys", 0));
  control->text = node->GetAttributeString("Text", "");
  if (GDataset* look = node->Child("Animator"))
    control->SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  delete probe;
  return control;
}

inline GCAnimator* CreateSpriteLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  return new SpriteLook(core->GetBitmapStore(), node->GetAttributeInt("Pos_x", 0),
                        node->GetAttributeInt("Pos_y", 0), node->GetAttributeInt("Width", 10),
                        node->GetAttributeInt("Height", 10),
                        static_cast<uint32_t>(node->GetAttributeInt("Colour", 0xFFFFFF)));
}

// One control of a dialog file: a probe ("PROBE") or a text probe ("TEXT").
inline std::string Control(const char* type, const char* name, const char* keys = "",
                           const char* look = "Width='10' Height='10'") {
  return std::string("<Control Type='") + type + "' Name='" + name + "' " + keys +
         "><Animator Class='SpriteLook' " + look + "/></Control>";
}

class GameTest : public testing::Test {
 protected:
  static constexpr const char* kSkin = "800x600/Interface/Skin1/";

  void SetUp() override {
    w32test::ResetWindows();
    w32test::ResetFlash();
    w32test::ResetMessageBoxes();
    ForgetDamagedFileReport();
    w32test::SetAudioManualMode(true);
    setenv("QUORVEL_DATA_DIR", (folder.path() / "appdata").c_str(), 1);
    setenv("QUORVEL_REGISTRY_DIR", (folder.path() / "registry").c_str(), 1);
    setenv("QUORVEL_GAME_DIR", folder.path().c_str(), 1);
    {
      GRegistryKey key;  // the installation makes the screensaver's key
      key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, true, false);
    }
    RegisterForAStart();
    WritePictures();
    WriteGameFiles();
    WriteDialogs();
    WriteFlashFiles();
  }

  void TearDown() override {
    window.reset();
    w32test::SetAudioManualMode(false);
    w32test::ResetWindows();
    w32test::ResetFlash();
    unsetenv("QUORVEL_DATA_DIR");
    unsetenv("QUORVEL_REGISTRY_DIR");
    unsetenv("QUORVEL_GAME_DIR");
    // A test that ended the game for a damaged file leaves alert boxes quiet
    // for whatever test runs next.
    ForgetDamagedFileReport();
  }

  static RgbaImage Square(int side, uint8_t shade) {
    RgbaImage picture;
    picture.width = picture.height = side;
    picture.rgba.assign(static_cast<size_t>(side) * side * 4, shade);
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
  }

  static void Pack(const std::string& folderName, const std::vector<std::string>& names) {
    PackWriter writer;
    std::string error;
    uint8_t shade = 10;
    for (const std::string& name : names)
      ASSERT_TRUE(writer.Add(name, 0, Square(8, shade += 20), 0, 0, &error)) << error;
    std::filesystem::create_directories(folderName);
    ASSERT_TRUE(writer.Write(folderName, 1 << 20));
  }

  void WritePictures() const {
    std::vector<std::string> avatars = {"LOGO", "AVATARS"};
    for (int i = 1; i < GGameApp::kBuiltInAvatars; ++i) avatars.push_back("AV" + std::to_string(i));
    Pack("800x600/Interface/common_skin", avatars);
    Pack(std::string(kSkin), {"CURSOR", "FRAME"});
    Pack(std::string(kSkin) + "PARTICLES", {"SPARK"});
    Pack("800x600/Game/Skin1", {"BUBBLE"});
  }

  void WriteGameFiles() const {
    WriteXml(folder, "800x600/Game/skins.xml",
             "<Skins><BGShadowColor Skin1='203040' Skin2='405060' Skin3='607080'/>"
             "<BubblesDefault Skin1='2' Skin2='3' Skin3='4'/><Skin Path='800x600/Game/Skin1'/></Skins>");
    WriteXml(folder, "800x600/Game/levels.xml",
             "<Levels><CPUMHzThreshold Value='1'/><OpenScreenSaverScore Value='5000'/></Levels>");
    WriteXml(folder, "800x600/Game/field1.xml", "<Field/>");
    // Fonts without a current font: the manager loads them and has none.
    WriteXml(folder, "800x600/Interface/common_skin/fonts.xml", "<FontManager/>");
    WriteXml(folder, "SFX/scheme.xml", "<Scheme/>");
    WriteXml(folder, "MUSIC/scheme.xml", "<Scheme/>");
    WriteXml(folder, std::string(kSkin) + "Dict.xml",
             "<Dictionary><Row Key='lblHello' Value='Hello, '/><Row Key='lblNameExist' "
             "Value='Taken'/></Dictionary>");
  }

  void Dialog(const std::string& file, const std::string& keys, const std::string& body) const {
    WriteXml(folder, std::string(kSkin) + file, "<Dialog " + keys + ">" + body + "</Dialog>");
  }

  void WriteDialogs() const {
    const std::string background = Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'");
    Dialog("preloader.xml", "Name='Preloader' StateNormal='GPreloaderWnd'",
           background + Control("PROBE", "lblLogo", "CanFocus='0'") +
               Control("PROBE", "lblPresents", "CanFocus='0'"));
    Dialog("bg_wnd.xml", "Name='bg_wnd'", background);
    Dialog(
        "enter_first_player.xml", "Name='FirstPlayer' StateNormal='GNewUserWndNormalState'",
        "<Listeners><Listener Class='GNewUserWndControlListener'/></Listeners>" +
            Control("PROBE", "Background", "CanFocus='0'",
                    "Pos_x='100' Pos_y='100' Width='600' Height='400'") +
            Control("TEXT", "edName", "WantsKeys='1'", "Pos_x='200' Pos_y='200' Width='200' Height='20'") +
            Control("TEXT", "btnOk", "OnClick='cmCloseTop;cmCloseDialog(bg_wnd)'",
                    "Pos_x='200' Pos_y='300' Width='50' Height='20'") +
            Control("TEXT", "btnCancel", "", "Pos_x='300' Pos_y='300' Width='50' Height='20'") +
            Control("TEXT", "lblNameExist", "CanFocus='0'",
                    "Pos_x='200' Pos_y='230' Width='50' Height='10'") +
            Control("PROBE", "AvatarVolImg", "CanFocus='0'", "Pos_x='450' Pos_y='200' Width='8' Height='8'") +
            Control("PROBE", "btn_arrow_left_avtr", "", "Pos_x='430' Pos_y='250' Width='10' Height='10'") +
            Control("PROBE", "btn_arrow_right_avtr", "", "Pos_x='470' Pos_y='250' Width='10' Height='10'"));
    Dialog("main_menu.xml", "Name='MainMenu' StateNormal='GGMenuWndNormalState' EscCommand='cmClose'",
           background + Control("TEXT", "lblProfName", "CanFocus='0'") +
               Control("TEXT", "lblNameExist", "CanFocus='0'") + Control("TEXT", "btnChat") +
               Control("PROBE", "btnSolo", "OnClick='cmPlayFirst(Solo)'",
                       "Pos_x='300' Pos_y='300' Width='100' Height='30'"));
    Dialog("main_form_solo.xml", "Name='MainForm'",
           background + Control("TEXT", "txtLevel", "CanFocus='0'") +
               Control("TEXT", "txtScores", "CanFocus='0'") + Control("TEXT", "lblUserName", "CanFocus='0'") +
               Control("TEXT", "pbIndicator", "CanFocus='0'") +
               Control("PROBE", "AvatarVolImg", "CanFocus='0'"));
    Dialog("level_complete.xml", "Name='LevelComplete'",
           Control("PROBE", "back", "CanFocus='0'", "Pos_x='200' Pos_y='200' Width='100' Height='100'"));
    Dialog("level_failed.xml", "Name='LevelFailed'",
           Control("PROBE", "back", "CanFocus='0'", "Pos_x='200' Pos_y='200' Width='100' Height='100'"));
  }

  // The Flash player file and a lobby movie that accepts every call and
  // answers none: a test delivers the answers it needs itself.
  void WriteFlashFiles() const {
    folder.Write("flash8.ocx", std::string(kFlashPlayerMarker) + "\n");
    std::string movie = "<Movie>";
    for (const char* name : {"doGame", "doSendGame", "doChat", "quitChat", "doSay", "getTop10",
                             "getCountPlayers", "getChatCount"})
      movie += std::string("<Function name='") + name + "'/>";
    folder.Write("800x600/ZembraMultiplayer.swf", movie + "</Movie>");
  }

  // The test's controls and looks registered and the first skin change to
  // come, as at a program start.
  void RegisterForAStart() {
    gui_test::RegisterProbes();
    GControlFactory::Instance().RegisterControl("TEXT", "SpriteLook", CreateTextControl);
    GControlFactory::Instance().RegisterAnimator("SpriteLook", CreateSpriteLook);
    GGameApp::firstSkinChange = 1;
  }
  // Ends the running game (which takes the registrations with it) so that
  // Start can begin a new one.
  void StopForARestart() {
    window.reset();
    w32test::ResetWindows();
    snapshot.Restore();
    RegisterForAStart();
  }

  // Creates the window, which makes the application and opens the preloader.
  GGameApp* Start() {
    window = std::make_unique<GMainWindow>();
    EXPECT_TRUE(window->Create("Quorvel", "Quorvel", 800, 600));
    return window->GetGameApp();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) window->OnUpdate(30);
  }
  // Handles the messages waiting, injected input among them.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageA(&msg);
  }
  // Runs frames until the top dialog has that name (at most `limit`).
  bool FramesUntilTop(const char* name, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      GDialog* top = window->GetTopDialog();
      if (top != nullptr && top->GetName() == name && top->IsNormal() != 0) return true;
      window->OnUpdate(30);
    }
    return false;
  }
  GBaseControl* Find(const char* dialog, const char* control) const {
    GDialog* d = window->FindDialogByName(dialog);
    return d != nullptr ? d->GetControlData()->FindControl(control) : nullptr;
  }
  std::string ProfileFolder() const {
    return (folder.path() / "appdata" / "Tervanik" / "Quorvel" / "PROFILES").string();
  }
  std::vector<std::string> LogErrors() const { return gui_test::ErrorLines("Zembra.html"); }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<GMainWindow> window;
};

}  // namespace app_test
