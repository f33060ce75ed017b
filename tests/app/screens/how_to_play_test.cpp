// The how-to-play screen on the whole game application: the demo recorded
// by the data tool replays on the screen's field exactly as it was played,
// the score reports turn the pages at fixed counts, and the screen copes
// without its recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/GGameForm.h"
#include "app/screens/GHtpForm.h"
#include "host/test/w32test_clock.h"
#include "host/test/w32test_window.h"
#include "host/window/w32queue.h"
#include "tests/app/GameFixture.h"
#include "tools/lib/DemoRecorder.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using app_test::SpriteLook;
using app_test::TextControl;

constexpr const char* kField3 = "800x600/Game/field3.xml";
constexpr const char* kDemoFile = "800x600/Interface/common_skin/htp.dat";

// The demo field's constants as the game ships them.
constexpr const char* kField3Xml =
    "<Game><Constants><Constant CellRadius='10' BallRadius='9' VelMin='8' VelMax='15' FieldX='60' "
    "FieldY='150' FieldWidth='10' FieldHeight='14' GunY='290' Scale='2'/></Constants></Game>";

// A sprite look that keeps its node, so the screen can read the orbit's keys.
GCAnimator* CreateNodeLook(GDataset* node, GBaseApp* core, GBaseControl* control) {
  GCAnimator* look = app_test::CreateSpriteLook(node, core, control);
  look->SetCreationNode(node);
  return look;
}

// Builds a small how-to-play dialog, its dictionary and the demo field's constants, then runs the
// application on a virtual clock that Tick moves in step with the window. No recording is written
// here, so a case that wants the demonstration has to write kDemoFile itself; the others feed
// score reports in by hand.
class HowToPlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    w32test::UseVirtualClock();
    GControlFactory::Instance().RegisterAnimator("NodeLook", CreateNodeLook);
    app_test::WriteXml(folder, kField3, kField3Xml);
    app_test::WriteXml(
        folder, std::string(kSkin) + "Dict.xml",
        "<Dictionary><Row Key='lblHello' Value='Hello, '/><Row Key='HTPText1' Value='Aim and click'/>"
        "<Row Key='HTPText2' Value='Drops'/><Row Key='HTPText3' Value='Gauge'/>"
        "<Row Key='HTPText4' Value='Score %d points'/><Row Key='txtPage' Value='Page '/></Dictionary>");
    // The gauge's box runs from 100,500 to 180,520. It uses NodeLook because the screen works the
    // orbit out from keys on the animator's node.
    const std::string gauge =
        "<Control Type='TEXT' Name='pbIndicator' CanFocus='0'><Animator Class='NodeLook' Pos_x='100' "
        "Pos_y='500' Width='80' Height='20' EllipseOffsetX='40' EllipseOffsetY='10'/></Control>";
    Dialog("how_to_play.xml", "Name='HowToPlay'",
           "<Listeners><Listener Class='GHTPWndControlListener'/></Listeners>" +
               Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'") +
               Control("TEXT", "lblHTPText", "CanFocus='0'") + Control("TEXT", "txtPage", "CanFocus='0'") +
               gauge + Control("PROBE", "lblScrSaver", "CanFocus='0'") +
               Control("PROBE", "lblCursor", "CanFocus='0'") +
               Control("PROBE", "lblCursor2", "CanFocus='0'") + Control("PROBE", "lblMouse", "CanFocus='0'") +
               Control("PROBE", "lblMouse_LB_Press", "CanFocus='0'") +
               Control("PROBE", "btnClose", "", "Pos_x='700' Pos_y='20' Width='40' Height='40'"));
    // The fade is shared by all screens in the process, so a case that reached page 4 would
    // otherwise hand its value on to the next one.
    GHtpForm::SetSharedFade(0);
  }
  void TearDown() override {
    w32test::UseRealClock();
    GameTest::TearDown();
  }

  // A player who has played before (so no screen opens by itself), at the
  // main menu.
  GGameApp* StartAtMenu() {
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(
        folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
        "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='2'/></UserProfiles>");
    GGameApp* app = Start();
    for (int i = 0; i < 200 && !(window->GetTopDialog()->GetName() == "MainMenu"); ++i) Tick(1);
    Tick(1);
    return app;
  }
  GHtpForm* OpenScreen(GGameApp* app) {
    // Expects the main menu to be open, since the commands close it first. They run during the
    // ticks that follow, and the result is null when another kind of dialog ended up on top.
    app->RunCommandString("cmCloseDialog(MainMenu);cmPlayHTP");
    Tick(2);
    return dynamic_cast<GHtpForm*>(window->GetTopDialog());
  }
  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) {
      w32test::Advance(demo::kFrameMs);
      window->OnUpdate(demo::kFrameMs);
    }
  }
  std::string Text(GHtpForm* form, const char* name) {
    auto* control = dynamic_cast<TextControl*>(form->GetControlData()->FindControl(name));
    return control != nullptr ? std::string(control->text.Narrow()) : "<none>";
  }
  int Alpha(GHtpForm* form, const char* name) {
    // Returns -1 for a missing control or a look without an alpha, which cannot be confused with
    // the 0 of a hidden one.
    GBaseControl* control = form->GetControlData()->FindControl(name);
    auto* look = control != nullptr ? dynamic_cast<SpriteLook*>(control->GetAnimator()) : nullptr;
    return look != nullptr ? look->alpha : -1;
  }
  // Reports the score `reports` times as the field would.
  static void Report(GHtpForm* form, int reports, int score = 10) {
    // Calls the screen directly, without the field. The default score is not zero because a zero
    // score does not turn the page.
    for (int i = 0; i < reports; ++i) form->OnScoreChanged(score);
  }
};

