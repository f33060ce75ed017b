/*
 * Drives the solo game form inside a running application, from opening on a saved profile through
 * shots and level ends to the best-score tables. The cases write a profile file, start the
 * application, step it with Frames, then compare the controls, the profile store and the tables.
 * RunCommand leaves its work for a following frame while RunCommandNow acts at once, so the frame
 * counts between steps matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/GGameForm.h"
#include "game/config/GGameConfig.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::GameTest;
using app_test::TextControl;

class GameFormTest : public GameTest {
 protected:
  // A profile that has played before, and the solo game form opened on it.
  GGameForm* OpenSolo() {
    // The profile file has to be in place before Start(), and one frame after the command lets the
    // queued cmPlaySolo open the form. Callers check the result for null before they use it.
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='2' "
                       "iSoloTotalScore='1234'/></UserProfiles>");
    app = Start();
    Frames(2);
    EXPECT_EQ(app->RunCommand("cmPlaySolo", ""), 1);
    Frames(1);
    return app->GetGameForm();
  }
  std::string Text(const char* name) {
    auto* control = dynamic_cast<TextControl*>(Find("MainForm", name));
    return control != nullptr ? std::string(control->text.Narrow()) : "<none>";
  }
  GGameApp* app = nullptr;
};

TEST_F(GameFormTest, PlaySoloShowsTheProfileAndStartsTheField) {
  GGameForm* form = OpenSolo();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(window->GetTopDialog(), form);
  EXPECT_EQ(form->GetMode(), GGameForm::kPlayingSolo);
  EXPECT_EQ(Text("lblUserName"), "Ann");
  // A new game, whatever the profile saved (level 3, 1234 points): the
  // field's first level and no points yet.
  EXPECT_EQ(Text("txtLevel"), "1");
  EXPECT_EQ(Text("txtScores"), "0");
  EXPECT_EQ(app->RunCommandNow("cmPlaySolo", ""), 1);
  EXPECT_EQ(app->GetGameForm(), form) << "one game form at a time";
}

TEST_F(GameFormTest, TheOpeningShowsTheSavedLevelAndScore) {
  std::filesystem::create_directories(ProfileFolder());
  app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                     "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='2' "
                     "iSoloTotalScore='1234'/></UserProfiles>");
  app = Start();
  Frames(2);
  // The form is registered, opened, then pushed. Text searches the window's dialogs and finds
  // nothing until PushDialog, so the last checks go through the form's own control data.
  auto* form = new GGameForm;
  app->SetGameForm(form);
  ASSERT_EQ(form->Open(app, GGameForm::kSolo), 1);
  EXPECT_EQ(Text("txtLevel"), "<none>") << "not pushed yet";
  window->PushDialog(form);
  // Saved levels count from 0 and shown ones from 1, so iSoloLevel='2' appears as 3.
  EXPECT_EQ(dynamic_cast<TextControl*>(form->GetControlData()->FindControl("txtLevel"))->text, "3");
  EXPECT_EQ(dynamic_cast<TextControl*>(form->GetControlData()->FindControl("txtScores"))->text, "1234");
}

TEST_F(GameFormTest, OnlyClicksOverTheFieldColumnsShoot) {
  GGameForm* form = OpenSolo();
  ASSERT_NE(form, nullptr);
  const GGameConfig& config = app->GetConfig(0);
  const int left = config.GetFieldX().ToInt();
  const int width = config.GetFieldPixelWidth().ToInt();
  struct Case {
    int x;
    bool over;
  };
  // Both edges belong to the field: with left 60 and width 200, columns 60 to 260 would shoot, 59
  // and 261 would not.
  const Case kCases[] = {{left - 1, false}, {left, true}, {left + width, true}, {left + width + 1, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(form->OverField(c.x), c.over);
  }
  // The wait is capped, so a field that never gets ready fails the assertion instead of hanging.
  // The click outside comes first, because a shot that counts takes the field out of fsReady.
  for (int i = 0; i < 400 && form->GetField(0).state != fsReady; ++i) Frames(1);
  ASSERT_EQ(form->GetField(0).state, fsReady);
  form->OnLButtonDown(left - 1, 300);
  EXPECT_EQ(form->GetField(0).state, fsReady) << "no shot left of the field";
  form->OnLButtonDown(left + width, 5);
  EXPECT_NE(form->GetField(0).state, fsReady) << "a shot at the right edge, whatever the height";
}

TEST_F(GameFormTest, LevelEndsReachTheProfileAndTheTables) {
  GGameForm* form = OpenSolo();
  ASSERT_NE(form, nullptr);
  Frames(5);
  GField& field = form->GetField(0);
  // The field counts a finished level up before it reports it.
  field.SetLevel(3);
  field.SetScore(2000);
  field.SetLevelPoints(300);
  // The queue is read before the next frame, since Frames carries the queued commands out.
  form->OnLevelComplete(2);
  const std::vector<std::string> queued = gui_test::QueuedNames(*app);
  ASSERT_GE(queued.size(), 2u);
  EXPECT_EQ(queued[0], "cmSaveLevel");
  EXPECT_EQ(queued[1], "cmShowDialog");
  Frames(2);
  EXPECT_EQ(app->GetProfileStore().solo.level, 3);
  EXPECT_EQ(app->GetProfileStore().solo.totalScore, 2000);
  ASSERT_TRUE(FramesUntilTop("LevelComplete"));

  // 2000 points less the level's 300 leave 1700, the score the tables must hold once the form has
  // closed.
  form->OnLevelFailed();
  EXPECT_EQ(field.GetScore(), 1700) << "the failed level's points are taken off";
  EXPECT_EQ(field.state, fsStopped);

  app->RunCommandString("cmCloseTop;cmCloseDialog(MainForm)");
  Frames(4);
  EXPECT_EQ(window->FindDialogByName("MainForm"), nullptr);
  EXPECT_EQ(app->GetGameForm(), nullptr);
  EXPECT_EQ(app->GetTopScores().GetEntry(1, 0)->GetScore(), 1700u);
  EXPECT_EQ(app->GetTopScores().GetEntry(1, 0)->GetName(), "Ann");
  // A separate table reads the file back, which shows that the score reached the disk and not just
  // the application's own table.
  GTopScores saved;
  ASSERT_EQ(saved.Load(0, ProfileFolder().c_str()), 1);
  EXPECT_EQ(saved.GetEntry(0, 0)->GetScore(), 1700u);
  EXPECT_EQ(app->GetProfileStore().iEgoList10, "1700;0;0;0;0;0;0;0;0;0");
}

// A saved solo game continued from the menu opens the solo layout, not the
// duel's with an idle opponent.
TEST_F(GameFormTest, ContinuingASoloGameOpensTheSoloForm) {
  std::filesystem::create_directories(ProfileFolder());
  app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                     "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='2'/></UserProfiles>");
  app = Start();
  Frames(2);
  app->RunCommand("cmLoadLevel", "Solo");
  Frames(2);
  ASSERT_NE(app->GetGameForm(), nullptr);
  EXPECT_EQ(app->GetGameForm()->GetMode(), GGameForm::kPlayingSolo);
}

// The best-score table keeps one row per player even when the name is
// longer than the ten units a row holds.
TEST_F(GameFormTest, ALongNameKeepsOneBestScoreRow) {
  std::filesystem::create_directories(ProfileFolder());
  app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                     "<UserProfiles Default='Annabel Lee Smith'><Profile iProfileName='Annabel Lee Smith'/>"
                     "</UserProfiles>");
  app = Start();
  Frames(2);
  // The best score comes in the middle, so 700 has to replace 500 and then withstand 600, all in a
  // single row.
  for (int score : {500, 700, 600}) app->SubmitScoreAndSave(score);
  int rows = 0;
  for (int i = 0; i < GTopScores::kEntriesPerMode; ++i) rows += app->GetTopScores().GetEntry(1, i)->GetScore() != 0;
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(app->GetTopScores().GetEntry(1, 0)->GetScore(), 700u);
}

}  // namespace
