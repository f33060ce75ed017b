// The profile screens in the whole application, headless: the new, edit and
// select screens on dialogs of probe controls and a real list box, the
// players' own pictures added through the scripted file dialog, and what
// the profiles file holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/GProfileScreens.h"
#include "app/core/UserPictures.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/controls/GListBox.h"
#include "gui/text/GTextColumn.h"
#include "host/test/w32test_dialogs.h"
#include "host/test/w32test_msgbox.h"
#include "host/window/w32keys.h"
#include "host/window/w32window.h"
#include "tests/BmpFile.h"
#include "tests/app/GameFixture.h"
#include "tools/lib/RgbaImage.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using app_test::TextControl;

// Builds one column for nesting inside the list box. Ten rows of 25 fit its height of 250, but the
// tests count items and so also work with longer lists.
std::string ProfileColumn(const char* name, int x) {
  return std::string("<Control Type='TEXT COLUMN' Name='") + name + "'><Animator Pos_x='" +
         std::to_string(x) +
         "' Pos_y='100' Width='150' Height='250' ItemHeight='25' Fontsize='12' Color0='0xFFFFFF'/></Control>";
}

// Fixture with the screens' dialogs and helpers that write profiles, open a screen, act on it and
// read the result back. The usual order is WriteProfiles, StartInMenu, then Open, because the
// profiles have to be on disk when the game starts. The action helpers send to the top dialog, so
// the named dialog must be on top by then.
class ProfileScreensTest : public GameTest {
 protected:
  // Also called in the middle of a test, by those that start a new game for each case, so it must
  // be able to run more than once.
  void SetUp() override {
    GameTest::SetUp();
    // Drops any file dialog answer set earlier, so a test begins without one.
    w32test::ResetDialogs();
    const std::string background =
        Control("PROBE", "Background", "CanFocus='0'", "Pos_x='100' Pos_y='100' Width='600' Height='400'");
    // Shared by the new and the edit screen, which therefore have the same control names. That is
    // why Type and Click are told which dialog to look in.
    const std::string picker =
        Control("TEXT", "edName", "WantsKeys='1'", "Pos_x='200' Pos_y='200' Width='200' Height='20'") +
        Control("TEXT", "lblNameExist", "CanFocus='0'", "Pos_x='200' Pos_y='230' Width='50' Height='10'") +
        Control("PROBE", "AvatarVolImg", "CanFocus='0'", "Pos_x='450' Pos_y='200' Width='8' Height='8'") +
        Control("PROBE", "btnAddAvatar", "", "Pos_x='500' Pos_y='250' Width='10' Height='10'") +
        Control("PROBE", "btn_arrow_right_avtr", "", "Pos_x='470' Pos_y='250' Width='10' Height='10'");
    // Both buttons close this dialog and nothing else, so the player returns to the list below it.
    Dialog("new_user.xml", "Name='NewUser' StateNormal='GNewUserWndNormalState'",
           "<Listeners><Listener Class='GNewUserWndControlListener'/></Listeners>" + background + picker +
               Control("TEXT", "btnOk", "OnClick='cmCloseTop'",
                       "Pos_x='200' Pos_y='300' Width='50' Height='20'") +
               Control("TEXT", "btnCancel", "OnClick='cmCloseTop'",
                       "Pos_x='300' Pos_y='300' Width='50' Height='20'"));
    // The edit screen is opened from the menu, so both of its buttons also close the backdrop and
    // bring the menu back.
    const char* back = "OnClick='cmCloseTop;cmCloseDialog(bg_wnd);cmShowMainMenu(main_menu.xml)'";
    Dialog("edit_user.xml", "Name='EditUser' StateNormal='GEditUserWndNormalState'",
           "<Listeners><Listener Class='GEditUserWndControlListener'/></Listeners>" + background + picker +
               Control("TEXT", "btnOk", back, "Pos_x='200' Pos_y='300' Width='50' Height='20'") +
               Control("TEXT", "btnCancel", back, "Pos_x='300' Pos_y='300' Width='50' Height='20'"));
    // The two columns are children of lbContainer and are reached through it by ListColumn. Accept
    // has just the closing command here, while Cancel names its whole way back to the menu.
    Dialog(
        "select_profile.xml", "Name='SelectProfile' StateNormal='GSelectProfileWndNormalState'",
        "<Listeners><Listener Class='GSelectProfileWndControlListener'/></Listeners>" + background +
            "<Control Type='LIST BOX' Name='lbContainer'><Animator/>" + ProfileColumn("lbProfileList", 150) +
            ProfileColumn("lbAvatarList", 120) + "</Control>" +
            Control("PROBE", "AvatarVolImg", "CanFocus='0'", "Pos_x='450' Pos_y='200' Width='8' Height='8'") +
            Control("TEXT", "btnNew", "OnClick='cmShowDialog(new_user.xml)'",
                    "Pos_x='450' Pos_y='300' Width='50' Height='20'") +
            Control("TEXT", "btnDelete", "OnClick='cmShowDialog(delete_profile.xml)'",
                    "Pos_x='450' Pos_y='330' Width='50' Height='20'") +
            Control("TEXT", "btnAccept", "OnClick='cmCloseTop'",
                    "Pos_x='200' Pos_y='450' Width='50' Height='20'") +
            Control("TEXT", "btnCancel",
                    "OnClick='cmCloseTop;cmCloseDialog(bg_wnd);cmShowMainMenu(main_menu.xml)'",
                    "Pos_x='300' Pos_y='450' Width='50' Height='20'"));
    // There are no buttons: the tests answer with Return, which runs OkCommand. The deletion
    // stands before the closing command there, and EscCommand closes without deleting.
    Dialog("delete_profile.xml",
           "Name='DeleteProfile' OkCommand='cmDeleteProfile;cmCloseTop' EscCommand='cmCloseTop'",
           Control("PROBE", "back", "CanFocus='0'", "Pos_x='200' Pos_y='200' Width='100' Height='100'"));
  }

