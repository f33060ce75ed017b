/*
 * Drives the top scores form inside a running game and reads back what the player would see. The
 * fixture writes a small dialog file and a profile, starts the game, reaches the main menu and
 * fills three score tables with known rows. A test then picks a table through the profile, opens
 * the form by its command, and clicks or delivers a lobby answer before comparing the text
 * columns, radio buttons and clear button. The profile store and the score tables belong to the
 * game object, so they outlive each form and carry state from one opening to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/GTopScoresForm.h"
#include "gui/text/GTextColumn.h"
#include "host/window/w32keys.h"
#include "host/window/w32queue.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using Lines = std::vector<std::string>;

// A radio button at (x, 100), 20 x 20 pixels of hit area.
std::string Radio(int mode, int x) {
  // Clicks in the tests aim at the middle of this square: Radio(1, 200) covers x 200 to 220 and y
  // 100 to 120, so (210, 110) hits rbstat1.
  return "<Control Type='RADIO BUTTON' Name='rbstat" + std::to_string(mode) +
         "'><Animator ID='RADIO' Pos_x='" + std::to_string(x) + "' Pos_y='100' Reg_x1='" + std::to_string(x) +
         "' Reg_y1='100' Reg_x2='" + std::to_string(x + 20) + "' Reg_y2='120'/></Control>";
}

// A height of 250 with items of 25 leaves room for ten rows, as many as the online list may show.
std::string ScoreColumn(const char* name, int x) {
  return std::string("<Control Type='TEXT COLUMN' Name='") + name +
         "' Selection='0'><Animator Class='GStTtfTextColumnAnimator' Pos_x='" + std::to_string(x) +
         "' Pos_y='150' Width='100' Height='250' ItemHeight='25'/></Control>";
}

class TopTenFormTest : public GameTest {
 protected:
  // The dialog file and the profile are written before Start, and the score rows go in only once
  // the main menu is on top, because the tables are reached through the running game.
  void SetUp() override {
    GameTest::SetUp();
    Dialog(
        "top_scores.xml", "Name='TopScores' StateNormal='GTop10NormalState' EscCommand='cmCloseTop'",
        "<Listeners><Listener Class='GTop10WndControlListener'/></Listeners>" +
            Control("PROBE", "Background", "CanFocus='0'", "Pos_x='80' Pos_y='60' Width='640' Height='480'") +
            "<Control Type='RADIO GROUP' Name='StatMode'><Animator/>" + Radio(0, 100) + Radio(1, 200) +
            Radio(2, 300) + "</Control><Control Type='LIST BOX' Name='lbTop10Cont'><Animator/>" +
            ScoreColumn("lbPlayrerName", 200) + ScoreColumn("lbPlayrerScore", 300) + "</Control>" +
            Control("TEXT", "btnClear", "OnClick='cmClearTop'",
                    "Pos_x='200' Pos_y='450' Width='80' Height='30'") +
            Control("TEXT", "btnClose", "OnClick='cmCloseTop'",
                    "Pos_x='400' Pos_y='450' Width='80' Height='30'"));
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       "<UserProfiles Default='Ann'><Profile iProfileName='Ann'/></UserProfiles>");
    app = Start();
    Frames(1);
    window->GetTopDialog()->OnKeyDown(VK_SPACE);  // the preloader ends at a key
    EXPECT_TRUE(FramesUntilTop("MainMenu"));
    GTopScores& tables = app->GetTopScores();
    // Whatever the tables held after the start is dropped, so the rows below are the only ones a
    // test can meet.
    for (int mode = 0; mode < GTopScores::kModes; ++mode) tables.ClearMode(mode);
    // Two rows under one name must both stay in the table; the second is later read back as entry
    // 1 with 880.
    Enter(0, "Ann", 1520);
    Enter(0, "Ann", 880);
    Enter(1, "Ann", 1520);
    Enter(1, "Bob", 990);
    Enter(1, "Cyrillus Long", 40);
    Enter(2, "Zed", 5000);  // nothing in the game writes it, but a file may hold it
  }

  void Enter(int mode, const char* name, uint32_t score) {
    GTopScoreEntry entry;
    entry.Make(score, name);
    app->GetTopScores().Insert(mode, entry);
  }

  // Opens the form as the menu's button does and waits until it takes input.
  GTopScoresForm* Show(int mode) {
    // The command carries no table number in its argument. The form takes its table from the
    // profile, so the mode has to be set before the command runs.
    app->GetProfileStore().iTop10Mode = mode;
    // EXPECT is used here since ASSERT macros need a function that returns void. The command gives
    // 1 when the form opens and 0 when its dialog file is missing.
    EXPECT_EQ(app->RunCommandNow("cmShowTop10", ""), 1);
    EXPECT_TRUE(FramesUntilTop("TopScores"));
    // Null means that the dialog on top is not this form, so a caller has to check before using
    // it.
    return dynamic_cast<GTopScoresForm*>(window->GetTopDialog());
  }

  // Searches in two steps, the list box first and then its child. Null stands for a missing list,
  // a missing child or a child that is no text column.
  GBaseTextColumn* ColumnOf(GDialog* form, const char* name) {
    GBaseControl* list = form->GetControlData()->FindControl("lbTop10Cont");
    return list != nullptr ? dynamic_cast<GBaseTextColumn*>(list->FindChild(name)) : nullptr;
  }
  // A column that is not found yields no lines, the same as an empty one.
  Lines Items(GDialog* form, const char* name) {
    Lines lines;
    GBaseTextColumn* column = ColumnOf(form, name);
    for (int i = 0; column != nullptr && i < column->GetCount(); ++i)
      lines.push_back(column->GetItem(i).Narrow());
    return lines;
  }
  // The spelling is the control's name in the dialog file that SetUp writes; the two must stay the
  // same or the lookup fails.
  Lines Names(GDialog* form) { return Items(form, "lbPlayrerName"); }
  Lines Scores(GDialog* form) { return Items(form, "lbPlayrerScore"); }
  // Gives one digit per button in mode order: "010" means that only rbstat1 is checked. A button
  // that is not found counts as unchecked.
  std::string Checked(GDialog* form) {
    std::string checked;
    GBaseControl* group = form->GetControlData()->FindControl("StatMode");
    for (int mode = 0; mode < 3; ++mode) {
      GBaseControl* button = group->FindChild(("rbstat" + std::to_string(mode)).c_str());
      checked += button != nullptr && button->IsChecked() != 0 ? '1' : '0';
    }
    return checked;
  }
  bool ClearEnabled(GDialog* form) {
    return form->GetControlData()->FindControl("btnClear")->IsDisabled() == 0;
  }
  // Press and release go straight to the form's handlers at the same point, without passing
  // through the message queue.
  void Click(GDialog* form, int x, int y) {
    form->OnLButtonDown(x, y);
    form->OnLButtonUp(x, y);
  }
  // An FSCommand of the lobby, delivered as the Flash control delivers it.
  void Answer(const char* command, const char* argument) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(w32test::FlashNotify(app->GetMultiplayerClient().GetFlashPlayer()->GetControlWindow(),
                                     FPCN_FSCOMMAND, reinterpret_cast<LONG_PTR>(command),
                                     reinterpret_cast<LONG_PTR>(argument)));
  }
  // Keeps the order in which the requests were recorded, so the last element is the newest call.
  static std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const w32test::FlashRequest& r : w32test::FlashRequests())
      if (r.kind == "call") calls.push_back(r.text);
    return calls;
  }
  static std::string LastCall() { return Calls().empty() ? std::string() : Calls().back(); }
  static int Top10Requests() {
    int n = 0;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    for (const std::string& call : Calls()) n += call.rfind("<invoke name=\"getTop10\"", 0) == 0 ? 1 : 0;
    return n;
  }

  GGameApp* app = nullptr;
};

TEST_F(TopTenFormTest, EachTableShowsItsRowsAndItsRadioButton) {
  struct Case {
    int mode;
    Lines names;
    Lines scores;
    std::string checked;
    bool clearEnabled;
  };
  // "Cyrillus Long" was entered for mode 1 but appears as "Cyrillus L", cut to ten characters with
  // the space counted.
  const Case kCases[] = {
      {0, {"Ann", "Ann"}, {"1520", "880"}, "100", true},
      {1, {"Ann", "Bob", "Cyrillus L"}, {"1520", "990", "40"}, "010", true},
      // The local online table is shown but cannot be cleared.
      {2, {"Zed"}, {"5000"}, "001", false},
      // A hand-edited profile: no table, no button.
      {7, {}, {}, "000", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    GTopScoresForm* form = Show(c.mode);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Names(form), c.names);
    EXPECT_EQ(Scores(form), c.scores);
    EXPECT_EQ(Checked(form), c.checked);
    EXPECT_EQ(ClearEnabled(form), c.clearEnabled);
    // The form must be gone from the top before the next case, since each case opens it anew from
    // the main menu.
    app->RunCommandNow("cmCloseTop", "");
    EXPECT_TRUE(FramesUntilTop("MainMenu"));
  }
}

TEST_F(TopTenFormTest, ARadioButtonSwitchesTheTableAndIsKeptInTheProfile) {
  GTopScoresForm* form = Show(0);
  ASSERT_NE(form, nullptr);
  Click(form, 210, 110);  // rbstat1
  // The choice reaches the profile with the click itself, not when the form closes.
  EXPECT_EQ(app->GetProfileStore().iTop10Mode, 1);
  EXPECT_EQ(Checked(form), "010");
  EXPECT_EQ(Names(form), (Lines{"Ann", "Bob", "Cyrillus L"}));
  EXPECT_EQ(Scores(form), (Lines{"1520", "990", "40"}));
  Click(form, 310, 110);  // rbstat2
  EXPECT_EQ(app->GetProfileStore().iTop10Mode, 2);
  EXPECT_EQ(Checked(form), "001");
  EXPECT_EQ(Names(form), Lines{"Zed"});
  EXPECT_FALSE(ClearEnabled(form));
  Click(form, 110, 110);  // rbstat0
  EXPECT_EQ(Checked(form), "100");
  EXPECT_EQ(Names(form), (Lines{"Ann", "Ann"}));
  EXPECT_TRUE(ClearEnabled(form));

  // Closed and opened again, the form starts on the last table chosen.
  Click(form, 310, 110);
  app->RunCommandNow("cmCloseTop", "");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  // Show writes the mode it is given, so passing the stored value leaves the profile as the last
  // click set it. That value is 2, hence "001".
  form = Show(app->GetProfileStore().iTop10Mode);
  EXPECT_EQ(Checked(form), "001");
}

TEST_F(TopTenFormTest, ClearEmptiesTheShownTableAtOnceAndOnDisk) {
  GTopScoresForm* form = Show(1);
  ASSERT_NE(form, nullptr);
  Click(form, 240, 460);  // btnClear
  // Radio clicks are checked right after Click, but the effect of this button is checked two
  // frames later.
  Frames(2);
  EXPECT_EQ(Names(form), Lines{});
  EXPECT_EQ(Scores(form), Lines{});
  // Table 1 had the button enabled while it held rows, so an empty table must disable it.
  EXPECT_FALSE(ClearEnabled(form));
  // A cleared table still has its entries; they hold a score of 0.
  EXPECT_EQ(app->GetTopScores().GetEntry(1, 0)->GetScore(), 0u);
  EXPECT_EQ(app->GetTopScores().GetEntry(0, 0)->GetScore(), 1520u) << "only the shown table";
  // A second object reads the tables from the profile folder while the form is still open, which
  // shows that clearing saves at once and does not wait for the close.
  GTopScores saved;
  ASSERT_EQ(saved.Load(0, ProfileFolder().c_str()), 1);
  EXPECT_EQ(saved.GetEntry(1, 0)->GetScore(), 0u);
  EXPECT_EQ(saved.GetEntry(0, 1)->GetScore(), 880u);

  Click(form, 110, 110);  // rbstat0, then clear it too
  Click(form, 240, 460);
  Frames(2);
  EXPECT_EQ(Names(form), Lines{});
  // Clearing table 0 also resets this list in the profile to ten zeros, not to an empty string.
  EXPECT_EQ(app->GetProfileStore().iEgoList10, "0;0;0;0;0;0;0;0;0;0");
  Click(form, 440, 460);  // btnClose
  EXPECT_TRUE(FramesUntilTop("MainMenu"));
}

TEST_F(TopTenFormTest, TheOnlineListShowsUpToTenRecordsWhateverTableIsChosen) {
  struct Case {
    const char* text;
    Lines names;
    Lines scores;
  };
  // Semicolons separate the records and a comma splits name from score. In "Ann;Bob,200;;Cy,100"
  // both "Ann" and the empty record are skipped, leaving two rows in each column. Twelve records
  // are cut to the first ten, and the rising scores show that the order received is kept.
  const Case kCases[] = {
      {"Ann,300;Bob,200", {"Ann", "Bob"}, {"300", "200"}},
      {"Ann,300;Bob,200;", {"Ann", "Bob"}, {"300", "200"}},
      {"", {}, {}},
      // A record without a score would put the columns out of step.
      {"Ann;Bob,200;;Cy,100", {"Bob", "Cy"}, {"200", "100"}},
      {"a,1;b,2;c,3;d,4;e,5;f,6;g,7;h,8;i,9;j,10;k,11;l,12",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  GTopScoresForm* form = Show(0);
  ASSERT_NE(form, nullptr);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // One form serves all the cases, so each call has to replace the rows of the call before.
    form->OnTop10(c.text);
    EXPECT_EQ(Names(form), c.names);
    EXPECT_EQ(Scores(form), c.scores);
  }
}

// The online table through the lobby: choosing it asks for the list (an
// opening on it too), the answer fills the list, and a closed form hears
// nothing more.
TEST_F(TopTenFormTest, TheOnlineTabAsksTheLobbyAndShowsItsAnswer) {
  GTopScoresForm* form = Show(0);
  ASSERT_NE(form, nullptr);
  GMultiplayerClient& client = app->GetMultiplayerClient();
  // Converted while the form is alive. Once the form is closed, the pointer serves only to ask the
  // client whether it is still registered.
  GMultiplayerListener* asListener = form;
  EXPECT_EQ(client.HasListener(asListener), 1);
  EXPECT_EQ(Top10Requests(), 0) << "a local table asks nothing";
  Click(form, 210, 110);  // rbstat1
  EXPECT_EQ(Top10Requests(), 0);
  Click(form, 310, 110);  // rbstat2
  ASSERT_EQ(Top10Requests(), 1);
  EXPECT_EQ(LastCall(),
            "<invoke name=\"getTop10\" returntype=\"xml\"><arguments><string>give_me</string>"
            "</arguments></invoke>");
  Answer("getTop10", "Bob,900;Eve,800");
  // The answer replaces the local row "Zed" that this table showed before.
  EXPECT_EQ(Names(form), (Lines{"Bob", "Eve"}));
  EXPECT_EQ(Scores(form), (Lines{"900", "800"}));
  EXPECT_FALSE(ClearEnabled(form));

  app->RunCommandNow("cmCloseTop", "");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  // The main menu can be on top before the closed form has left the window, so up to 50 more
  // frames are given for it to disappear.
  for (int i = 0; i < 50 && window->FindDialogByName("TopScores") != nullptr; ++i) Frames(1);
  ASSERT_EQ(window->FindDialogByName("TopScores"), nullptr);
  EXPECT_EQ(client.HasListener(asListener), 0);
  Answer("getTop10", "Cy,1");  // under ASan, a freed form would be reported here

  form = Show(2);
  ASSERT_NE(form, nullptr);
  // The count runs over the whole test: one request from the click on rbstat2 and one from this
  // opening.
  EXPECT_EQ(Top10Requests(), 2) << "opened on the online table";
  Answer("getTop10", "Cy,700");
  EXPECT_EQ(Names(form), Lines{"Cy"});
}

// One box names the missing file and asks for a reinstall; nothing opens
// and the program is asked to end.
TEST_F(TopTenFormTest, AMissingDialogFileIsReportedAndOpensNothing) {
  // SetUp wrote this file and the game has already started, so the command itself must notice that
  // it is missing.
  std::filesystem::remove(folder.path() / kSkin / "top_scores.xml");
  // Boxes shown earlier would spoil the count of exactly one below.
  w32test::ResetMessageBoxes();
  EXPECT_EQ(app->RunCommandNow("cmShowTop10", ""), 0);
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  const std::string text = w32test::MessageBoxes()[0].text;
  EXPECT_NE(text.find("/800x600/Interface/Skin1/top_scores.xml\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Please reinstall the game."), std::string::npos) << text;
  MSG quit;
  // PM_REMOVE takes the quit message off the queue, so the two frames that follow do not meet it.
  EXPECT_NE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0);
  Frames(2);
  EXPECT_EQ(window->GetTopDialog()->GetName(), "MainMenu");
}

}  // namespace