TEST_F(HowToPlayTest, ScoreReportsTurnThePagesAtFixedCounts) {
  GGameApp* app = StartAtMenu();
  GHtpForm* form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetLog().Count(), 0) << "this case has no recording";
  EXPECT_EQ(form->GetReportCount(), 1) << "the field reported its set-up";
  EXPECT_EQ(form->GetPage(), 1);
  EXPECT_EQ(Text(form, "lblHTPText"), "Aim and click");
  EXPECT_EQ(Text(form, "txtPage"), "Page 1");

  // Counting goes on from the set-up report: 1 + 3 = 4 keeps page 1, the 5th turns to page 2, the
  // 6th changes nothing and the 7th turns to page 3. Three more make 10, and the countdown has to
  // run out before the 11th.
  Report(form, 3);
  EXPECT_EQ(form->GetPage(), 1) << "4 reports";
  Report(form, 1);
  EXPECT_EQ(form->GetPage(), 2) << "the 5th report";
  EXPECT_EQ(Text(form, "lblHTPText"), "Drops");
  Report(form, 1);
  EXPECT_EQ(form->GetPage(), 2);
  Report(form, 1);
  EXPECT_EQ(form->GetPage(), 3) << "the 7th report";
  EXPECT_EQ(Text(form, "txtPage"), "Page 3");
  Report(form, 3);
  Tick(GHtpForm::kPageFrames);
  ASSERT_EQ(form->GetPageCountdown(), 0);
  Report(form, 1);
  EXPECT_EQ(form->GetPage(), 4) << "the 11th report after the countdown";
  // The %d in HTPText4 is filled with 5000. Reaching page 4 also sets the count back to 0, stops
  // the field and hides the gauge.
  EXPECT_EQ(Text(form, "lblHTPText"), "Score 5000 points");
  EXPECT_EQ(form->GetReportCount(), 0);
  EXPECT_EQ(form->GetField().GetState(), fsStopped);
  EXPECT_NE(form->GetControlData()->FindControl("pbIndicator")->IsHidden(), 0);
}