  void TearDown() override {
    w32test::ResetDialogs();
    GameTest::TearDown();
  }

  // A profiles file as earlier runs left it; the first name is current.
  void WriteProfiles(const std::vector<std::string>& names) {
    std::filesystem::create_directories(ProfileFolder());
    // The list must not be empty, since front() is taken from it. Names go into the XML as they
    // are, so one with an apostrophe or a markup character would break the file.
    std::string xml = "<UserProfiles Default='" + names.front() + "'>";
    // Avatar numbers follow the order of the names: Ann 0, Bea 1, Cid 2. They let a test tell
    // whose settings have been loaded.
    int avatar = 0;
    for (const std::string& name : names)
      xml += "<Profile iProfileName='" + name + "' iAvID='" + std::to_string(avatar++) + "'/>";
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml", xml + "</UserProfiles>");
  }
  // Starts the game past the preloader into the main menu.
  GGameApp* StartInMenu() {
    // Needs a profiles file from WriteProfiles first; without a profile the game comes up with the
    // FirstPlayer screen and the wait for the menu fails.
    GGameApp* app = Start();
    Frames(2);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    EXPECT_TRUE(FramesUntilTop("MainMenu"));
    return app;
  }
  // Opens a screen from the main menu the way the menu's buttons do.
  bool Open(GGameApp* app, const char* file, const char* name) {
    // The menu must be open, as it is closed first. The backdrop goes under the screen, and the
    // result is false if the screen does not reach the top.
    app->RunCommandString((std::string("cmCloseDialog(MainMenu);cmReflectProfile;cmShowDialog(bg_wnd.xml);"
                                       "cmShowDialog(") +
                           file + ")")
                              .c_str());
    return FramesUntilTop(name);
  }
  // Puts the text into the field in one go and then tells the top dialog that the field has
  // changed, which makes the screen check the name. No key events are sent.
  void Type(const char* dialog, const GWideString& name) {
    auto* edit = dynamic_cast<TextControl*>(Find(dialog, "edName"));
    ASSERT_NE(edit, nullptr);
    edit->text = name;
    window->GetTopDialog()->Notify(edit);
  }
  // Hands the event to the dialog and not to the control, so it arrives even for a disabled
  // button. Tests use this to show that the screen itself turns down a bad name.
  void Click(const char* dialog, const char* control) {
    GBaseControl* c = Find(dialog, control);
    ASSERT_NE(c, nullptr) << control;
    window->GetTopDialog()->OnControlEvent(c);
  }
  // Returns null when the list box is missing or the child is not a text column. Listed copes with
  // that by returning an empty list.
  GBaseTextColumn* ListColumn(const char* name) const {
    GBaseControl* box = Find("SelectProfile", "lbContainer");
    return box != nullptr ? dynamic_cast<GBaseTextColumn*>(box->FindChild(name)) : nullptr;
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    GBaseTextColumn* column = ListColumn("lbProfileList");
    for (int i = 0; column != nullptr && i < column->GetCount(); ++i)
      names.push_back(column->GetItem(i).Narrow());
    return names;
  }
  // Selects a line as a click in the list does.
  void SelectLine(int line) {
    // Both columns are set to the same line before the box reports the change, so the screen never
    // sees them pointing at different players.
    for (const char* name : {"lbProfileList", "lbAvatarList"}) ListColumn(name)->SetItemIndex(line);
    window->GetTopDialog()->Notify(Find("SelectProfile", "lbContainer"));
  }
  // Reads the names from the file on disk and not from the running store, so it shows what has
  // really been saved, in the order of the file.
  std::vector<std::string> SavedNames() const {
    std::vector<std::string> names;
    const std::string xml = app_test::ReadXml(std::filesystem::path(ProfileFolder()) / "profiles.xml");
    for (size_t at = xml.find("iProfileName=\""); at != std::string::npos;
         at = xml.find("iProfileName=\"", at + 1)) {
      // 14 is the length of iProfileName=" with its quote, so start is the first letter of the
      // name, which runs to the next quote.
      const size_t start = at + 14;
      names.push_back(xml.substr(start, xml.find('"', start) - start));
    }
    return names;
  }
  std::string PictureFolder() const { return ProfileFolder() + "/pict"; }
  // Answers the next file dialog with a file of the test's folder.
  void Choose(const std::string& name, const std::string& bytes) {
    // The file has to exist before the dialog hands out its path.
    folder.Write(name, bytes);
    const std::string path = (folder.path() / name).string();
    // The path is captured by value because the dialog opens after Choose has returned.
    w32test::SetFileDialogResponder([path](const OPENFILENAMEA&, bool) { return w32test::ChooseFile(path); });
  }
};

