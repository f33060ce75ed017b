#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GIntroDialog.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::Control;

constexpr int kKeySpace = 32;

// The intro over the whole game application: its pulsing labels are the
// real looks, the rest probes. No Flash player exists in the tests, so the
// movie counts as ended.
class IntroTest : public app_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const std::string pulse = "<Animator Class='G_SLBlymalo' ID='LOGO' Pos_x='400' Pos_y='300' Align='1'/>";
    Dialog("intro.xml", "Name='Intro' StateNormal='GIntroDialog'",
           Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'") +
               Control("PROBE", "bgShooter", "CanFocus='0'") +
               Control("PROBE", "bgProgressBar", "CanFocus='0'") +
               "<Control Type='STATIC LABEL' Name='progressbar'><Animator ID='LOGO'/></Control>"
               "<Control Type='STATIC LABEL' Name='ZavuRaziv'>" +
               pulse + "</Control><Control Type='STATIC LABEL' Name='Flash_movie'>" + pulse + "</Control>");
  }
  void WriteProfile(const char* name) {
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
                       std::string("<UserProfiles Default='") + name + "'><Profile iProfileName='" + name +
                           "' iSoloLevel='0'/></UserProfiles>");
  }
  // Starts the game, leads the preloader on and opens the intro over the
  // next screen.
  GIntroDialog* OpenIntro(const char* nextScreen) {
    GGameApp* app = Start();
    Frames(2);
    window->GetTopDialog()->OnKeyDown(kKeySpace);
    EXPECT_TRUE(FramesUntilTop(nextScreen));
    app->RunCommand("cmShowDialog", "intro.xml");
    EXPECT_TRUE(FramesUntilTop("Intro"));
    GDialog* intro = window->FindDialogByName("Intro");
    return intro != nullptr ? dynamic_cast<GIntroDialog*>(intro->GetCurrentState()) : nullptr;
  }
  void ClickAndExpect(const char* next, const std::vector<std::string>& queued) {
    GIntroDialog* intro = OpenIntro(next);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetPhase(), GIntroDialog::kMovie);
    window->GetTopDialog()->OnLButtonDown(400, 300);
    EXPECT_EQ(intro->GetPhase(), GIntroDialog::kClosing);
    EXPECT_TRUE(intro->GetMask().IsComplete());
    Frames(1);
    EXPECT_EQ(intro->GetPhase(), GIntroDialog::kDone);
    EXPECT_EQ(gui_test::QueuedNames(*window->GetGameApp()), queued);
    EXPECT_TRUE(FramesUntilTop(next));
    for (int i = 0; i < 100 && window->FindDialogByName("Intro") != nullptr; ++i) Frames(1);
    EXPECT_EQ(window->FindDialogByName("Intro"), nullptr) << "the intro closed itself";
  }
};

// Once the movie has ended the intro fades, reveals its bar, pulses and
// closes by itself, opening the main menu.
TEST_F(IntroTest, TheMoviesEndAloneCompletesTheIntro) {
  WriteProfile("Ann");
  GIntroDialog* intro = OpenIntro("MainMenu");
  ASSERT_NE(intro, nullptr);
  std::vector<int> phases{intro->GetPhase()};
  for (int frame = 0; frame < 400 && window->FindDialogByName("Intro") != nullptr; ++frame) {
    const int phase = intro->GetPhase();
    if (phase != phases.back()) phases.push_back(phase);
    Frames(1);
  }
  EXPECT_EQ(phases, (std::vector<int>{GIntroDialog::kMovie, GIntroDialog::kFade, GIntroDialog::kReveal,
                                      GIntroDialog::kClosing, GIntroDialog::kDone}));
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  EXPECT_EQ(window->FindDialogByName("Intro"), nullptr) << "the intro closed itself";
}

// A click ends the intro at the next frame, leading to the main menu with a
// profile and to the first player's screens without one.
TEST_F(IntroTest, AClickQueuesTheMainMenu) {
  WriteProfile("Ann");
  ClickAndExpect("MainMenu", {"cmCloseDialog", "cmShowMainMenu"});
}

TEST_F(IntroTest, AClickWithoutAProfileQueuesTheFirstPlayersScreens) {
  ClickAndExpect("FirstPlayer", {"cmCloseDialog", "cmShowDialog", "cmShowDialog"});
}

}  // namespace