// A turn hangs on one exact report number and on the page before it. After a zero at the 5th
// report, the 7th and 11th still find page 1 and change nothing.
TEST_F(HowToPlayTest, AReportThatMissesItsConditionGetsNoSecondChance) {
  struct Case {
    const char* name;
    int zeroReport;  // the report that comes with score 0 (0: none)
    bool waitOnPage3;
    int finalPage;
  };
  const Case kCases[] = {
      {"a zero score at the 5th report", 5, true, 1},
      {"a zero score at the 7th report", 7, true, 2},
      {"the 11th report before the countdown", 0, false, 3},
      {"every condition met", 0, true, 4},
  };
  GGameApp* app = StartAtMenu();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GHtpForm* form = OpenScreen(app);
    ASSERT_NE(form, nullptr);
    // Starts at 2 because opening the screen gave report 1, and runs to 14, past the 11th, so that
    // a late turn would show. The wait falls before the 8th, when the 7th has had its chance to
    // turn to page 3.
    for (int report = 2; report <= 14; ++report) {
      if (report == 8 && c.waitOnPage3) Tick(GHtpForm::kPageFrames);
      form->OnScoreChanged(report == c.zeroReport ? 0 : 10);
    }
    EXPECT_EQ(form->GetPage(), c.finalPage);
    app->RunCommandString("cmCloseTop;cmShowMainMenu(main_menu.xml)");
    ASSERT_TRUE(FramesUntilTop("MainMenu"));
  }
}

// The screensaver picture's fade belongs to the run, not to one screen.
TEST_F(HowToPlayTest, ReopeningOnPageFourGoesOnWithTheFadeWhereItStopped) {
  GGameApp* app = StartAtMenu();
  GHtpForm* form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  // The set-up report plus 6 makes 7 and page 3; after the countdown, 4 more make 11 and page 4.
  const auto toPageFour = [this](GHtpForm* f) {
    Report(f, 6);
    Tick(GHtpForm::kPageFrames);
    Report(f, 4);
    ASSERT_EQ(f->GetPage(), 4);
  };
  toPageFour(form);
  Tick(20);
  // The fade adds 5 a frame: 20 frames give 100, and the first frame on page 4 after reopening
  // gives 105 rather than 5.
  EXPECT_EQ(Alpha(form, "lblScrSaver"), 100);
  app->RunCommandString("cmCloseTop;cmShowMainMenu(main_menu.xml)");
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Alpha(form, "lblScrSaver"), 0) << "hidden until page 4";
  toPageFour(form);
  Tick(1);
  EXPECT_EQ(Alpha(form, "lblScrSaver"), 105);
}

TEST_F(HowToPlayTest, WithoutTheRecordingThePageStaysAndNothingBreaks) {
  GGameApp* app = StartAtMenu();
  w32test::ResetMessageBoxes();
  GHtpForm* form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  Tick(2000);
  EXPECT_EQ(window->GetTopDialog(), form);
  EXPECT_EQ(form->GetPage(), 1);
  EXPECT_EQ(form->GetField().GetState(), fsReady) << "ready, with nothing to replay";
  EXPECT_EQ(form->GetReportCount(), 1);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

// A missing dialog is a damaged installation: one box names the file and
// asks for a reinstall (the screen's own failure box stays away), the menu
// stays until the program ends.
TEST_F(HowToPlayTest, WithoutItsDialogTheGameNamesTheFileAndEnds) {
  GGameApp* app = StartAtMenu();
  // The file goes once the menu is up, so start-up is undisturbed and the failure comes from
  // opening the screen.
  std::filesystem::remove(folder.path() / kSkin / "how_to_play.xml");
  w32test::ResetMessageBoxes();
  EXPECT_EQ(app->RunCommandNow("cmPlayHTP", ""), 0);
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  const std::string text = w32test::MessageBoxes()[0].text;
  EXPECT_NE(text.find("/800x600/Interface/Skin1/how_to_play.xml\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Please reinstall the game."), std::string::npos) << text;
  MSG quit;
  // Finding WM_QUIT in the queue proves the program was told to end; PM_REMOVE keeps it from
  // reaching whatever reads the queue next.
  EXPECT_NE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), 0);
  EXPECT_STREQ(window->GetTopDialog()->GetName().Narrow(), "MainMenu");
}

