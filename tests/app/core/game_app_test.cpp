/*
 * Runs the whole game in a test folder and checks it from outside: the open dialogs, the queued
 * commands, the log, the message boxes, the registry and the files on disk. A test lays its files
 * first, because Start() reads them, then runs frames, leaves the preloader with a key and waits
 * with FramesUntilTop for the screen it expects. OnExit() makes the exit's saves, and a later
 * start or a fresh reader shows what they left. Recorded boxes pile up across steps, so tests that
 * count them reset the record first. Tests that play several rounds take the game down and set it
 * up again between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/GSchemes.h"
#include "app/core/UserPictures.h"
#include "app/screens/GGameForm.h"
#include "app/screens/GMenuStates.h"
#include "app/screens/GProfileScreens.h"
#include "graphics/surface/GImage.h"
#include "gui/command/GCommand.h"
#include "gui/command/GStdCommandFactory.h"
#include "host/files/w32file.h"
#include "host/files/w32registry.h"
#include "host/shell/w32msgbox.h"
#include "host/test/w32test_atomic.h"
#include "host/test/w32test_msgbox.h"
#include "host/window/w32keys.h"
#include "host/window/w32queue.h"
#include "host/window/w32window.h"
#include "platform/files/PlatformUtils.h"
#include "tests/ChildProcess.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using app_test::TextControl;

// The helpers shared by these tests: two ways to get a player (a file laid before the start, or a
// name typed on the first-player screen) and two ways to look at the result (the dialog stack and
// the registry).
class GameAppTest : public GameTest {
 protected:
  // Writes a profiles file with one player, as a previous run left it.
  void WriteProfile(const char* name, int soloLevel) {
    // The folder has to exist before the file is written. ProfileFolder() and the relative path
    // below name the same place, so a change of one needs the other changed too.
    std::filesystem::create_directories(ProfileFolder());
    // The one profile is also the default, so a start with this file leads to the main menu and
    // not to the question for a name. No duel level is given.
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       std::string("<UserProfiles Default='") + name + "'><Profile iProfileName='" + name +
                           "' iSoloLevel='" + std::to_string(soloLevel) +
                           "' iSoloTotalScore='1234' iAvID='3'/>" + "</UserProfiles>");
  }
  // Types a name into the first-player screen and presses OK.
  void EnterFirstPlayer(const char* name) {
    // A failed ASSERT in a helper leaves the helper, not the test. Callers therefore check for the
    // main menu themselves afterwards.
    ASSERT_TRUE(FramesUntilTop("FirstPlayer"));
    GDialog* screen = window->GetTopDialog();
    auto* edit = dynamic_cast<TextControl*>(Find("FirstPlayer", "edName"));
    ASSERT_NE(edit, nullptr);
    // Setting the text does not tell the screen about it; the Notify that follows makes it judge
    // the name and enable OK, which is disabled until then.
    edit->text = name;
    screen->Notify(edit);
    GBaseControl* ok = Find("FirstPlayer", "btnOk");
    ASSERT_EQ(ok->IsDisabled(), 0) << "a new name enables OK";
    // The press is handed straight to the screen as a control event, with no mouse or key in
    // between.
    screen->OnControlEvent(ok);
  }
  // The names of the open dialogs, bottom to top.
  std::string Stack() const {
    std::string names;
    // Index 0 is the bottom dialog, and the first null ends the walk. MainForm with wait_alert
    // over it gives "MainForm wait_alert"; an empty stack gives an empty string.
    for (int i = 0; window->GetDialogAt(i) != nullptr; ++i)
      names += (names.empty() ? "" : " ") + std::string(window->GetDialogAt(i)->GetName().Narrow());
    return names;
  }
  // Reads one string value from the key that holds the game's settings. The last argument of Open
  // is true where these tests just read and false where they write or delete.
  std::string Registry(const char* value) {
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, true);
    // Zeroed, so the result is an empty string when nothing is read into it.
    char text[1024] = {};
    key.ReadString(value, text, sizeof text);
    return text;
  }
};

TEST_F(GameAppTest, FirstStartLeadsToTheFirstPlayerScreen) {
  GGameApp* app = Start();
  ASSERT_NE(app, nullptr);
  ASSERT_NE(window->FindDialogByName("Preloader"), nullptr) << "on the stack before the first frame";
  Frames(3);
  // The start records the folder the game runs from, with a slash at its end; the tests of
  // cmWriteGameDir below build on that.
  EXPECT_EQ(Registry("app_path"), folder.path().string() + "/");
  EXPECT_EQ(LogErrors(), std::vector<std::string>{});
  // Boxes are not forbidden here, since the test folder may lack fonts, but any other text fails
  // the test.
  for (const auto& box : w32test::MessageBoxes()) {
    EXPECT_TRUE(box.text == "Could't load fonts" || box.text == "Failed to load fonts config")
        << "only the fonts are missing: " << box.text;
  }
  // Space ends the preloader at once. Without a key it waits for its clock, as a later test shows.
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  ASSERT_TRUE(FramesUntilTop("FirstPlayer"));
  EXPECT_NE(window->FindDialogByName("bg_wnd"), nullptr);
  EXPECT_EQ(window->FindDialogByName("MainMenu"), nullptr);
  // The name screen being on top does not prove that the preloader is gone from below it, so ten
  // more frames run before that is checked.
  Frames(10);
  EXPECT_EQ(window->FindDialogByName("Preloader"), nullptr);
  EXPECT_NE(Find("FirstPlayer", "btnCancel")->IsDisabled(), 0) << "no profile to go back to";
  EXPECT_NE(Find("FirstPlayer", "btnOk")->IsDisabled(), 0);
  EXPECT_EQ(Find("FirstPlayer", "lblNameExist")->IsHidden(), 1);
}

// "levels.xml" and "skins.xml" are read once at the start and shared: every
// reader still finds its part, in all three field configurations, and the
// processor verdict compares the clock counted meanwhile with the threshold.
TEST_F(GameAppTest, TheGameFilesReadOnceServeEveryReader) {
  struct Case {
    const char* threshold;
    int fastCpu;
  };
  // A threshold of 1 lies below any clock and one of 4000000000 above any, so the verdict does not
  // depend on the machine running the test. The second number is past 2147483647, the largest
  // signed 32-bit value, but fits in an unsigned one.
  for (const Case c : {Case{"1", 1}, Case{"4000000000", 0}}) {
    // Written anew in each round and before Start(), which reads it. Its single Level element is
    // what gives each of the three configurations a count of one solo level below.
    app_test::WriteXml(folder, "800x600/Game/levels.xml",
                       std::string("<Levels><CPUMHzThreshold Value='") + c.threshold +
                           "'/><OpenScreenSaverScore Value='5000'/>"
                           "<Singleplayer><Level Lines='3'/></Singleplayer></Levels>");
    GGameApp* app = Start();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->IsFastCpu(), c.fastCpu) << c.threshold;
    EXPECT_EQ(app->GetOpenScreenSaverScore(), 5000);
    EXPECT_EQ(app->GetSkinColour(1), 0x405060u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(app->GetConfig(i).skinPaths.Count(), 1) << i;
      EXPECT_EQ(app->GetConfig(i).soloLevels.Count(), 1) << i;
    }
    EXPECT_EQ(LogErrors(), std::vector<std::string>{});
    StopForARestart();
  }
}

// Without "levels.xml" the verdict stays "fast" and the score 0, as the
// readers that each read the file themselves left them.
TEST_F(GameAppTest, WithoutTheLevelsFileTheProcessorCountsAsFast) {
  // Has to happen before Start(), as the file is read there.
  std::filesystem::remove(folder.path() / "800x600/Game/levels.xml");
  GGameApp* app = Start();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->IsFastCpu(), 1);
  EXPECT_EQ(app->GetOpenScreenSaverScore(), 0);
  const std::vector<std::string> errors = LogErrors();
  // One log line naming the file is enough; its wording and any other errors are left open.
  EXPECT_NE(
      std::find_if(errors.begin(), errors.end(),
                   [](const std::string& line) { return line.find("levels.xml") != std::string::npos; }),
      errors.end());
}

TEST_F(GameAppTest, WithoutInputThePreloaderEndsByItself) {
  // The virtual clock stands still until Advance() moves it, so the first check cannot fail on a
  // slow machine and the second needs no real waiting.
  w32test::UseVirtualClock(1000);
  Start();
  Frames(2);
  EXPECT_NE(window->FindDialogByName("Preloader"), nullptr);
  w32test::Advance(2000);
  // The outcome is kept and judged after the real clock is back, so the virtual one is not left to
  // the tests that follow, whichever way this goes.
  const bool reached = FramesUntilTop("FirstPlayer");
  w32test::UseRealClock();
  EXPECT_TRUE(reached);
}

TEST_F(GameAppTest, FirstPlayerIsSavedAndGreetedAfterARestart) {
  GGameApp* app = Start();
  Frames(2);
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  EnterFirstPlayer("Ann");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  EXPECT_EQ(window->FindDialogByName("bg_wnd"), nullptr);
  EXPECT_EQ(window->FindDialogByName("FirstPlayer"), nullptr);
  EXPECT_EQ(app->GetProfileStore().current.name, "Ann");

  const std::string xml = app_test::ReadXml(std::filesystem::path(ProfileFolder()) / "profiles.xml");
  EXPECT_NE(xml.find("Default=\"Ann\""), std::string::npos) << xml;
  // Level -1 stands for no saved solo game: a player with it goes straight into a new one in the
  // cmPlayFirst test below.
  EXPECT_NE(xml.find("iSoloLevel=\"-1\""), std::string::npos) << xml;
  // The search for a second profile starts one character past the first. The root element does not
  // match, because its bracket is followed by "User" and not by "Profile".
  EXPECT_EQ(xml.find("<Profile", xml.find("<Profile") + 1), std::string::npos) << "exactly one profile";

  // The exit writes the top-ten file checked two lines on; the second start then has nothing but
  // the files on disk to know Ann by.
  window->OnExit();
  StopForARestart();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ProfileFolder()) / "00000000.bin"));
  Start();
  Frames(2);
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  EXPECT_EQ(dynamic_cast<TextControl*>(Find("MainMenu", "lblProfName"))->text, "Hello, Ann !");
  EXPECT_EQ(Find("MainMenu", "lblNameExist")->IsHidden(), 1);
  EXPECT_NE(Find("MainMenu", "btnChat")->IsDisabled(), 0) << "no lobby: chat stays off";
}

// A data folder past the Windows path limit keeps the player in its own
// profile folder, found again at the next start; one past the system's limit
// cannot, and the box says where. Either way nothing is written beside the
// profile folder: not higher up the data folder, nor at the root.
TEST_F(GameAppTest, LongDataFoldersKeepThePlayerOrSayWhereTheyCannot) {
  namespace fs = std::filesystem;
  struct Case {
    size_t length;
    bool usable;
  };
  // The Windows limit is 260 characters. "/Tervanik/Quorvel/PROFILES" adds 26, so a data folder of
  // 240 fits by itself but its profile folder, at 266, does not. 300 is past the limit from the
  // outset and 2000 far past it, while the last length exceeds what the system itself accepts.
  const Case kCases[] = {{240, true}, {300, true}, {2000, true}, {PATH_MAX + 100, false}};
  const fs::path root = folder.path() / "long";
  // A folder name lost on the way to an empty string would turn "/profiles.xml" into a file at the
  // root, which is where these paths point.
  const char* const kStrays[] = {"/profiles.xml", "/00000000.bin", "/pict"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.length) + "-byte data folder");
    fs::remove_all(root);
    const std::string data = quorvel_test::PathOfLength(root, c.length);
    // Set before Start(), so that the run takes this data folder; the expected profile folder
    // below is built from the same string.
    setenv("QUORVEL_DATA_DIR", data.c_str(), 1);
    const std::string profiles = data + "/Tervanik/Quorvel/PROFILES";
    std::vector<bool> strays;
    // What is already at the root of this machine is noted first, since just a change during the
    // run counts against the game.
    for (const char* stray : kStrays) strays.push_back(fs::exists(stray));
    w32test::ResetMessageBoxes();
    Start();
    Frames(2);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    EnterFirstPlayer("Ann");
    ASSERT_TRUE(FramesUntilTop("MainMenu"));
    window->OnExit();
    StopForARestart();
    std::vector<std::string> notSaved;
    // A start may also show boxes about missing fonts, so the ones about saving are picked out by
    // their text.
    for (const auto& box : w32test::MessageBoxes())
      if (box.text.find("could not be saved") != std::string::npos) notSaved.push_back(box.text);
    if (c.usable) {
      EXPECT_EQ(notSaved, std::vector<std::string>{});
      EXPECT_TRUE(fs::exists(profiles + "/profiles.xml"));
      EXPECT_TRUE(fs::exists(profiles + "/00000000.bin"));
      Start();
      Frames(2);
      window->GetTopDialog()->OnKeyDown(VK_SPACE);
      ASSERT_TRUE(FramesUntilTop("MainMenu")) << "the player is found again";
      EXPECT_EQ(dynamic_cast<TextControl*>(Find("MainMenu", "lblProfName"))->text, "Hello, Ann !");
      window->OnExit();
      StopForARestart();
    } else {
      // One box, although both the new player's save and the exit's saves fail in this run.
      ASSERT_EQ(notSaved.size(), 1u);
      // Searching backwards from position 0 can match at the very start or nowhere, so a result of
      // 0 means that the text begins with these words.
      EXPECT_EQ(notSaved[0].rfind("Your progress could not be saved in\n" + profiles + "\n", 0), 0u)
          << notSaved[0];
    }
    // With an error code given, a root that does not exist yields an empty walk instead of an
    // exception.
    std::error_code unmade;  // a data folder never made holds nothing
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, unmade)) {
      if (!entry.is_directory()) {
        EXPECT_EQ(entry.path().string().rfind(profiles + "/", 0), 0u) << "written outside the profile folder";
      }
    }
    for (size_t i = 0; i < strays.size(); ++i) EXPECT_EQ(fs::exists(kStrays[i]), strays[i]) << kStrays[i];
  }
}

TEST_F(GameAppTest, TakenNamesKeepOkDisabled) {
  WriteProfile("Bob", 2);
  Start();
  Frames(2);
  GGameApp* app = window->GetGameApp();
  app->RunCommandString("cmShowDialog(enter_first_player.xml)");
  ASSERT_TRUE(FramesUntilTop("FirstPlayer"));
  // The counterpart of the first start, where no profile existed and Cancel was disabled.
  EXPECT_EQ(Find("FirstPlayer", "btnCancel")->IsDisabled(), 0) << "a profile exists";
  auto* edit = dynamic_cast<TextControl*>(Find("FirstPlayer", "edName"));
  struct Case {
    const char* typed;
    bool okEnabled;
    bool warned;
  };
  // The whole name is compared, with case: "Bo" is merely the beginning of "Bob" and "bob" differs
  // in its first letter, so both are free. An empty name disables OK without a warning. "Bo"
  // follows "Bob" on the same screen, so the warning must also go away again.
  const Case kCases[] = {{"Bob", false, true}, {"Bo", true, false}, {"", false, false}, {"bob", true, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    edit->text = c.typed;
    window->GetTopDialog()->Notify(edit);
    EXPECT_EQ(Find("FirstPlayer", "btnOk")->IsDisabled() == 0, c.okEnabled);
    auto* warning = dynamic_cast<TextControl*>(Find("FirstPlayer", "lblNameExist"));
    EXPECT_EQ(warning->IsHidden() == 0, c.warned);
    if (c.warned) {
      EXPECT_EQ(warning->text, "Taken");
    }
  }
}

TEST_F(GameAppTest, AvatarArrowsWrapAround) {
  Start();
  GGameApp* app = window->GetGameApp();
  // A control that does nothing and reports itself visible, idle and enabled. The step's direction
  // comes from its name, so no screen has to be open.
  struct Arrow : GBaseControl {
    explicit Arrow(const char* n) { SetName(n); }
    void Hide() override {}
    void Reset() override {}
    void Focus() override {}
    void Activate() override {}
    void Disable() override {}
    void OnAppear() override {}
    void OnDisappear() override {}
    int IsHidden() override { return 0; }
    int IsIdle() override { return 1; }
    int IsFocused() override { return 0; }
    int IsPressed() override { return 0; }
    int IsDisabled() override { return 0; }
    int IsAppearing() override { return 0; }
    int IsDisappearing() override { return 0; }
  };
  const Arrow leftArrow("btn_arrow_left_avtr");
  const Arrow rightArrow("btn_arrow_right_avtr");
  struct Case {
    int from;
    const Arrow* arrow;
    int to;
  };
  // The built-in avatars are numbered 0 to 24: one step right of 24 gives 0 and one step left of 0
  // gives 24. The other two rows are plain steps of one.
  const Case kCases[] = {
      {24, &rightArrow, 0}, {23, &rightArrow, 24}, {0, &leftArrow, 24}, {5, &leftArrow, 4}};
  for (const Case& c : kCases) {
    app->SetSelectedAvatar(c.from);
    EXPECT_EQ(GNewUserWndControlListener::StepAvatar(*app, *c.arrow), 1);
    EXPECT_EQ(app->GetSelectedAvatar(), c.to) << "from " << c.from;
  }
  // The built-in pictures lie one after another, so avatar 24 is 24 images past avatar 0. Number
  // 25 would be the first of the player's own pictures.
  EXPECT_EQ(app->GetAvatarImageIndex(0) + 24, app->GetAvatarImageIndex(24));
  EXPECT_EQ(app->GetAvatarImageIndex(25), -1) << "no player pictures";
}

TEST_F(GameAppTest, SkinChangesQueueTheirCommands) {
  GGameApp* app = Start();
  std::vector<std::string> atStart = gui_test::QueuedNames(*app);
  ASSERT_GE(atStart.size(), 5u);
  // Keeps the five commands queued first. The size is asserted before, because a shorter list
  // would be padded with empty names here.
  atStart.resize(5);  // the preloader's own follow
  EXPECT_EQ(atStart, (std::vector<std::string>{"cmLoadDictionary", "cmChangeSkin", "cmLoadDictionary",
                                               "cmUpdateSound", "cmWriteGameDir"}));
  // Two frames empty the queue, so the names read after ChangeSkin are its own.
  Frames(2);
  ASSERT_EQ(app->GetCommandInvoker()->GetQueueCount(), 0);
  app->ChangeSkin(0, 1);
  EXPECT_EQ(gui_test::QueuedNames(*app), (std::vector<std::string>{"cmLoadDictionary", "cmChangeSkin",
                                                                   "cmCloseDialog", "cmShowMainMenu"}));
  Frames(2);
  const GWideString folderBefore = app->GetSkinPath();
  // With the profile locked a change of skin still returns 1, so the result does not tell that
  // nothing was done. The empty queue and the unchanged skin path do.
  app->LockProfile();
  EXPECT_EQ(app->ChangeSkin(1, 0), 1);
  EXPECT_EQ(app->GetCommandInvoker()->GetQueueCount(), 0);
  EXPECT_EQ(app->GetSkinPath(), folderBefore);
}

TEST_F(GameAppTest, CommandsThatCannotBeMadeOrRun) {
  GGameApp* app = Start();
  Frames(2);
  w32test::ResetMessageBoxes();
  EXPECT_EQ(app->RunCommand("cmNope", ""), 0);
  ASSERT_FALSE(LogErrors().empty());
  EXPECT_NE(LogErrors().back().find("cmNope"), std::string::npos) << LogErrors().back();

  // The factory complains about the parameter but still makes the command, so it is Execute() that
  // has to refuse. Made directly and not through the queue, the command belongs to the test, which
  // deletes it.
  GCommand* save = app->GetCommandFactory()->Create("cmSaveLevel", "Foo");
  ASSERT_NE(save, nullptr) << "made all the same";
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  EXPECT_EQ(w32test::MessageBoxes()[0].text, "cmd cmSaveLevel req. param");
  // A level other than the default, so that a command that ran in spite of its bad parameter could
  // show.
  app->GetProfileStore().solo.level = 4;
  EXPECT_EQ(save->Execute(), 0);
  EXPECT_EQ(app->GetProfileStore().solo.level, 4);
  delete save;

  EXPECT_EQ(app->RunCommandNow("cmSetAbleSCR", ""), 1);
  GRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, true);
  char bytes[16] = {};
  // The value is stored as bytes with the terminating zero: four letters and the zero make five.
  // The comparison gives the length explicitly, since a plain literal would stop before the zero.
  EXPECT_EQ(key.ReadBinary("ScreenSaverIsAble", bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes, 5), std::string("True\0", 5));
  EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, 1);
  EXPECT_EQ(IsScreenSaverEnabled(), 1);
}

TEST_F(GameAppTest, CtrlZMinimisesAndTheDialogSeesNoKey) {
  // The preloader ends by itself after a moment of its clock: a loaded
  // machine took that long to start, and the keys met the next screen.
  w32test::UseVirtualClock(1000);
  // Gives the real clock back in its destructor, which also runs when one of the ASSERTs below
  // leaves the test early.
  struct RealClockAfter {
    ~RealClockAfter() { w32test::UseRealClock(); }
  } real_clock_after;
  Start();
  Frames(2);
  GDialog* top = window->GetTopDialog();
  ASSERT_NE(top, nullptr);
  auto* state = dynamic_cast<GPreloaderWnd*>(top->GetCurrentState());
  ASSERT_NE(state, nullptr);
  const w32test::Modifiers ctrl{false, true, false, false};
  w32test::InjectKey(window->GetHwnd(), 224, true, ctrl);
  Pump();
  // Set back after the first key, so that a change of phase later on can come from the second key
  // alone.
  state->SetPhase(0);  // Ctrl on its own is a key the preloader takes
  w32test::InjectKey(window->GetHwnd(), 29, true, ctrl);
  Pump();
  EXPECT_NE(IsIconic(window->GetHwnd()), 0);
  EXPECT_EQ(state->GetPhase(), 0) << "the preloader did not see the key";
  // Both keys are let go again, the last one pressed first, so none stays held down for whatever
  // runs next.
  w32test::InjectKey(window->GetHwnd(), 29, false, ctrl);
  w32test::InjectKey(window->GetHwnd(), 224, false, ctrl);
  Pump();
}

// The game ends while still at the start, with no player made. Both files have to be written even
// so.
TEST_F(GameAppTest, ExitSavesEvenWithoutAGame) {
  Start();
  Frames(2);
  window->OnExit();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ProfileFolder()) / "00000000.bin"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ProfileFolder()) / "profiles.xml"));
}

// The built-in avatars follow the "AVATARS" picture; without it there is no
// avatar at all rather than the picture packed before it.
TEST_F(GameAppTest, BuiltInAvatarsNeedTheirFirstPicture) {
  GGameApp* app = Start();
  const int first = app->GetBitmapStore()->FindByName("AVATARS", 0, -1);
  ASSERT_GE(first, 0);
  EXPECT_EQ(app->GetAvatarImageIndex(0), first);
  EXPECT_EQ(app->GetAvatarImageIndex(7), first + 7);
  // The running game goes first and the window records after it; the second start then reads the
  // interface pictures packed below.
  window.reset();
  w32test::ResetWindows();

  // The same number of pictures but none called AVATARS. If the failed lookup's -1 were used as a
  // base, avatar 1 would get index -1 + 1 = 0 and show a picture that is not an avatar.
  std::vector<std::string> pictures = {"LOGO"};
  for (int i = 1; i < GGameApp::kBuiltInAvatars; ++i) pictures.push_back("AV" + std::to_string(i));
  Pack("800x600/Interface/common_skin", pictures);
  app = Start();
  // Shows that the new pack was loaded, so the -1 results that follow come from the missing first
  // picture and not from an empty store.
  ASSERT_GE(app->GetBitmapStore()->FindByName("AV1", 0, -1), 0);
  for (int n : {0, 1, 7, GGameApp::kBuiltInAvatars - 1}) EXPECT_EQ(app->GetAvatarImageIndex(n), -1) << n;
  GSprite sprite;
  // Visible beforehand, so that 0 afterwards proves SetAvatarSprite hid it.
  sprite.visible = 1;
  app->SetAvatarSprite(&sprite, 3);
  EXPECT_EQ(sprite.visible, 0);
}

// cmPlayFirst from the main menu: a player without a saved game of that
// kind goes straight into one; with one, the menu gives way to the
// question whether to continue it, over the background.
TEST_F(GameAppTest, PlayFirstStartsAGameOrAsksAboutTheSavedOne) {
  const std::string popup =
      Control("PROBE", "Background", "CanFocus='0'", "Pos_x='200' Pos_y='170' Width='400' Height='260'");
  Dialog("select_gamemode.xml", "Name='SelectMode'", popup);
  Dialog("select_gamemode_duel.xml", "Name='SelectModeDuel'", popup);
  Dialog("wait_alert.xml", "Name='wait_alert'", popup);
  Dialog("main_form_duel.xml", "Name='MainForm'",
         Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'"));
  app_test::WriteXml(folder, "800x600/Game/field1m.xml", "<Field/>");
  app_test::WriteXml(folder, "800x600/Game/field2.xml", "<Field/>");
  struct Case {
    const char* mode;
    int soloLevel, duelLevel;
    std::vector<std::string> queued;
    std::string stack;  // bottom to top, once the commands have run
    int formMode;       // -1: no game form
  };
  // Both outcomes begin with the same three closing commands; then() puts a case's own commands
  // after them, giving four names for a new game and six for the question.
  const std::vector<std::string> kClose = {"cmCloseDialog", "cmCloseDialog", "cmCloseTop"};
  const auto then = [&kClose](std::vector<std::string> more) {
    std::vector<std::string> all = kClose;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<std::string> kAsk = {"cmCloseDialog", "cmShowDialog", "cmShowDialog"};
  // The level of the chosen mode decides and the other mode's is ignored: Solo at -1 starts at
  // once although the duel level is 4. The modes differ at 0, where Solo asks about a saved game
  // but Duel starts a new one and asks from 1 on.
  const Case kCases[] = {
      {"Solo", -1, 4, then({"cmPlaySolo"}), "MainForm", GGameForm::kPlayingSolo},
      {"Solo", 0, 0, then(kAsk), "bg_wnd SelectMode", -1},
      {"Solo", 7, -1, then(kAsk), "bg_wnd SelectMode", -1},
      {"Duel", 3, 0, then({"cmPlayDuel"}), "MainForm wait_alert", GGameForm::kWaiting},
      {"Duel", -1, -1, then({"cmPlayDuel"}), "MainForm wait_alert", GGameForm::kWaiting},
      {"Duel", -1, 1, then(kAsk), "bg_wnd SelectModeDuel", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + " solo " + std::to_string(c.soloLevel) + " duel " +
                 std::to_string(c.duelLevel));
    StopForARestart();
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='" +
                           std::to_string(c.soloLevel) + "' iDuelLevel='" + std::to_string(c.duelLevel) +
                           "' iCurrentSoloLevelData='x'/></UserProfiles>");
    GGameApp* app = Start();
    Frames(1);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);  // ends the preloader
    ASSERT_TRUE(FramesUntilTop("MainMenu")) << Stack();
    Frames(3);
    // The queue must be empty here, or the comparison below would include commands left over from
    // the start.
    ASSERT_EQ(gui_test::QueuedNames(*app), std::vector<std::string>{});
    // The command runs at once and queues its follow-ups. Their names are read before the next
    // frame, since running frames would empty the queue.
    ASSERT_EQ(app->RunCommandNow("cmPlayFirst", c.mode), 1);
    EXPECT_EQ(gui_test::QueuedNames(*app), c.queued);
    // Takes the last name of the expected stack: "bg_wnd SelectMode" gives "SelectMode". With a
    // single name no space is found, and npos + 1 wraps to 0, which keeps the whole string.
    const std::string top = c.stack.substr(c.stack.rfind(' ') + 1);
    ASSERT_TRUE(FramesUntilTop(top.c_str()));
    // The expected dialog may be on top while others still have to close, so the whole stack is
    // compared some frames later.
    Frames(10);
    EXPECT_EQ(Stack(), c.stack);
    GGameForm* form = app->GetGameForm();
    EXPECT_EQ(form != nullptr ? form->GetMode() : -1, c.formMode);
  }
}

// Avatar 25 + n names picture record n: a damaged record is not shown but
// keeps its place, and the pictures after it keep their avatars.
TEST_F(GameAppTest, ADamagedPictureKeepsItsAvatarEmpty) {
  const std::string pictures = ProfileFolder() + "/pict";
  std::filesystem::create_directories(pictures);
  // A square picture with three bytes per pixel, all of one shade: side 12 needs 12 * 12 * 3 = 432
  // bytes. Sides and shades differ between the records, so a picture under the wrong avatar is
  // noticed.
  const auto solid = [](int side, uint8_t shade) {
    GUserPicture picture;
    picture.width = picture.height = side;
    picture.pixels.assign(static_cast<size_t>(side) * side * 3, shade);
    return picture;
  };
  ASSERT_TRUE(WriteUserPicture(1, pictures, solid(12, 40)));
  ASSERT_TRUE(WriteUserPicture(2, pictures, solid(14, 90)));
  folder.Write("appdata/Tervanik/Quorvel/PROFILES/pict/00000000.bin", std::string(30, 'x'));
  GGameApp* app = Start();
  // The damaged record counts too: 25 built-in avatars and three records make 28.
  EXPECT_EQ(app->GetAvatarCount(), GGameApp::kBuiltInAvatars + 3);
  EXPECT_EQ(app->GetAvatarImageIndex(GGameApp::kBuiltInAvatars), -1) << "record 0 is damaged";
  GSprite sprite;
  sprite.visible = 1;
  app->SetAvatarSprite(&sprite, GGameApp::kBuiltInAvatars);
  EXPECT_EQ(sprite.visible, 0);
  const struct {
    int avatar, side;
    uint8_t shade;
  } kKept[] = {{GGameApp::kBuiltInAvatars + 1, 12, 40}, {GGameApp::kBuiltInAvatars + 2, 14, 90}};
  for (const auto& c : kKept) {
    SCOPED_TRACE(c.avatar);
    const GImage* image = app->GetBitmapStore()->GetImage(app->GetAvatarImageIndex(c.avatar));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.side);
    EXPECT_EQ(image->GetPixels()[0], c.shade);
  }
  EXPECT_EQ(app->GetAvatarImageIndex(GGameApp::kBuiltInAvatars + 3), -1);

  // Mended, the record gets its own image at its own place.
  ASSERT_TRUE(WriteUserPicture(0, pictures, solid(10, 200)));
  // Loads the pictures again within the same run. The count checked at the end must stay the same,
  // so a reload may not add the records a second time.
  app->LoadUserPictures();
  const GImage* mended = app->GetBitmapStore()->GetImage(app->GetAvatarImageIndex(GGameApp::kBuiltInAvatars));
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->GetPixels()[0], 200);
  EXPECT_EQ(app->GetAvatarCount(), GGameApp::kBuiltInAvatars + 3);
}

TEST_F(GameAppTest, DamagedSavesAreReportedAndTheGameStarts) {
  WriteProfile("Ann", 3);
  const std::filesystem::path profiles = std::filesystem::path(ProfileFolder()) / "profiles.xml";
  std::string bytes = quorvel_test::TempFolder::Read(profiles);
  // The text ends in "</UserProfiles>", 15 characters long. Ten bytes less cut into that tag and
  // leave the Profile element whole, which is why Ann and her level can still be read.
  std::filesystem::resize_file(profiles, bytes.size() - 10);
  // A full top-ten file has 724 bytes, so 100 are too few whatever they hold.
  folder.Write("appdata/Tervanik/Quorvel/PROFILES/00000000.bin", std::string(100, 'x'));
  GGameApp* app = Start();
  Frames(2);
  bool profileReported = false;
  bool tableReported = false;
  // Looks for the two reports among whatever else was logged, in any order.
  for (const std::string& line : LogErrors()) {
    profileReported = profileReported || line.find("profiles file was damaged") != std::string::npos;
    tableReported = tableReported || line.find("top-ten file") != std::string::npos;
  }
  EXPECT_TRUE(profileReported);
  EXPECT_TRUE(tableReported);
  EXPECT_EQ(app->GetProfileStore().current.name, "Ann") << "the readable profile is loaded";
  EXPECT_EQ(app->GetProfileStore().solo.level, 3);
}

// A save killed before its rename leaves its temporary beside the file. The
// next start removes those whose writer is gone, of every file the game
// replaces whole, and keeps a running writer's.
TEST_F(GameAppTest, AStartRemovesTheTemporariesOfSavesThatNeverEnded) {
  WriteProfile("Ann", 3);
  // Lives until the end of the test, so its process is still running when Start() decides which
  // temporaries to remove.
  quorvel_test::RunningProcess writer;
  ASSERT_GT(writer.pid(), 0);
  // The number after ".tmp" is the writer's process, and that is what separates the two sets: one
  // names a process that has ended, the other the child above.
  const std::string stale = ".tmp" + std::to_string(quorvel_test::GonePid()) + "-2";
  const std::string running = ".tmp" + std::to_string(writer.pid()) + "-0";
  const std::string profiles = "appdata/Tervanik/Quorvel/PROFILES/";
  // The list covers the kept ".damaged" copies, a player picture and both registry files besides
  // the two saves. Most of these files do not exist themselves; their temporaries have to go all
  // the same.
  const std::string files[] = {profiles + "profiles.xml",
                               profiles + "profiles.xml.damaged",
                               profiles + "00000000.bin",
                               profiles + "00000000.bin.damaged",
                               profiles + "pict/00000007.bin",
                               "registry/HKCU.reg",
                               "registry/HKLM.reg"};
  for (const std::string& file : files) {
    folder.Write(file + stale, "partial");
    folder.Write(file + running, "partial");
  }
  GGameApp* app = Start();
  for (const std::string& file : files) {
    EXPECT_FALSE(std::filesystem::exists(folder.path() / (file + stale))) << file;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / (file + running))) << file;
  }
  EXPECT_EQ(app->GetProfileStore().current.name, "Ann");
}

// A damaged installation: one box names the file and asks for a reinstall,
// the program is asked to end, and nothing else shows a box on the way out.
class DamagedInstallationTest : public GameAppTest {
 protected:
  // Expects `file` relative to the game folder and `first` as the beginning of the box's text.
  // Call it once per run: it takes the quit message out of the queue and tries a further box
  // itself.
  void ExpectOneBoxAndTheEnd(const std::string& file, const std::string& first) {
    // The record as it stands now; the number of boxes is read afresh after the extra AlertBox
    // call below.
    const auto boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << (boxes.size() > 1 ? boxes[1].text : "");
    const std::string& text = boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_EQ(text.rfind(first, 0), 0u) << text;
    EXPECT_NE(text.find((folder.path() / file).string()), std::string::npos) << text;
    EXPECT_NE(text.find("Please reinstall the game."), std::string::npos) << text;
    MSG quit;
    EXPECT_NE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0) << "the program is asked to end";
    // The call returns IDOK as if the player had answered, but the count after it stays at one.
    EXPECT_EQ(AlertBox("later"), IDOK);
    EXPECT_EQ(w32test::MessageBoxes().size(), 1u) << "what fails on the way out shows no box";
  }
};

TEST_F(DamagedInstallationTest, AMissingDialogEndsTheGameInsteadOfWaiting) {
  WriteProfile("Ann", 3);
  // A path relative to the current folder, which must therefore be the game folder, as the full
  // path expected in the box also assumes.
  std::filesystem::remove(std::string(kSkin) + "main_menu.xml");
  Start();
  Frames(2);
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  // A fixed number of frames, because the main menu that FramesUntilTop would wait for never
  // opens.
  Frames(10);
  ExpectOneBoxAndTheEnd(std::string(kSkin) + "main_menu.xml", "The game's file\n");
}

TEST_F(DamagedInstallationTest, AGarbledDialogSaysSoInOneBox) {
  WriteProfile("Ann", 3);
  // The file is there and readable but has no dialog in it. The builder's own message and the
  // advice to reinstall must then share a box, the builder's words first.
  folder.Write(std::string(kSkin) + "main_menu.xml", app_test::Scramble("<Window/>"));
  Start();
  Frames(2);
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  Frames(10);
  ExpectOneBoxAndTheEnd(std::string(kSkin) + "main_menu.xml",
                        "GDialogBuilderNewDataset::BuildDialog\nDialog Node not found!\n\nThe game's file\n");
}

TEST_F(DamagedInstallationTest, MissingFontsShowOneBox) {
  std::filesystem::remove("800x600/Interface/common_skin/fonts.xml");
  // No frames are needed: the fonts are missed during Start() itself, and the quit message is
  // already waiting when it returns.
  Start();
  ExpectOneBoxAndTheEnd("800x600/Interface/common_skin/fonts.xml", "Could't load fonts\n\nThe game's file\n");
}

TEST_F(DamagedInstallationTest, MissingSkinPicturesEndTheGameThroughItsLoop) {
  std::filesystem::remove(std::string(kSkin) + "bmst.bin");
  Start();
  // Start() has to return and frames have to run in spite of the failure, since the end comes as a
  // quit message and not as an exit on the spot.
  Frames(2);
  ExpectOneBoxAndTheEnd(std::string(kSkin) + "bmst.bin", "The game's file\n");
}

// A damaged top-ten record is kept beside, as a damaged profiles file is,
// before the next save replaces it; a sound one is not copied.
TEST_F(GameAppTest, ADamagedTopTenFileIsKeptBesideBeforeItIsReplaced) {
  GTopScores sound;
  GTopScoreEntry entry;
  entry.Make(700, "Ann");
  sound.Insert(1, entry);
  struct Case {
    const char* what;
    std::string bytes;  // empty: a sound record
  };
  // Six bytes fail by their length. The second record has exactly the right length, so just its
  // content can give it away.
  const Case kCases[] = {
      {"too short", "record"}, {"wrong counts", std::string(GTopScores::kBytes, 'x')}, {"sound", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(ProfileFolder());
    WriteProfile("Ann", 3);
    const std::filesystem::path record = std::filesystem::path(ProfileFolder()) / "00000000.bin";
    const std::filesystem::path copy = record.string() + ".damaged";
    const bool damaged = !c.bytes.empty();
    if (damaged) {
      folder.Write("appdata/Tervanik/Quorvel/PROFILES/00000000.bin", c.bytes);
    } else {
      ASSERT_EQ(sound.Save(0, ProfileFolder().c_str()), 1);
    }
    Start();
    Frames(2);
    // The start has met the damaged record by now and the exit writes a new one over it, so this
    // is where the old bytes would be lost without the copy.
    window->OnExit();  // saves the tables
    EXPECT_EQ(std::filesystem::exists(copy), damaged);
    if (damaged) {
      EXPECT_EQ(quorvel_test::TempFolder::Read(copy), c.bytes) << "the copy holds the damaged bytes";
    }
    GTopScores saved;
    EXPECT_EQ(saved.Load(0, ProfileFolder().c_str()), 1) << "the record was written anew";
    // Ends the round by hand in this order: the game, the window records, the saved state, then a
    // new SetUp(), so the next case starts as a fresh test would.
    window.reset();
    w32test::ResetWindows();
    snapshot.Restore();
    SetUp();
  }
}

// A profile folder that cannot be written (read-only, or a full disk): one
// Alert box says that the progress was not saved and where, however many
// saves fail; the game goes on and the files keep what they held.
TEST_F(GameAppTest, FailedSavesAreToldOnceAndTheOldFilesStay) {
  struct Case {
    const char* what;
    w32test::AtomicWriteStep step;
  };
  // The two rows fail at different moments: the first when the new file is to be created, the
  // second when its bytes are written.
  const Case kCases[] = {{"read-only folder", w32test::AtomicWriteStep::kCreate},
                         {"full disk", w32test::AtomicWriteStep::kWrite}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteProfile("Ann", 3);
    const std::filesystem::path profiles = std::filesystem::path(ProfileFolder()) / "profiles.xml";
    const std::string before = quorvel_test::TempFolder::Read(profiles);
    GGameApp* app = Start();
    Frames(2);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    ASSERT_TRUE(FramesUntilTop("MainMenu"));
    // Drops what the start has shown, so that the single box counted later comes from the failed
    // saves.
    w32test::ResetMessageBoxes();
    {
      // Writes fail for as long as this object lives; the closing brace makes the folder writable
      // again for the save at the end of the round.
      const app_test::WritesFail failing(c.step);
      // Differs from the 3 on disk, so a save that got through would change the file.
      app->GetProfileStore().solo.level = 9;
      app->RunCommandNow("cmSaveProfile", "");  // the top-ten file and the profiles file
      app->RunCommandNow("cmReflectProfile", "");
      app->UnlockProfile();
      Frames(3);
      EXPECT_TRUE(FramesUntilTop("MainMenu", 1)) << "the game goes on";
      window->OnExit();  // the exit's saves fail as well
    }
    const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_NE(boxes[0].text.find("could not be saved"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(ProfileFolder()), std::string::npos) << boxes[0].text;
    EXPECT_EQ(quorvel_test::TempFolder::Read(profiles), before);
    // Once the folder can be written again, saving works without a word.
    w32test::ResetMessageBoxes();
    // The game object is still there after OnExit(), as the window is not reset until later, so
    // the same run can show that saving has recovered.
    EXPECT_EQ(app->GetProfileStore().SaveCurrentProfile(), 1);
    EXPECT_TRUE(w32test::MessageBoxes().empty());
    window.reset();
    w32test::ResetWindows();
    snapshot.Restore();
    SetUp();
  }
}

// The game folder recorded in the Windows form (with '\\', as an installer
// writes it) is the folder the game runs from: a registry folder that takes
// no writes has nothing to say at a start, and the value stays as it was.
TEST_F(GameAppTest, TheGameFolderRecordedInEitherFormNeedsNoWrite) {
  WriteProfile("Ann", 3);
  GGameApp* app = Start();
  Frames(2);
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  const std::string game = folder.path().string() + "/";
  for (const std::string& recorded : {host::ToWindowsPath(game), game}) {
    SCOPED_TRACE(recorded);
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, false);
    // Recorded before writes are made to fail. The command then finds the folder it would write;
    // if it compared the text alone, the Windows form would look different, lead to a write and
    // bring up a box.
    key.WriteString("app_path", recorded.c_str());
    w32test::ResetMessageBoxes();
    {
      // Failures are limited to the registry folder here; the one-argument form in other tests
      // covers every folder.
      const app_test::WritesFail failing(w32test::AtomicWriteStep::kCreate, host::RegistryFolder());
      app->RunCommandNow("cmWriteGameDir", "");
    }
    EXPECT_TRUE(w32test::MessageBoxes().empty());
    EXPECT_EQ(Registry("app_path"), recorded);
  }
}

// A registry folder that cannot be written (read-only, or a full disk): each
// setting the game writes there, written twice, gives one Alert box for the
// run that names the folder; the setting stays in force for the run, no
// other box comes, the profiles (in their own folder) are still saved and
// the game goes on. A game folder already recorded needs no write and says
// nothing.
TEST_F(GameAppTest, FailedSettingsWritesAreToldOnceAndTheProfilesStillSave) {
  struct Step {
    const char* what;
    w32test::AtomicWriteStep step;
  };
  const Step kSteps[] = {{"read-only folder", w32test::AtomicWriteStep::kCreate},
                         {"full disk", w32test::AtomicWriteStep::kWrite}};
  struct Setting {
    const char* command;
    // Also tells the two settings apart throughout the loop: null means the screen saver setting,
    // a path means the game folder.
    const char* stalePath;  // the game folder recorded before, when it was elsewhere
  };
  const Setting kSettings[] = {{"cmSetAbleSCR", nullptr}, {"cmWriteGameDir", "/opt/moved/"}};
  for (const Step& c : kSteps) {
    for (const Setting& setting : kSettings) {
      SCOPED_TRACE(std::string(c.what) + ", " + setting.command);
      WriteProfile("Ann", 3);
      GGameApp* app = Start();
      Frames(2);
      window->GetTopDialog()->OnKeyDown(VK_SPACE);
      ASSERT_TRUE(FramesUntilTop("MainMenu"));
      const std::string registry = host::RegistryFolder();
      GRegistryKey key;
      key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, false);
      if (setting.stalePath != nullptr) {
        // The start has already recorded the right folder, which would leave the command nothing
        // to write. An outdated path makes it try.
        key.WriteString("app_path", setting.stalePath);
      } else {
        key.DeleteValue("ScreenSaverIsAble");  // a former round's
      }
      // Whether the setting reached the registry.
      const auto written = [&] {
        if (setting.stalePath == nullptr) return IsScreenSaverEnabled() == 1;
        char path[1024] = {};
        key.ReadString("app_path", path, sizeof path);
        return std::string(path) != setting.stalePath;
      };
      // Makes sure the round begins with the setting absent, or the checks on written() later
      // would prove nothing.
      ASSERT_FALSE(written());
      const std::filesystem::path hive = std::filesystem::path(registry) / "HKLM.reg";
      // Read after the key was prepared, so the bytes compared later include the outdated path or
      // the deleted value.
      const std::string before = quorvel_test::TempFolder::Read(hive);
      w32test::ResetMessageBoxes();
      {
        const app_test::WritesFail failing(c.step, registry);
        if (setting.stalePath != nullptr) {
          // A direct write first proves that the failure is really in force for this folder. Its
          // path must not stick either, as the hive is compared byte for byte afterwards.
          key.WriteString("app_path", "/opt/other/");
          ASSERT_NE(key.failed, 0) << "the registry folder takes no writes";
        } else {
          app->RunCommandNow("cmWriteGameDir", "");
          EXPECT_TRUE(w32test::MessageBoxes().empty()) << "the game folder was recorded at the start";
        }
        app->RunCommandNow(setting.command, "");
        app->RunCommandNow(setting.command, "");
        app->GetProfileStore().solo.level = 9;
        app->RunCommandNow("cmSaveProfile", "");
        Frames(3);
        EXPECT_TRUE(FramesUntilTop("MainMenu", 1)) << "the game goes on";
        window->OnExit();
      }
      const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, "Alert");
      EXPECT_EQ(boxes[0].text, "Your settings could not be saved in\n" + registry +
                                   "\nCheck that the folder can be written and that the disk has room.\n"
                                   "The game goes on.");
      EXPECT_EQ(quorvel_test::TempFolder::Read(hive), before) << "the hive keeps what it held";
      // After the failures a read still gives the old value: "/opt/moved/", or no enabled screen
      // saver.
      EXPECT_FALSE(written());
      // The profile store holds the screen saver choice for the run although the registry refused
      // it. In the game folder rounds it was never switched on and stays 0.
      EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, setting.stalePath == nullptr ? 1 : 0);
      // A fresh store that reads from disk, so level 9 can come from nothing but the file saved
      // while the registry was failing.
      GProfileStore saved;
      saved.SetFolder(ProfileFolder().c_str());
      ASSERT_EQ(saved.LoadProfiles(), GProfileStore::kLoaded);
      saved.LoadCurrentProfile();
      EXPECT_EQ(saved.solo.level, 9) << "the profiles were saved";
      // Once the folder can be written again, the setting is written without a word.
      w32test::ResetMessageBoxes();
      app->RunCommandNow(setting.command, "");
      EXPECT_TRUE(w32test::MessageBoxes().empty());
      EXPECT_TRUE(written()) << "written once the folder takes writes";
      window.reset();
      w32test::ResetWindows();
      snapshot.Restore();
      SetUp();
    }
  }
}

// The progress and the settings are told apart: after the box for a
// failure of the one, the first failure of the other is told as well, and
// each only once, whichever fails first.
TEST_F(GameAppTest, FailedProgressAndSettingsAreEachToldOnce) {
  struct Save {
    const char* command;
    const char* told;
  };
  const Save kProgress{"cmSaveProfile", "Your progress could not be saved"};
  const Save kSettings{"cmSetAbleSCR", "Your settings could not be saved"};
  // Both orders are played, so neither kind of failure can silence the other by coming first.
  const Save kOrders[][2] = {{kProgress, kSettings}, {kSettings, kProgress}};
  for (const auto& order : kOrders) {
    SCOPED_TRACE(std::string(order[0].command) + " first");
    WriteProfile("Ann", 3);
    GGameApp* app = Start();
    Frames(2);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    ASSERT_TRUE(FramesUntilTop("MainMenu"));
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, false);
    key.DeleteValue("ScreenSaverIsAble");  // a former round's
    w32test::ResetMessageBoxes();
    {
      const app_test::WritesFail failing(w32test::AtomicWriteStep::kCreate);  // every folder
      for (const Save& save : order) {
        // Two saves of each kind make four failures and should give two boxes. The level changes
        // in between, so the second save has something new to write.
        for (int level : {7, 8}) {
          app->GetProfileStore().solo.level = level;
          app->RunCommandNow(save.command, "");
        }
      }
    }
    const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The boxes have to come in the order in which the two kinds first failed.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(boxes[i].text.rfind(order[i].told, 0), 0u) << boxes[i].text;
    window.reset();
    w32test::ResetWindows();
    snapshot.Restore();
    SetUp();
  }
}

}  // namespace