TEST_F(ProfileScreensTest, TheFirstPlayerCannotCancelNorLeaveWithKeys) {
  // No profiles file is written here, which is what brings up FirstPlayer in place of the menu.
  Start();
  Frames(2);
  window->GetTopDialog()->OnKeyDown(VK_SPACE);
  ASSERT_TRUE(FramesUntilTop("FirstPlayer"));
  EXPECT_NE(Find("FirstPlayer", "btnCancel")->IsDisabled(), 0);
  window->GetTopDialog()->OnKeyDown(VK_ESCAPE);
  window->GetTopDialog()->OnKeyDown(VK_RETURN);  // no name yet: OK is off too
  Frames(5);
  EXPECT_TRUE(FramesUntilTop("FirstPlayer", 1)) << "neither key closed the screen";
  // Had either key gone through, a profile without a name could have been saved; no file at all
  // shows that nothing was.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ProfileFolder()) / "profiles.xml"));
}

TEST_F(ProfileScreensTest, NewPlayerFromTheListWithTheEnterKey) {
  WriteProfiles({"Ann"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
  Click("SelectProfile", "btnNew");
  ASSERT_TRUE(FramesUntilTop("NewUser"));
  EXPECT_EQ(Find("NewUser", "btnCancel")->IsDisabled(), 0) << "a profile exists";
  // The strings hold a space, several spaces, and a tab with other blanks, so trimming plain
  // spaces alone would not be enough.
  for (const char16_t* blank : {u" ", u"   ", u"\t \u3000"}) {  // an ideographic space too
    Type("NewUser", blank);
    EXPECT_NE(Find("NewUser", "btnOk")->IsDisabled(), 0) << "a name of blanks is no name";
    // Click reaches the dialog although the button is disabled, so this tests the screen's own
    // refusal and not just the look of the button.
    Click("NewUser", "btnOk");
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"Ann"});
  }
  // A name already in use turns OK off like a blank one, but also shows the warning, which goes
  // away again with the next free name.
  Type("NewUser", "Ann");
  EXPECT_NE(Find("NewUser", "btnOk")->IsDisabled(), 0);
  EXPECT_EQ(dynamic_cast<TextControl*>(Find("NewUser", "lblNameExist"))->text, "Taken");
  EXPECT_EQ(Find("NewUser", "lblNameExist")->IsHidden(), 0);
  window->GetTopDialog()->OnKeyDown(VK_RETURN);
  EXPECT_EQ(SavedNames(), std::vector<std::string>{"Ann"}) << "Enter does not press a disabled OK";
  Type("NewUser", "Bea");
  EXPECT_EQ(Find("NewUser", "lblNameExist")->IsHidden(), 1);
  window->GetTopDialog()->OnKeyDown(VK_RETURN);
  // Sent before another frame has run, while the close from the first press may still be pending.
  // The list below has to stay open.
  window->GetTopDialog()->OnKeyDown(VK_RETURN);  // a second press closes nothing more
  ASSERT_TRUE(FramesUntilTop("SelectProfile"));
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Ann", "Bea"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Ann", "Bea"}));
  EXPECT_EQ(ListColumn("lbProfileList")->GetItemIndex(), 1) << "the new player is chosen";
  EXPECT_EQ(ListColumn("lbAvatarList")->GetCount(), 2);
  EXPECT_NE(window->FindDialogByName("bg_wnd"), nullptr);
}