// The game recorded by the data tool, replayed by the screen: after every
// shot the field is the one the recording game had, in the first round and
// again after page 4 restarts the demonstration.
TEST_F(HowToPlayTest, TheRecordingReplaysToTheRecordedField) {
  const demo::Recording recording = demo::Record(kField3);
  ASSERT_TRUE(demo::Check(kField3, recording.text).empty());
  folder.Write(kDemoFile, recording.text);
  ASSERT_GE(recording.reports.size(), 11u);

  GGameApp* app = StartAtMenu();
  GHtpForm* form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  // A shot takes ten bytes of the recording's text, so 120 bytes would mean 12 shots.
  ASSERT_EQ(form->GetLog().Count(), static_cast<int>(recording.text.size() / 10));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Opening the screen already delivered report 1, so round 1 starts comparing at the 2nd. Page
    // 4 sets the count to 0, so round 2 sees its set-up report too and takes base there, which
    // removes the score carried over from the first round.
    int seen = round == 1 ? 1 : 0;
    int32_t base = 0;
    for (int frame = 0; frame < 20000 && form->GetPage() != 4; ++frame) {
      Tick(1);
      if (form->GetReportCount() == seen || form->GetPage() == 4) continue;
      seen = form->GetReportCount();
      if (seen == 1) base = form->GetField().GetScore();
      // Reports count from 1 and the vector from 0, hence the index one lower.
      const demo::Reports::Report& expected = recording.reports[seen - 1];
      std::string state = form->GetField().SaveState().Narrow(), wanted = expected.state.Narrow();
      // At set-up the gun has not been dealt yet: it may still hold the last
      // round's pair.
      if (seen == 1) state.replace(2, 2, wanted.substr(2, 2));
      EXPECT_EQ(state, wanted) << "report " << seen;
      EXPECT_EQ(form->GetField().GetScore() - base, expected.score - recording.reports[0].score)
          << "report " << seen;
    }
    ASSERT_EQ(form->GetPage(), 4);
    EXPECT_EQ(seen, 10) << "the 11th report turned to page 4";
    for (int frame = 0; frame < 1000 && form->GetPage() == 4; ++frame) Tick(1);
    ASSERT_EQ(form->GetPage(), 1) << "the demonstration starts again";
  }
}

TEST_F(HowToPlayTest, ReplayedShotsMoveThePointerAndFlashTheMouse) {
  const demo::Recording recording = demo::Record(kField3);
  folder.Write(kDemoFile, recording.text);
  GGameApp* app = StartAtMenu();
  GHtpForm* form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  for (int frame = 0; frame < 1000 && form->GetField().GetState() != fsReady; ++frame) Tick(1);
  ASSERT_EQ(form->GetField().GetState(), fsReady);
  const GShotRecord* first = form->GetLog().At(0);
  // The pointer shows the first recorded aim, mapped to the screen.
  const GCAnimator* pointer = form->GetControlData()->FindControl("lblCursor2")->GetAnimator();
  // 60 and 150 are FieldX and FieldY from kField3Xml, and recorded positions are halved: a
  // recorded x of 100 puts the pointer at 60 + 50 + 13 = 123.
  EXPECT_EQ(pointer->GetPos().x, 60 + first->x / 2 + 13);
  EXPECT_EQ(pointer->GetPos().y, 150 + first->y / 2 + 13);
  EXPECT_EQ(Alpha(form, "lblMouse_LB_Press"), 255);
  EXPECT_EQ(Alpha(form, "lblMouse"), 0);
  Tick(GHtpForm::kPressFrames + 1);
  EXPECT_EQ(Alpha(form, "lblMouse_LB_Press"), 0);
  EXPECT_EQ(Alpha(form, "lblMouse"), 255);
  EXPECT_EQ(Alpha(form, "lblScrSaver"), 0);
  EXPECT_EQ(Alpha(form, "lblCursor"), 0) << "the orbit shows from page 3 only";
}

