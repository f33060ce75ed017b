#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/GIntroDialog.h"
#include "app/online/GMultiplayerClient.h"
#include "host/window/w32keys.h"
#include "host/window/w32queue.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::Control;

// The intro over the whole game application: its pulsing labels are the
// real looks, the rest probes. Its movie look names no movie here, so the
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
    window->GetTopDialog()->OnKeyDown(VK_SPACE);
    EXPECT_TRUE(FramesUntilTop(nextScreen));
    app->RunCommand("cmShowDialog", "intro.xml");
    EXPECT_TRUE(FramesUntilTop("Intro"));
    GDialog* intro = window->FindDialogByName("Intro");
    return intro != nullptr ? dynamic_cast<GIntroDialog*>(intro->GetCurrentState()) : nullptr;
  }
  // Changes the movie look to play `movie` (a file under the game folder).
  void NameMovie(const char* movie) {
    const std::string pulse = "<Animator Class='G_SLBlymalo' ID='LOGO' Pos_x='400' Pos_y='300' Align='1'/>";
    Dialog("intro.xml", "Name='Intro' StateNormal='GIntroDialog'",
           Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'") +
               "<Control Type='STATIC LABEL' Name='progressbar'><Animator ID='LOGO'/></Control>"
               "<Control Type='STATIC LABEL' Name='ZavuRaziv'>" +
               pulse +
               "</Control><Control Type='STATIC LABEL' Name='Flash_movie'><Animator Class='G_SLBlymalo' "
               "ID='LOGO' Pos_x='0' Pos_y='0' iwsFlashFile='" +
               movie + "'/></Control>");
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
  std::vector<int> firstFrame{0};
  int frame = 0;
  for (; frame < 400 && intro->GetPhase() != GIntroDialog::kDone; ++frame) {
    Frames(1);
    if (intro->GetPhase() != phases.back()) {
      phases.push_back(intro->GetPhase());
      firstFrame.push_back(frame + 1);
    }
  }
  EXPECT_EQ(phases, (std::vector<int>{GIntroDialog::kMovie, GIntroDialog::kFade, GIntroDialog::kReveal,
                                      GIntroDialog::kClosing, GIntroDialog::kDone}));
  // One frame for the movie's end, 60 of fade, 30 steps of reveal and one
  // to see it complete, 60 of closing.
  EXPECT_EQ(firstFrame, (std::vector<int>{0, 1, 61, 92, 152}));
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  for (int i = 0; i < 100 && window->FindDialogByName("Intro") != nullptr; ++i) Frames(1);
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

// The intro's movie in the lobby's player, with the player's own timeline
// running on a virtual clock: 30 ms pass in each frame.
class IntroInPlayerTest : public IntroTest {
 protected:
  // The movie says "finish" as its second frame starts.
  static constexpr int kFinishMs = 500;

  void SetUp() override {
    IntroTest::SetUp();
    w32test::UseVirtualClock(1000);
    NameMovie("800x600/Intro.swf");
    folder.Write("800x600/Intro.swf",
                 "<Movie><Frame ms='500' alpha='0'><FSCommand command='PlayState' argument='play'/>"
                 "<FSCommand command='PlaySound' argument='3'/></Frame>"
                 "<Frame ms='100' alpha='0'><FSCommand command='PlayState' argument='finish'/></Frame></Movie>");
    // A lobby that answers the online count.
    folder.Write("800x600/ZembraMultiplayer.swf",
                 "<Movie><Function name='getCountPlayers' delayMs='100'>"
                 "<FSCommand command='getCountPlayers' argument='4'/></Function></Movie>");
  }
  void TearDown() override {
    IntroTest::TearDown();
    host::ResetQueues();
    w32test::UseRealClock();
  }
  // Frames with the messages of each dispatched first, as the main loop does.
  void LiveFrames(int n) {
    for (int i = 0; i < n; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      w32test::Advance(30);
      window->OnUpdate(30);
    }
  }
  // Live frames until the intro leaves its movie phase; how many it took.
  int FramesOfMovie(GIntroDialog* intro) {
    int frames = 0;
    for (; frames < 100 && intro->GetPhase() == GIntroDialog::kMovie; ++frames) LiveFrames(1);
    return frames;
  }
  static std::vector<std::string> Requests(HWND control, const char* kind) {
    std::vector<std::string> texts;
    for (const w32test::FlashRequest& r : w32test::FlashRequests())
      if (r.control == control && r.kind == kind && r.ok) texts.push_back(r.text);
    return texts;
  }

  class CountListener : public GMultiplayerListener {
   public:
    void OnCountPlayers(const GWideString& count) override { counts.push_back(count.Narrow()); }
    std::vector<std::string> counts;
  };
};

// The movie plays in the application's player, above the lobby's movie; its
// "finish" ends the movie phase, and the lobby still answers afterwards. An
// intro opened again waits for its own movie, not the finish of the last.
TEST_F(IntroInPlayerTest, TheMoviePlaysInTheLobbysPlayerAndItsFinishEndsTheMoviePhase) {
  WriteProfile("Ann");
  GIntroDialog* intro = OpenIntro("MainMenu");
  ASSERT_NE(intro, nullptr);
  GGameApp* app = window->GetGameApp();
  GMultiplayerClient& client = app->GetMultiplayerClient();
  const HWND control = client.GetFlashPlayer()->GetControlWindow();
  ASSERT_NE(control, nullptr);
  // The lobby's movie from memory, then the intro's by its path.
  EXPECT_EQ(Requests(control, "load"), (std::vector<std::string>{"", "800x600/Intro.swf"}));
  EXPECT_EQ(client.GetFlashPlayer()->visible, 1);
  const int frames = FramesOfMovie(intro);
  EXPECT_EQ(intro->GetPhase(), GIntroDialog::kFade);
  EXPECT_GE(frames * 30, kFinishMs - 100) << "the intro waited for the movie's finish";
  EXPECT_LE(frames * 30, kFinishMs + 100);
  EXPECT_EQ(app->GetAppFlashListener().GetSoundNumber(), -1) << "the look took the movie's sound";

  CountListener listener;
  client.AddListener(&listener);
  EXPECT_EQ(client.GetCountPlayers(), 1);
  LiveFrames(10);
  client.RemoveListener(&listener);
  EXPECT_EQ(listener.counts, (std::vector<std::string>{"4"})) << "the lobby's movie still answers";

  ASSERT_TRUE(FramesUntilTop("MainMenu", 400));
  app->RunCommand("cmShowDialog", "intro.xml");
  ASSERT_TRUE(FramesUntilTop("Intro"));
  GDialog* again = window->FindDialogByName("Intro");
  intro = again != nullptr ? dynamic_cast<GIntroDialog*>(again->GetCurrentState()) : nullptr;
  ASSERT_NE(intro, nullptr);
  Frames(3);  // no tick of the player yet: the movie has not begun
  EXPECT_EQ(intro->GetPhase(), GIntroDialog::kMovie);
  EXPECT_EQ(Requests(control, "load").size(), 3u);
  EXPECT_GE(FramesOfMovie(intro) * 30, kFinishMs - 100);
  EXPECT_EQ(intro->GetPhase(), GIntroDialog::kFade);
}

}  // namespace