TEST_F(ProfileScreensTest, RenamingKeepsOneProfileUnderTheNewName) {
  struct Case {
    const char* typed;
    bool okEnabled;
    bool warned;
    std::vector<std::string> saved;  // after OK, when enabled
  };
  // Where OK stays off the last column is left empty and is not read; the file is compared with
  // the unchanged pair instead. Keeping the own name counts as no clash, so "Ann" is accepted
  // without a warning.
  const Case kCases[] = {
      {"Ann", true, false, {"Ann", "Cid"}},  // the own name may stay
      {"Cid", false, true, {}},              // another player's name
      {"", false, false, {}},
      {"   ", false, false, {}},
      {"Dora", true, false, {"Cid", "Dora"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    WriteProfiles({"Ann", "Cid"});
    GGameApp* app = StartInMenu();
    ASSERT_TRUE(Open(app, "edit_user.xml", "EditUser"));
    EXPECT_EQ(dynamic_cast<TextControl*>(Find("EditUser", "edName"))->text, "Ann");
    EXPECT_EQ(Find("EditUser", "btnOk")->IsDisabled(), 0) << "the own name is allowed";
    Type("EditUser", c.typed);
    EXPECT_EQ(Find("EditUser", "btnOk")->IsDisabled() == 0, c.okEnabled);
    EXPECT_EQ(Find("EditUser", "lblNameExist")->IsHidden() == 0, c.warned);
    // Pressed in every case, also where the button is off, so that a refused name gets its chance
    // to do damage.
    Click("EditUser", "btnOk");
    if (c.okEnabled) {
      ASSERT_TRUE(FramesUntilTop("MainMenu"));
      EXPECT_EQ(SavedNames(), c.saved);
      EXPECT_EQ(app->GetProfileStore().GetDefaultName().Narrow(), std::string(c.typed));
      EXPECT_EQ(dynamic_cast<TextControl*>(Find("MainMenu", "lblProfName"))->text,
                GWideString((std::string("Hello, ") + c.typed + " !").c_str()));
    } else {
      // Gives a wrongly accepted name a few frames to reach the file before the file is checked.
      Frames(3);
      EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Ann", "Cid"})) << "nothing overwritten";
    }
    // Takes the game down and builds the fixture anew, so that the next case starts with a new
    // game. The window goes before the window records are reset, and SetUp comes last because it
    // writes the dialogs again.
    window.reset();
    w32test::ResetWindows();
    snapshot.Restore();
    SetUp();
  }
}

TEST_F(ProfileScreensTest, NewAndDeleteFollowTheNumberOfProfiles) {
  struct Case {
    int profiles;
    bool newEnabled;
    bool deleteEnabled;
  };
  // The rows sit on both sides of each limit. The last remaining profile cannot be deleted, so
  // Delete comes on between 1 and 2, and New goes off between 19 and 20.
  const Case kCases[] = {{1, true, false}, {2, true, true}, {19, true, true}, {20, false, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.profiles);
    std::vector<std::string> names;
    for (int i = 0; i < c.profiles; ++i) names.push_back("P" + std::to_string(i));
    WriteProfiles(names);
    GGameApp* app = StartInMenu();
    ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
    EXPECT_EQ(Find("SelectProfile", "btnNew")->IsDisabled() == 0, c.newEnabled);
    EXPECT_EQ(Find("SelectProfile", "btnDelete")->IsDisabled() == 0, c.deleteEnabled);
    // Also shows that the list keeps the order of the file and holds up to 20 names.
    EXPECT_EQ(Listed(), names);
    window.reset();
    w32test::ResetWindows();
    snapshot.Restore();
    SetUp();
  }
}

TEST_F(ProfileScreensTest, TheListShowsEachProfileOnceAfterADialogOnTop) {
  WriteProfiles({"Ann", "Bea", "Cid"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
  // Coming back from the dialog on top fills the list again. Without clearing it first, Ann, Bea
  // and Cid would be there twice after the first round and three times after the second.
  for (int round = 0; round < 2; ++round) {
    Click("SelectProfile", "btnNew");
    ASSERT_TRUE(FramesUntilTop("NewUser"));
    Click("NewUser", "btnCancel");
    ASSERT_TRUE(FramesUntilTop("SelectProfile"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Ann", "Bea", "Cid"}));
    EXPECT_EQ(ListColumn("lbAvatarList")->GetCount(), 3);
  }
  SelectLine(2);
  EXPECT_EQ(LookSprite(Find("SelectProfile", "AvatarVolImg"))->frame.ToInt(), app->GetAvatarImageIndex(2))
      << "Cid's avatar";
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Ann", "Bea", "Cid"})) << "a selection change fills again";
}

TEST_F(ProfileScreensTest, AcceptDeleteAndCancel) {
  WriteProfiles({"Ann", "Bea", "Cid"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
  // Delete Bea after the question; the list comes back without her.
  SelectLine(1);
  Click("SelectProfile", "btnDelete");
  ASSERT_TRUE(FramesUntilTop("DeleteProfile"));
  // Return stands for the answer yes: it runs the dialog's OkCommand.
  window->GetTopDialog()->OnKeyDown(VK_RETURN);
  ASSERT_TRUE(FramesUntilTop("SelectProfile"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Ann", "Cid"}));
  EXPECT_EQ(ListColumn("lbProfileList")->GetItemIndex(), 0) << "the player before Bea";
  // Cancel brings everything back as it was when the screen opened.
  Click("SelectProfile", "btnCancel");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  // The deletion is undone on disk as well, and Bea has her old place between Ann and Cid.
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Ann", "Bea", "Cid"}));
  EXPECT_EQ(app->GetProfileStore().current.name, "Ann");
  EXPECT_EQ(app->IsProfileLocked(), 0);
  // Delete for real, then choose Cid with the Enter key.
  ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
  SelectLine(1);
  Click("SelectProfile", "btnDelete");
  ASSERT_TRUE(FramesUntilTop("DeleteProfile"));
  window->GetTopDialog()->OnKeyDown(VK_RETURN);
  ASSERT_TRUE(FramesUntilTop("SelectProfile"));
  SelectLine(1);
  window->GetTopDialog()->OnKeyDown(VK_RETURN);
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  EXPECT_EQ(app->GetProfileStore().current.name, "Cid");
  EXPECT_EQ(app->GetProfileStore().current.avatarId, 2) << "Cid's settings were loaded";
  EXPECT_EQ(dynamic_cast<TextControl*>(Find("MainMenu", "lblProfName"))->text, "Hello, Cid !");
  Frames(3);  // the backdrop closes once the menu has appeared
  EXPECT_EQ(window->FindDialogByName("bg_wnd"), nullptr);
  EXPECT_TRUE(IsWindow(window->GetHwnd())) << "Play closed the window";
  // The file is looked at after the exit, so this covers what is left on disk when the game ends.
  window->OnExit();
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Ann", "Cid"}));
}

// Players -> New -> OK -> Cancel keeps the new player and the current one;
// Play then switches to either, and the menu greets the one chosen. Play
// leaves the menu alone on top of an open window.
TEST_F(ProfileScreensTest, CancelKeepsANewPlayerAndPlaySwitchesToTheOneChosen) {
  WriteProfiles({"Ann"});
  GGameApp* app = StartInMenu();
  // Looks the label up at each call, because the menu is closed and opened again between calls and
  // an old pointer would be stale.
  auto greeting = [this] {
    return std::string(dynamic_cast<TextControl*>(Find("MainMenu", "lblProfName"))->text.Narrow());
  };
  ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
  Click("SelectProfile", "btnNew");
  ASSERT_TRUE(FramesUntilTop("NewUser"));
  Type("NewUser", "Bea");
  Click("NewUser", "btnOk");
  ASSERT_TRUE(FramesUntilTop("SelectProfile"));
  EXPECT_EQ(ListColumn("lbProfileList")->GetItemIndex(), 1) << "Bea is chosen";
  Click("SelectProfile", "btnCancel");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Ann", "Bea"})) << "Cancel kept Bea";
  // Bea was the chosen line when Cancel was pressed, yet she must not become the current player:
  // adding is kept, choosing is not.
  EXPECT_EQ(app->GetProfileStore().GetDefaultName(), "Ann");
  EXPECT_EQ(app->GetProfileStore().current.name, "Ann");
  EXPECT_EQ(greeting(), "Hello, Ann !");

  struct Step {
    int line;  // chosen in the list before Play
    const char* greeted;
  };
  // Covers a switch to another player, Play on the player who is already current, and the way back
  // to the first.
  const Step kSteps[] = {{1, "Bea"}, {1, "Bea"}, {0, "Ann"}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.greeted);
    ASSERT_TRUE(Open(app, "select_profile.xml", "SelectProfile"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Ann", "Bea"}));
    SelectLine(step.line);
    Click("SelectProfile", "btnAccept");
    ASSERT_TRUE(FramesUntilTop("MainMenu"));
    // The backdrop is still closing when the menu appears; counted at once, there could be more
    // than one dialog.
    Frames(3);
    ASSERT_TRUE(IsWindow(window->GetHwnd())) << "Play closed the window";
    EXPECT_EQ(window->GetDialogCount(), 1) << "the menu alone";
    EXPECT_EQ(app->GetProfileStore().current.name, step.greeted);
    EXPECT_EQ(greeting(), std::string("Hello, ") + step.greeted + " !");
    EXPECT_EQ(app->IsProfileLocked(), 0);
  }
}

TEST_F(ProfileScreensTest, PicturesAreFittedAndKeptAsRecords) {
  // Given as red, green, blue for the JPEG. The BMP below uses the same colour in the order blue,
  // green, red, so both cases can share one check.
  struct {
    uint8_t r, g, b;
  } const kRed = {200, 40, 40};
  RgbaImage jpegPicture;
  jpegPicture.width = 64;
  jpegPicture.height = 128;
  jpegPicture.rgba.resize(64 * 128 * 4);
  for (size_t i = 0; i < jpegPicture.rgba.size(); i += 4) {
    jpegPicture.rgba[i] = kRed.r;
    jpegPicture.rgba[i + 1] = kRed.g;
    jpegPicture.rgba[i + 2] = kRed.b;
    jpegPicture.rgba[i + 3] = 255;
  }
  // JPEG loses a little colour even at quality 95, which is why the colours below are compared
  // within 6.
  const std::vector<uint8_t> jpeg = EncodeJpeg(jpegPicture, 95);
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    const char* file;
    std::string bytes;
    int pictureWidth, pictureHeight;  // fitted into 110 x 110
  };
  // The longer side becomes 110 and the shape is kept: 220 x 110 is halved to 110 x 55, and 64 x
  // 128 times 110/128 gives 55 x 110. One leaves a margin above and below, the other left and
  // right. The mixed case of the second name shows that the extension is matched without regard to
  // case.
  const Case kCases[] = {
      {"wide.bmp",
       quorvel_test::MakeBmp(220, 110,
                             [](int, int) {
                               return quorvel_test::Bgr{40, 40, 200};
                             }),
       110, 55},
      {"Tall.Jpg", std::string(jpeg.begin(), jpeg.end()), 55, 110},
  };
  WriteProfiles({"Ann"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "edit_user.xml", "EditUser"));
  w32test::ResetMessageBoxes();
  // Counts the pictures added so far. It is the number of the next record, and added to
  // kBuiltInAvatars it gives the avatar's id.
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    Choose(c.file, c.bytes);
    Click("EditUser", "btnAddAvatar");
    GUserPicture kept;
    ASSERT_TRUE(ReadUserPicture(number, PictureFolder(), kept));
    EXPECT_EQ(kept.width, 110);
    EXPECT_EQ(kept.height, 110);
    // The margin stays outside the fitted picture, the picture's colour inside.
    const int left = (110 - c.pictureWidth) / 2, top = (110 - c.pictureHeight) / 2;
    // Three bytes for a pixel, row by row, 110 pixels to a row. The pointer leads into kept and is
    // good for as long as kept is.
    auto at = [&kept](int x, int y) { return &kept.pixels[(static_cast<size_t>(y) * 110 + x) * 3]; };
    if (left > 0) {
      // The column just outside the fitted picture, 26 when left is 27, must still have the
      // margin's value. A picture placed one pixel too far left would fail here.
      EXPECT_EQ(at(left - 1, 55)[0], 0x20);
    }
    if (top > 0) {
      EXPECT_EQ(at(55, top - 1)[0], 0x20);
    }
    const uint8_t* inside = at(55, 55);
    EXPECT_NEAR(inside[0], 40, 6);  // the store keeps blue, green, red
    EXPECT_NEAR(inside[1], 40, 6);
    EXPECT_NEAR(inside[2], 200, 6);
    const int id = GGameApp::kBuiltInAvatars + number;
    EXPECT_EQ(app->GetProfileStore().current.avatarId, id);
    EXPECT_EQ(app->GetSelectedAvatar(), id);
    // The ids count from 0, so the newest picture's id is one less than the number of avatars.
    EXPECT_EQ(app->GetAvatarCount(), id + 1);
    EXPECT_EQ(LookSprite(Find("EditUser", "AvatarVolImg"))->frame.ToInt(), app->GetAvatarImageIndex(id));
    const GImage* image = app->GetBitmapStore()->GetImage(app->GetAvatarImageIndex(id));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 110);
    ++number;
  }
  EXPECT_EQ(w32test::MessageBoxes().size(), 0u);
  Click("EditUser", "btnOk");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  const std::string xml = app_test::ReadXml(std::filesystem::path(ProfileFolder()) / "profiles.xml");
  // The second picture was chosen last, and its id is kBuiltInAvatars + 1, which is 26.
  EXPECT_NE(xml.find("iAvID=\"26\""), std::string::npos) << xml;
}

// A picture in folders deep enough that its path passes the Windows path
// limit is added like any other, without a word.
TEST_F(ProfileScreensTest, APictureOnALongPathIsAdded) {
  WriteProfiles({"Ann"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "edit_user.xml", "EditUser"));
  w32test::ResetMessageBoxes();
  // Four characters are left for ".bmp", so the whole path comes to 300, past the classic limit of
  // 260.
  const std::string path = quorvel_test::PathOfLength(folder.path() / "deep", 300 - 4) + ".bmp";
  ASSERT_EQ(path.size(), 300u);
  // The folder writes names relative to itself, so the full path is turned into a relative one
  // first.
  folder.Write(std::filesystem::relative(path, folder.path()).string(),
               quorvel_test::MakeBmp(110, 110, [](int, int) { return quorvel_test::Bgr{1, 2, 3}; }));
  w32test::SetFileDialogResponder([path](const OPENFILENAMEA&, bool) { return w32test::ChooseFile(path); });
  Click("EditUser", "btnAddAvatar");
  EXPECT_EQ(w32test::MessageBoxes().size(), 0u);
  GUserPicture kept;
  ASSERT_TRUE(ReadUserPicture(0, PictureFolder(), kept));
  // The picture is already 110 x 110 and a BMP keeps colours exactly, so the middle pixel can be
  // compared without a tolerance. Its first byte is blue, 1.
  EXPECT_EQ(kept.pixels[(55 * 110 + 55) * 3], 1);
  EXPECT_EQ(app->GetProfileStore().current.avatarId, GGameApp::kBuiltInAvatars);
}

// One box for each file refused, naming it; the log says the same.
TEST_F(ProfileScreensTest, FilesThatAreNotPicturesAddNothingAndSaySoInOneBoxNamingTheFile) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* told;  // before the file's path, on a line of its own
  };
  const std::string bmp = quorvel_test::MakeBmp(40, 40, [](int, int) { return quorvel_test::Bgr{1, 2, 3}; });
  // The extension is judged first: "noext" holds a good BMP and is refused all the same. After
  // that the content has to match, so a BMP named .jpeg is refused too. The last row has the right
  // name and a true beginning, but ends long before its 40 x 40 pixels do.
  const Case kCases[] = {
      {"photo.png", "\x89PNG\r\n\x1a\n", "Only BMP and JPEG pictures can be added:"},
      {"noext", bmp, "Only BMP and JPEG pictures can be added:"},
      {"notes.jpg", "Shopping: bread, milk.\n", "This file is not a JPEG picture:"},
      {"photo.jpeg", bmp, "This file is not a JPEG picture:"},
      {"cut.bmp", bmp.substr(0, 300), "This picture cannot be read:"},
  };
  WriteProfiles({"Ann"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "edit_user.xml", "EditUser"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    w32test::ResetMessageBoxes();
    // The log grows through the test, so each case compares with the count just before it.
    const size_t errorsBefore = LogErrors().size();
    Choose(c.file, c.bytes);
    Click("EditUser", "btnAddAvatar");
    const std::string path = (folder.path() / c.file).string();
    ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
    EXPECT_EQ(w32test::MessageBoxes()[0].text, std::string(c.told) + "\n" + path);
    const std::vector<std::string> errors = LogErrors();
    ASSERT_EQ(errors.size(), errorsBefore + 1);
    // The log has the same words as the box, but with a space where the box breaks the line.
    EXPECT_NE(errors.back().find(std::string(c.told) + " " + path), std::string::npos) << errors.back();
    // Nothing refused uses up a number, so record 0 must still be missing after each case.
    EXPECT_FALSE(std::filesystem::exists(PictureFolder() + "/00000000.bin"));
    EXPECT_EQ(app->GetProfileStore().current.avatarId, 0);
    EXPECT_EQ(app->GetAvatarCount(), GGameApp::kBuiltInAvatars);
  }
  // A cancelled dialog says nothing.
  w32test::ResetMessageBoxes();
  w32test::SetFileDialogResponder([](const OPENFILENAMEA&, bool) { return w32test::CancelDialog(); });
  Click("EditUser", "btnAddAvatar");
  EXPECT_EQ(w32test::MessageBoxes().size(), 0u);
}

TEST_F(ProfileScreensTest, ATamperedPictureHeaderNeverWritesPastTheImage) {
  WriteProfiles({"Ann"});
  GGameApp* app = StartInMenu();
  ASSERT_TRUE(Open(app, "edit_user.xml", "EditUser"));
  Choose("a.bmp", quorvel_test::MakeBmp(110, 110, [](int x, int y) {
           return quorvel_test::Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9};
         }));
  Click("EditUser", "btnAddAvatar");
  const std::filesystem::path record = PictureFolder() + "/00000000.bin";
  // The record is read in plain form, changed there and scrambled again before it is written back,
  // so the header is the one thing that differs.
  const std::string original = app_test::ReadRecord(record, 0);
  // Four bytes for width and height, then 110 x 110 x 3 = 36300 bytes of pixels.
  ASSERT_EQ(original.size(), 4u + 110 * 110 * 3);
  struct Case {
    int width, height;
    bool shown;  // whether the reloaded picture is kept
  };
  // The same number of pixels in another shape, a header that promises more
  // than the file holds, and one that promises less.
  const Case kCases[] = {{55, 220, true}, {2000, 2000, false}, {20, 20, false}, {0, 0, true}};
  // 55 x 220 comes to the same 12100 pixels as 110 x 110 and is accepted. 2000 x 2000 would need
  // 12,000,000 bytes and 20 x 20 just 1200, so neither fits the 36300 in the file. A size of 0 x 0
  // is read as 110 x 110.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::string tampered = original;
    // Both sizes take two bytes with the low one first: 2000 is 0x07D0 and is stored as D0, 07.
    tampered[0] = static_cast<char>(c.width & 0xFF);
    tampered[1] = static_cast<char>(c.width >> 8);
    tampered[2] = static_cast<char>(c.height & 0xFF);
    tampered[3] = static_cast<char>(c.height >> 8);
    folder.Write(std::filesystem::relative(record, folder.path()).string(), app_test::Scramble(tampered, 0));
    const size_t errorsBefore = LogErrors().size();
    app->LoadUserPictures();  // reloads picture 0 in place
    const GImage* image =
        app->GetBitmapStore()->GetImage(app->GetAvatarImageIndex(GGameApp::kBuiltInAvatars));
    ASSERT_NE(image, nullptr);
    const std::vector<std::string> errors = LogErrors();
    // The count is compared first, so back() is not called on an empty list and a message from an
    // earlier case is not taken for a new one.
    const bool damaged = errors.size() > errorsBefore &&
                         errors.back().find("00000000.bin of the players is damaged") != std::string::npos;
    EXPECT_EQ(damaged, !c.shown);
    if (c.shown) {
      // Zero in the header stands for the standard side of 110.
      EXPECT_EQ(image->width, c.width == 0 ? 110 : c.width);
      EXPECT_EQ(image->height, c.height == 0 ? 110 : c.height);
    }
  }
}

}  // namespace