TEST_F(HowToPlayTest, TheOrbitCirclesTheGaugeOnPageThree) {
  GGameApp* app = StartAtMenu();
  GHtpForm* form = OpenScreen(app);
  ASSERT_NE(form, nullptr);
  const GHtpOrbitCursor* orbit = form->GetOrbitCursor();
  ASSERT_NE(orbit, nullptr);
  // The centre is the middle of the gauge's box, while the radii reach past it: the orbit spans 60
  // to 220 across and 490 to 530 down.
  EXPECT_EQ(orbit->CentreX(), 140);
  EXPECT_EQ(orbit->CentreY(), 510);
  EXPECT_EQ(orbit->RadiusX(), 80);
  EXPECT_EQ(orbit->RadiusY(), 20);
  Tick(30);
  EXPECT_EQ(Alpha(form, "lblCursor"), 0) << "hidden on pages 1 and 2";
  Report(form, 6);
  ASSERT_EQ(form->GetPage(), 3);
  Tick(50);
  EXPECT_EQ(Alpha(form, "lblCursor"), 250);
  Tick(1);
  EXPECT_EQ(Alpha(form, "lblCursor"), 255) << "faded in over 51 frames";
  const GPoint16 at = form->GetControlData()->FindControl("lblCursor")->GetAnimator()->GetPos();
  // On the ellipse dx²/80² + dy²/20² is 1. The tolerance takes up small rounding: a point half a
  // pixel short at the top gives 19.5²/400, about 0.95.
  const double dx = at.x - 140, dy = at.y - 510;
  EXPECT_NEAR(dx * dx / 6400.0 + dy * dy / 400.0, 1.0, 0.1) << "on the ellipse";
  // Opacity climbs by 5 a frame and reached 255 at frame 51 of page 3. It still holds at frame
  // 120, drops to 250 at 121, and 50 more steps of 5 bring it to 0 at 171.
  Tick(69);
  EXPECT_EQ(Alpha(form, "lblCursor"), 255) << "one turn at full opacity";
  Tick(1);
  EXPECT_EQ(Alpha(form, "lblCursor"), 250);
  Tick(50);
  EXPECT_EQ(Alpha(form, "lblCursor"), 0);
}

TEST_F(HowToPlayTest, CloseOrEscGoesBackToTheMenuOrToTheGame) {
  GGameApp* app = StartAtMenu();
  // The runs from the menu come first because OpenScreen closes the main menu, which the runs over
  // a game do not bring back. In the last run the game form of the run before is still open when
  // cmPlaySolo comes.
  for (const auto& [inGame, byKey] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
    SCOPED_TRACE(testing::Message() << (inGame ? "over a game" : "from the menu")
                                    << (byKey ? ", Esc" : ", Close"));
    if (inGame) {
      app->RunCommandString("cmCloseDialog(MainMenu);cmPlaySolo");
      Tick(2);
      ASSERT_NE(app->GetGameForm(), nullptr);
      app->RunCommand("cmPlayHTP", "");
      Tick(2);
    } else {
      OpenScreen(app);
    }
    auto* form = dynamic_cast<GHtpForm*>(window->GetTopDialog());
    ASSERT_NE(form, nullptr);
    if (byKey) {
      constexpr int kEscapeUsage = 41;
      w32test::InjectKey(window->GetHwnd(), kEscapeUsage, true);
      w32test::InjectKey(window->GetHwnd(), kEscapeUsage, false);
      Pump();
    } else {
      // The point lies inside btnClose, which covers 700 to 740 across and 20 to 60 down.
      window->OnLButtonDown(710, 30);
      window->OnLButtonUp(710, 30);
    }
    // The field is checked before more frames run, because the form is closing and its pointer
    // must not be used after that.
    EXPECT_EQ(form->GetField().GetState(), fsStopped);
    ASSERT_TRUE(FramesUntilTop(inGame ? "MainForm" : "MainMenu"));
    Frames(1);
    EXPECT_EQ(window->FindDialogByName("HowToPlay"), nullptr);
    EXPECT_EQ(window->FindDialogByName("MainMenu") != nullptr, !inGame);
  }
}

// The result holds at most 199 characters: 300 x's are cut to 199, and 196 y's plus 5000 make 200,
// so the last 0 is lost. Other sequences such as %s, %n or a lone % pass through as plain text,
// and a second %d stays as it is.
TEST(PageText, OnlyTheFirstIntegerIsFilledInAndTheLengthIsBounded) {
  const std::string longText(300, 'x');
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case kCases[] = {
      {"Score %d points", "Score 5000 points"},
      {"No number here", "No number here"},
      {"%d", "5000"},
      {"%s and %d and %d", "%s and 5000 and %d"},
      {"100% sure: %d", "100% sure: 5000"},
      {"%n%x%", "%n%x%"},
      {longText, longText.substr(0, 199)},
      {std::string(196, 'y') + "%d", std::string(196, 'y') + "500"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(FormatPageText(GWideString(c.text.c_str()), 5000).Narrow()), c.shown);
  }
}

}  // namespace
