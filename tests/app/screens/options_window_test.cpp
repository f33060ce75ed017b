/*
 * Drives the options dialog inside the running game and checks what a player's changes do to the
 * controls, the profile store, the playing music, the registry and the saved profiles file. The
 * fixture first puts skins, music, a profile and dialog XML on disk. OpenOptions then starts the
 * game and fills the app and options pointers that the helpers and tests lean on, so it runs
 * before controls are looked up. Registry values that decide the screensaver box have to be
 * written before the dialog's state is entered. After that the tests press controls, directly or
 * through the dialog, and compare the outcome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/GSchemes.h"
#include "app/screens/GOptionsWindow.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/controls/GCheckBox.h"
#include "gui/controls/GRadioGroup.h"
#include "gui/controls/GSliderBar.h"
#include "host/files/w32registry.h"
#include "host/test/w32test_module.h"
#include "host/test/w32test_msgbox.h"
#include "host/window/w32keys.h"
#include "tests/app/GameFixture.h"
#include "tests/platform/OggTestFiles.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using app_test::SpriteLook;

constexpr const char* kDesktop = "Control Panel\\Desktop";

// The game with a player, three interface skins of which the second has an
// empty picture store, menu music, and the options dialog built from the
// real check boxes, sliders and radio buttons over probe looks.
class OptionsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::vector<std::string> bubbles = {"BUBBLE", "BUBLESKINS"};
    // The first bubble picture has no number and the rest run from BUBLESKINS_1 to kBubbleSkins -
    // 1. PreviewOf adds a skin number to the index of the first one, so the pictures must stay in
    // this order without gaps.
    for (int b = 1; b < options::kBubbleSkins; ++b) bubbles.push_back("BUBLESKINS_" + std::to_string(b));
    Pack("800x600/Game/Skin1", bubbles);
    std::filesystem::create_directories("800x600/Interface/Skin2");
    // The folder exists but its store holds nothing, which is what makes rbSkin1, lblSkin2 and
    // imgSkin2 come up disabled.
    folder.Write("800x600/Interface/Skin2/bmst.bin", "");
    Pack("800x600/Interface/Skin3/", {"CURSOR", "FRAME"});
    folder.Write("MUSIC/1.ogg", quorvel_test::EncodeOgg(quorvel_test::Tone(44100, 2, 44100, 440), 2, 44100));
    app_test::WriteXml(folder, "MUSIC/scheme.xml", "<Scheme><Event Name='Menu' Music='1'/></Scheme>");
    std::filesystem::create_directories(ProfileFolder());
    // The volumes are a hundred times the slider values: 4000 shows as 40 and 6000 as 60. Effects
    // start off, so slSound starts disabled. The first and third skins get different bubble skins,
    // 0 and 7, so that a mix-up between them shows.
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iMusicVolume='4000' "
                       "iSoundVolume='6000' iMusic='1' iSound='0' iFullScreen='0' iCurrSkin='0' "
                       "iCurrBubleSkin0='0' iCurrBubleSkin1='5' iCurrBubleSkin2='7'/></UserProfiles>");
    // Returns the string by value, so the pointer from c_str() lasts just until the end of the
    // statement that passes it to Control.
    const auto look = [](int x, int y) {
      return "Pos_x='" + std::to_string(x) + "' Pos_y='" + std::to_string(y) + "' Width='20' Height='20'";
    };
    std::string body = Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'");
    const char* const boxes[] = {"cbMusic", "cbSound", "cbFullscreen", "cbScreenSaver", "cbShowTip"};
    int y = 10;
    // y grows before it is used, so the boxes sit at 40, 70, 100, 130 and 160. The slider at 40 is
    // thus level with cbMusic, and lblScreenSaver at 130 with cbScreenSaver.
    for (const char* name : boxes) body += Control("CHECKBOX", name, "", look(10, y += 30).c_str());
    body += Control("SLIDER", "slMusic", "Min='0' Max='100'", look(100, 40).c_str());
    body += Control("SLIDER", "slSound", "Min='0' Max='100'", look(100, 70).c_str());
    body += Control("PROBE", "lblMusic", "CanFocus='0'");
    body += Control("PROBE", "lblScreenSaver", "CanFocus='0'", look(40, 130).c_str());
    body += Control("TEXT", "lblScreenSaverNote", "CanFocus='0'", look(40, 150).c_str());
    body += Control("PROBE", "BubleVolImg", "CanFocus='0'", look(300, 40).c_str());
    body += Control("BUTTON", "btn_arrow_left_buble", "", look(280, 40).c_str());
    body += Control("BUTTON", "btn_arrow_right_buble", "", look(340, 40).c_str());
    // The group is written out by hand because the radio buttons have to be nested inside it. That
    // nesting is why Get has a second place to look.
    body += "<Control Type='RADIO GROUP' Name='SkinSelector'><Animator/>";
    for (int n = 0; n < 3; ++n)
      body += Control("RADIO BUTTON", ("rbSkin" + std::to_string(n)).c_str(), "",
                      look(100 + 100 * n, 300).c_str());
    body += "</Control>";
    // Labels and pictures count from 1 while the radio buttons count from 0, so rbSkin0, lblSkin1
    // and imgSkin1 belong together and share x = 100.
    for (int n = 1; n <= 3; ++n) {
      body += Control("PROBE", ("lblSkin" + std::to_string(n)).c_str(), "CanFocus='0'",
                      look(100 * n, 330).c_str());
      body += Control("PROBE", ("imgSkin" + std::to_string(n)).c_str(), "CanFocus='0'",
                      look(100 * n, 360).c_str());
    }
    // Accept carries just the closing command, while Cancel carries its whole way back to the
    // menu. The other commands that AcceptSavesAndAppliesAChangedSkin finds queued after Accept
    // are not from this XML.
    body += Control("BUTTON", "btnAccept", "OnClick='cmCloseTop'", look(200, 500).c_str());
    body += Control("BUTTON", "btnCancel",
                    "OnClick='cmCloseTop;cmCloseDialog(bg_wnd);cmShowMainMenu(main_menu.xml)'",
                    look(300, 500).c_str());
    Dialog("options.xml", "Name='Options' StateNormal='GOptionsWndNormalState'",
           "<Listeners><Listener Class='GOptionsWndControlListener'/></Listeners>" + body);
    // The third skin has the same dialogs and dictionary.
    for (const auto& file : std::filesystem::directory_iterator(kSkin))
      if (file.path().extension() == ".xml")
        std::filesystem::copy_file(file.path(), "800x600/Interface/Skin3" / file.path().filename());
  }

  // Starts the game, waits for the menu and opens the options as the menu's
  // button does.
  void OpenOptions() {
    app = Start();
    ASSERT_NE(app, nullptr);
    Frames(2);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);  // past the preloader
    ASSERT_TRUE(FramesUntilTop("MainMenu"));
    // The backdrop is shown before the options so that the options end up on top of it, which the
    // wait below relies on.
    app->RunCommandString(
        "cmCloseDialog(MainMenu);cmReflectProfile;cmShowDialog(bg_wnd.xml);cmShowDialog(options.xml)");
    ASSERT_TRUE(FramesUntilTop("Options"));
    options = window->GetTopDialog();
  }
  // Looks in the dialog first and then among the children of SkinSelector, where the radio buttons
  // live. A name found in neither place fails the test and comes back as null.
  GBaseControl* Get(const char* name) {
    GBaseControl* control = Find("Options", name);
    if (control == nullptr) {
      auto* group = dynamic_cast<GRadioGroup*>(Find("Options", "SkinSelector"));
      if (group != nullptr) control = group->FindChild(name);
    }
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  GSliderBar* Slider(const char* name) { return dynamic_cast<GSliderBar*>(Get(name)); }
  // A click through the keyboard: the control's own press and release.
  void Press(const char* name) {
    GBaseControl* control = Get(name);
    ASSERT_NE(control, nullptr);
    // The keys go to the control itself and not through the dialog, so the dialog's Tab order
    // plays no part. TheKeyboardReachesEveryControl covers the other route.
    control->SetFocused(1);
    control->OnKeyDown(VK_SPACE);
    control->OnKeyUp(VK_SPACE);
  }
  // Works for controls whose animator is a SpriteLook. The tests expect 255 for a normal look and
  // 128 for a dimmed one.
  int Alpha(const char* name) { return dynamic_cast<SpriteLook*>(Get(name)->GetAnimator())->alpha; }
  int PreviewFrame() { return LookSprite(Get("BubleVolImg"))->frame.ToInt(); }
  // The index at which bubble skin b should be found in the store, to be compared with
  // PreviewFrame.
  int PreviewOf(int b) { return app->GetBitmapStore()->FindByName("BUBLESKINS", 0, -1) + b; }
  // Takes the first looping sound buffer to be the music. With none looping it records a failure
  // and returns 0; the ASSERT macros cannot be used here because they need a function that returns
  // void.
  LONG MusicVolume() {
    for (const auto& buffer : w32test::SoundBuffers())
      if (buffer.looping) return buffer.volume;
    ADD_FAILURE() << "no music plays";
    return 0;
  }
  std::string Desktop(const char* value) {
    GRegistryKey key;
    key.Open(HKEY_CURRENT_USER, kDesktop, false, true);
    char text[1024] = {};
    key.ReadString(value, text, sizeof text);
    return key.failed != 0 ? "<none>" : text;
  }
  // The length is passed apart from the text: 5 for "True" takes in the closing zero byte, and 0
  // stores a value without any bytes.
  void AllowScreenSaver(const char* answer, int length) {
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, true, false);
    key.WriteBinary("ScreenSaverIsAble", answer, length);
  }
  // An empty path is still written as a value. A test that needs the value gone has to delete it
  // itself.
  void SetDesktopSaver(const char* path) {
    GRegistryKey key;
    key.Open(HKEY_CURRENT_USER, kDesktop, false, false);
    key.WriteString("SCRNSAVE.EXE", path);
  }

  // Walks up from index 0 to the first null and joins the names, for use in a failure message when
  // the expected dialog does not come up.
  std::string Stack() const {
    std::string names;
    for (int i = 0; window->GetDialogAt(i) != nullptr; ++i)
      names += std::string(window->GetDialogAt(i)->GetName().Narrow()) + " ";
    return names;
  }

  // Null until OpenOptions has run; the consent test uses this to start the game in its first case
  // alone.
  GGameApp* app = nullptr;
  // The dialog as last opened. After it has been closed and opened again the pointer must be
  // fetched anew.
  GDialog* options = nullptr;
};

TEST_F(OptionsTest, OpeningShowsTheProfileAndWhichSkinsAreInstalled) {
  // The registry is prepared before the dialog opens, because entering its state is what sets the
  // box from these values.
  AllowScreenSaver("True", 5);
  SetDesktopSaver("C:\\WINDOWS\\SYSTEM32\\ZEMBRA.SCR");
  OpenOptions();
  EXPECT_EQ(Slider("slMusic")->GetValue(), 40);
  EXPECT_EQ(Get("slMusic")->IsDisabled(), 0);
  EXPECT_EQ(Slider("slSound")->GetValue(), 60);
  EXPECT_EQ(Get("slSound")->IsDisabled(), 1) << "effects are off";
  EXPECT_EQ(Get("cbMusic")->IsChecked(), 1);
  EXPECT_EQ(Get("cbSound")->IsChecked(), 0);
  EXPECT_EQ(Get("cbFullscreen")->IsChecked(), 0);
  EXPECT_EQ(Get("cbShowTip")->IsChecked(), 1);
  EXPECT_EQ(Get("cbScreenSaver")->IsChecked(), 1) << "the name counts in capitals too";
  EXPECT_EQ(Get("cbScreenSaver")->IsDisabled(), 0);
  EXPECT_EQ(PreviewFrame(), PreviewOf(0));

  struct Skin {
    const char* radio;
    const char* label;
    const char* picture;
    int installed;
  };
  // The last column follows from SetUp: the first and third skin have packed pictures, the second
  // has an empty store.
  const Skin kSkins[] = {{"rbSkin0", "lblSkin1", "imgSkin1", 1},
                         {"rbSkin1", "lblSkin2", "imgSkin2", 0},
                         {"rbSkin2", "lblSkin3", "imgSkin3", 1}};
  for (const Skin& s : kSkins) {
    // IsDisabled gives 0 or 1, so an installed skin, 1, must give 0 and a missing one 1.
    EXPECT_EQ(Get(s.radio)->IsDisabled(), 1 - s.installed) << s.radio;
    EXPECT_EQ(Get(s.label)->IsDisabled(), 1 - s.installed) << s.label;
    EXPECT_EQ(Get(s.picture)->IsDisabled(), 1 - s.installed) << s.picture;
    EXPECT_EQ(Alpha(s.label), s.installed != 0 ? 255 : 128) << s.label;
  }
  EXPECT_EQ(dynamic_cast<GRadioGroup*>(Get("SkinSelector"))->GetItemIndex(), 0);
}

TEST_F(OptionsTest, TheScreenSaverBoxNeedsTheInstallationsConsent) {
  struct Case {
    const char* answer;
    int length;
    const char* desktop;
    int ticked;
    int disabled;
  };
  // A tick needs both the stored answer "True" and a desktop path naming zembra.scr. The third row
  // has the right saver but the answer "Fals", so the box is neither ticked nor enabled. It is as
  // long as "True", which shows that the content is compared and not just the length.
  const Case kCases[] = {
      {"True", 5, "zembra.scr", 1, 0},
      {"True", 5, "C:\\Windows\\system32\\other.scr", 0, 0},
      {"Fals", 5, "C:\\Windows\\system32\\zembra.scr", 0, 1},
      {"True", 5, "", 0, 0},
      {"", 0, "", 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.answer) + " / " + c.desktop);
    AllowScreenSaver(c.answer, c.length);
    SetDesktopSaver(c.desktop);
    // This function looks at the desktop path alone, so it is true for the third row even though
    // the box stays unticked there.
    EXPECT_EQ(options::IsGameScreenSaverActive(), std::string(c.desktop).find("zembra") != std::string::npos);
    if (app == nullptr) {
      OpenOptions();
    } else {
      // The game keeps running between cases. Entering the state again makes the dialog read the
      // changed registry without being reopened.
      options->GetCurrentState()->Enter();
    }
    EXPECT_EQ(Get("cbScreenSaver")->IsChecked(), c.ticked);
    EXPECT_EQ(Get("cbScreenSaver")->IsDisabled(), c.disabled);
    // Until the saver is earned its caption is dimmed and a line says what
    // earns it: the reward score of levels.xml.
    EXPECT_EQ(Alpha("lblScreenSaver"), c.disabled != 0 ? 128 : 255);
    auto* note = dynamic_cast<app_test::TextControl*>(Get("lblScreenSaverNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->IsHidden() == 0, c.disabled != 0);
    if (c.disabled != 0) {
      EXPECT_EQ(note->text, "Solo score 5000 earns it");
    }
  }
}

// Ticked, the box writes the desktop's screensaver and then switches the
// desktop's screensaver on; cleared, it deletes the value and calls nothing.
TEST_F(OptionsTest, TickingTheScreenSaverBoxWritesTheDesktopSetting) {
  using Calls = std::vector<std::pair<UINT, UINT>>;
  AllowScreenSaver("True", 5);
  OpenOptions();
  // Forgets the calls made while the game started, so the lists compared below hold just what the
  // box caused.
  w32test::ResetModules();
  ASSERT_EQ(Get("cbScreenSaver")->IsChecked(), 0);
  Press("cbScreenSaver");
  EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, 1);
  const std::string written = Desktop("SCRNSAVE.EXE");
  const std::string tail = "\\system32\\zembra.scr";
  // Guards the subtraction below: with a shorter text the unsigned difference would wrap round and
  // substr would throw.
  ASSERT_GT(written.size(), tail.size());
  EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
  EXPECT_EQ(options::IsGameScreenSaverActive(), 1);
  EXPECT_EQ(w32test::SystemParameterCalls(), (Calls{{SPI_SETSCREENSAVEACTIVE, 1}}));

  Press("cbScreenSaver");
  EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, 0);
  EXPECT_EQ(Desktop("SCRNSAVE.EXE"), "<none>") << "switching off deletes the value";
  EXPECT_EQ(options::IsGameScreenSaverActive(), 0);
  // The record was not reset after the first press, so the same single entry means that clearing
  // the box made no further call.
  EXPECT_EQ(w32test::SystemParameterCalls(), (Calls{{SPI_SETSCREENSAVEACTIVE, 1}}));
}

// With the registry's folder read-only the tick stays and the player is told
// once, naming the folder; clearing what was never written fails nothing,
// and a second tick that fails says no more.
TEST_F(OptionsTest, ATickThatCannotBeWrittenIsToldOnce) {
  AllowScreenSaver("True", 5);
  OpenOptions();
  const std::string registry = host::RegistryFolder();
  w32test::ResetMessageBoxes();
  // Writes under the registry folder fail for as long as this object lives. It is made after the
  // dialog has opened, so opening is not affected.
  auto failing = std::make_unique<app_test::WritesFail>(w32test::AtomicWriteStep::kCreate, registry);
  Press("cbScreenSaver");
  EXPECT_EQ(Get("cbScreenSaver")->IsChecked(), 1);
  EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, 1);
  EXPECT_EQ(Desktop("SCRNSAVE.EXE"), "<none>");
  std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Alert");
  EXPECT_NE(boxes[0].text.find("settings could not be saved in\n" + registry + "\n"), std::string::npos)
      << boxes[0].text;
  // The presses so far and the next one run on, off, on. The first fails and is told, this one has
  // nothing to delete, and the third fails again in silence.
  Press("cbScreenSaver");
  EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, 0);
  Press("cbScreenSaver");
  failing.reset();
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
  EXPECT_TRUE(FramesUntilTop("Options", 1)) << "the options stay open";
  // Written at the next tick once the folder takes writes again.
  Press("cbScreenSaver");
  // The press above cleared the tick left by the failed attempt; this one sets it again and so
  // writes the value.
  Press("cbScreenSaver");
  EXPECT_EQ(options::IsGameScreenSaverActive(), 1);
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
}

// Clearing the box deletes the desktop's screensaver. A value that stays
// (the registry's folder takes no writes) is told once; where there was no
// value to delete (another program removed it while the options were open)
// nothing failed, and nothing is said, whether the folder takes writes or not.
TEST_F(OptionsTest, AClearThatLeavesTheScreenSaverIsToldOnce) {
  struct Case {
    const char* what;
    bool valueThere;
    bool writesFail;
    size_t boxes;  // in all, from the first case on
  };
  // The order matters, because the box count adds up over the cases and the message comes once.
  // The third case raises it from 0 to 1 and the fourth leaves it at 1.
  const Case kCases[] = {
      {"no value, a read-only folder", false, true, 0},
      {"no value", false, false, 0},
      {"a value, a read-only folder", true, true, 1},
      {"again", true, true, 1},
  };
  AllowScreenSaver("True", 5);
  OpenOptions();
  const std::string registry = host::RegistryFolder();
  w32test::ResetMessageBoxes();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each pass needs a ticked box to clear. The value is written while the folder still takes
    // writes, and entering the state then turns it into a tick.
    SetDesktopSaver("C:\\WINDOWS\\SYSTEM32\\ZEMBRA.SCR");
    options->GetCurrentState()->Enter();
    ASSERT_EQ(Get("cbScreenSaver")->IsChecked(), 1);
    // Removed after the state has read it, so the box is still ticked although nothing is left to
    // delete.
    if (!c.valueThere) {
      GRegistryKey key;
      key.Open(HKEY_CURRENT_USER, kDesktop, false, false);
      key.DeleteValue("SCRNSAVE.EXE");
    }
    std::unique_ptr<app_test::WritesFail> failing;
    if (c.writesFail)
      failing = std::make_unique<app_test::WritesFail>(w32test::AtomicWriteStep::kCreate, registry);
    Press("cbScreenSaver");
    // Lifts the failure before the next pass has to write the desktop value again.
    failing.reset();
    EXPECT_EQ(app->GetProfileStore().iAbleScreensaver, 0);
    // The value survives just where it was there and could not be deleted, as in the last two
    // cases.
    EXPECT_EQ(Desktop("SCRNSAVE.EXE") != "<none>", c.valueThere && c.writesFail);
    const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (!boxes.empty()) {
      EXPECT_NE(boxes[0].text.find("settings could not be saved in\n" + registry + "\n"), std::string::npos)
          << boxes[0].text;
    }
  }
}

TEST_F(OptionsTest, SlidersSetTheVolumesAtOnce) {
  OpenOptions();
  const LONG before = MusicVolume();
  Slider("slMusic")->SetValue(37);
  EXPECT_EQ(app->GetProfileStore().iMusicVolume, 3700);
  EXPECT_NE(MusicVolume(), before) << "the playing music follows the slider";
  Slider("slMusic")->SetValue(40);
  // Back at 40 the buffer has exactly its first volume again, so the volume depends on where the
  // slider stands and not on how it got there.
  EXPECT_EQ(MusicVolume(), before);

  Press("cbSound");
  ASSERT_EQ(Get("slSound")->IsDisabled(), 0) << "switching effects on frees their slider";
  Slider("slSound")->SetValue(5);
  EXPECT_EQ(app->GetProfileStore().iSoundVolume, 500);

  Press("cbMusic");
  EXPECT_EQ(app->GetProfileStore().iMusic, 0);
  EXPECT_EQ(Get("slMusic")->IsDisabled(), 1);
  // Sent straight to the slider, past any focus rule of the dialog. The stored 4000 comes from the
  // value 40 set earlier.
  Get("slMusic")->OnKeyDown(VK_RIGHT);
  EXPECT_EQ(app->GetProfileStore().iMusicVolume, 4000) << "a disabled slider does not move";
}

TEST_F(OptionsTest, ArrowsStepTheBubbleSkinOfTheChosenInterfaceSkin) {
  struct Case {
    int from;
    bool right;
    int to;
  };
  // The right arrow lowers the number and the left one raises it, wrapping within 0 to 7: right
  // from 0 gives 7, left from 7 gives 0.
  const Case kCases[] = {{0, true, 7}, {7, false, 0}, {3, true, 2}, {3, false, 4}};
  for (const Case& c : kCases) EXPECT_EQ(options::StepBubbleSkin(c.from, c.right), c.to) << c.from;

  OpenOptions();
  GProfileStore& p = app->GetProfileStore();
  Press("btn_arrow_right_buble");
  EXPECT_EQ(p.iCurrBubleSkin0, 7) << "the right arrow on bubble skin 0";
  EXPECT_EQ(PreviewFrame(), PreviewOf(7));
  Press("btn_arrow_left_buble");
  Press("btn_arrow_left_buble");
  // Two steps to the left from 7 go through 0 to 1.
  EXPECT_EQ(p.iCurrBubleSkin0, 1);
  EXPECT_EQ(PreviewFrame(), PreviewOf(1));

  Press("rbSkin2");
  EXPECT_EQ(PreviewFrame(), PreviewOf(7)) << "the third skin's own bubble skin";
  // The arrows now act on the skin picked in the group, although iCurrSkin is still 0: its bubble
  // skin wraps from 7 to 0 and that of the first skin is untouched.
  Press("btn_arrow_left_buble");
  EXPECT_EQ(p.iCurrBubleSkin2, 0);
  EXPECT_EQ(p.iCurrBubleSkin0, 1) << "the first skin keeps its choice";
  EXPECT_EQ(p.iCurrSkin, 0) << "nothing is applied before Accept";
}

TEST_F(OptionsTest, CancelGivesEveryOptionBack) {
  OpenOptions();
  GProfileStore& p = app->GetProfileStore();
  const LONG volume = MusicVolume();
  Slider("slMusic")->SetValue(90);
  Press("cbSound");
  Press("cbFullscreen");
  Press("btn_arrow_right_buble");
  Press("rbSkin2");
  Press("btn_arrow_right_buble");
  // Makes sure that the changes really took hold; otherwise the checks after Cancel would pass
  // without anything having been given back.
  ASSERT_EQ(p.iFullScreen, 1);
  ASSERT_NE(MusicVolume(), volume);
  Frames(2);
  EXPECT_EQ(window->IsFullScreen(), true) << "full screen follows the box at once";

  Press("btnCancel");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  // The backdrop closes after the menu has appeared, so a few more frames run before the dialogs
  // are checked.
  Frames(5);
  EXPECT_EQ(p.iMusicVolume, 4000);
  EXPECT_EQ(p.iSound, 0);
  EXPECT_EQ(p.iFullScreen, 0);
  EXPECT_EQ(p.iCurrBubleSkin0, 0);
  EXPECT_EQ(p.iCurrBubleSkin2, 7);
  EXPECT_EQ(p.iCurrSkin, 0);
  EXPECT_EQ(MusicVolume(), volume);
  EXPECT_EQ(window->IsFullScreen(), false);
  EXPECT_EQ(app->IsProfileLocked(), 0);
  EXPECT_EQ(window->FindDialogByName("bg_wnd"), nullptr);
}

TEST_F(OptionsTest, AcceptSavesAndAppliesAChangedSkin) {
  OpenOptions();
  GProfileStore& p = app->GetProfileStore();
  const std::filesystem::path file = std::filesystem::path(ProfileFolder()) / "profiles.xml";

  // Nothing about the skins changed: back to the menu, saved.
  Slider("slMusic")->SetValue(12);
  const GWideString skinBefore = app->GetSkinPath();
  Press("btnAccept");
  // Read before another frame runs, while the commands are still waiting in the queue.
  EXPECT_EQ(gui_test::QueuedNames(*app),
            (std::vector<std::string>{"cmCloseTop", "cmShowMainMenu", "cmCloseDialog", "cmUpdateSound"}));
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  Frames(5);
  EXPECT_EQ(app->GetSkinPath(), skinBefore);
  // The game saves attributes in double quotes, unlike the single quotes of the file written in
  // SetUp, so finding this text also shows that the file was rewritten. 12 on the slider is stored
  // as 1200.
  EXPECT_NE(app_test::ReadXml(file).find("iMusicVolume=\"1200\""), std::string::npos);
  EXPECT_EQ(window->FindDialogByName("bg_wnd"), nullptr);

  // Another interface skin: reloaded, menu reopened, saved.
  app->RunCommandString(
      "cmCloseDialog(MainMenu);cmReflectProfile;cmShowDialog(bg_wnd.xml);cmShowDialog(options.xml)");
  ASSERT_TRUE(FramesUntilTop("Options"));
  options = window->GetTopDialog();
  Press("rbSkin2");
  Press("btnAccept");
  ASSERT_TRUE(FramesUntilTop("MainMenu")) << Stack();
  Frames(5);
  EXPECT_EQ(p.iCurrSkin, 2);
  // The folder's number is one above the index: iCurrSkin 2 means Skin3. The menu can reopen there
  // because SetUp copied the dialogs into that folder.
  EXPECT_EQ(std::string(app->GetSkinPath().Narrow()), "800x600/Interface/Skin3/");
  EXPECT_NE(app_test::ReadXml(file).find("iCurrSkin=\"2\""), std::string::npos);
  EXPECT_EQ(window->FindDialogByName("bg_wnd"), nullptr);
  EXPECT_EQ(window->FindDialogByName("Options"), nullptr);
}

TEST_F(OptionsTest, TheKeyboardReachesEveryControl) {
  OpenOptions();
  GProfileStore& p = app->GetProfileStore();
  // Keys go to the dialog here, which passes them to the control with the focus. The stops differ
  // from the order of the XML, where the check boxes come before the sliders: cbMusic is followed
  // by slMusic.
  options->OnKeyDown(VK_TAB);
  GDialogData* data = options->GetControlData();
  ASSERT_EQ(data->GetKeyFocusControl(), Get("cbMusic"));
  options->OnKeyDown(VK_TAB);
  ASSERT_EQ(data->GetKeyFocusControl(), Get("slMusic"));
  // One press moves the slider by 1, from 40 to 41, which is stored as 4100.
  options->OnKeyDown(VK_RIGHT);
  EXPECT_EQ(p.iMusicVolume, 4100);
  options->OnKeyDown(VK_TAB);
  EXPECT_EQ(data->GetKeyFocusControl(), Get("cbSound")) << "the disabled effects slider is skipped";
  options->OnKeyDown(VK_TAB);
  EXPECT_EQ(data->GetKeyFocusControl(), Get("cbFullscreen"));
  options->OnKeyDown(VK_SPACE);
  options->OnKeyUp(VK_SPACE);
  EXPECT_EQ(p.iFullScreen, 1);
  options->OnKeyDown(VK_TAB);
  EXPECT_EQ(data->GetKeyFocusControl(), Get("rbSkin0")) << "the screensaver box is off without consent";
  options->OnKeyDown(VK_TAB);
  EXPECT_EQ(data->GetKeyFocusControl(), Get("rbSkin2")) << "a skin without pictures is skipped";
  // Shift is held through the simulated key state and let go right after the Tab, so that Esc
  // below is sent without it.
  w32test::SetKeyState(VK_SHIFT, true, false);
  options->OnKeyDown(VK_TAB);
  w32test::SetKeyState(VK_SHIFT, false, false);
  EXPECT_EQ(data->GetKeyFocusControl(), Get("rbSkin0")) << "Shift+Tab goes back";
  options->OnKeyDown(VK_ESCAPE);
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  EXPECT_EQ(p.iFullScreen, 0) << "Esc cancels";
  EXPECT_EQ(p.iMusicVolume, 4000);
}

}  // namespace
