// The fading appear state and the level-complete dialog's state, on the
// whole game application.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/GFadeStates.h"
#include "app/screens/GGameForm.h"
#include "host/window/w32keys.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using app_test::SpriteLook;
using gui_test::ProbeControl;

// Letter keys have no VK_ name in the Windows headers; their code is that of the capital letter.
// It stands for a key without a meaning of its own in the dialog.
constexpr int kKeyA = 65;

class FadeTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Background and btnOff are both disabled, to show that the fade ends differently for them.
    // Escape, Enter and btnGo all lead to cmShowDialog, so any input let through during the fade
    // would leave a command in the queue.
    Dialog("fade.xml",
           "Name='Fade' StateAppear='GAppearStateAlpha' EscCommand='cmShowDialog(bg_wnd.xml)' "
           "OkCommand='cmShowDialog(bg_wnd.xml)'",
           Control("PROBE", "Background", "CanFocus='0' Disabled='1'",
                   "Pos_x='100' Pos_y='100' Width='400' Height='300'") +
               Control("PROBE", "btnGo", "OnClick='cmShowDialog(bg_wnd.xml)'",
                       "Pos_x='200' Pos_y='200' Width='50' Height='20'") +
               Control("PROBE", "btnOff", "Disabled='1'", "Pos_x='300' Pos_y='200' Width='50' Height='20'"));
    // Both key commands would close the game form. If Escape or Enter ran them, the last test
    // would find its form gone.
    Dialog(
        "level_complete.xml",
        "Name='LevelComplete' StateAppear='GAppearStateAlpha' StateNormal='GLevelCompleteNormalState' "
        "EscCommand='cmCloseDialog(MainForm)' OkCommand='cmCloseDialog(MainForm)'",
        Control("PROBE", "Background", "CanFocus='0'", "Pos_x='200' Pos_y='200' Width='100' Height='100'"));
  }
  // The profile is written before the start, so the application comes up with a player who can
  // begin a solo game.
  GGameApp* StartWithPlayer() {
    std::filesystem::create_directories(ProfileFolder());
    app_test::WriteXml(
        folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
        "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iSoloLevel='2'/></UserProfiles>");
    GGameApp* app = Start();
    Frames(2);
    return app;
  }
  // The dialog, opened and pushed; its appear state has been entered.
  GDialog* Push(GGameApp* app) {
    // Opened before the push, because pushing enters the appear state and that needs the loaded
    // controls. The tests use the returned pointer without deleting it.
    auto* dialog = new GDialog;
    EXPECT_EQ(dialog->Open(app, "fade.xml"), 1);
    window->PushDialog(dialog);
    return dialog;
  }
  // A control without a sprite look gives -1, outside the range of alpha values, so the comparison
  // fails instead of passing by chance.
  static int Alpha(GDialog* dialog, const char* name) {
    auto* look = dynamic_cast<SpriteLook*>(dialog->GetControlData()->FindControl(name)->GetAnimator());
    return look != nullptr ? look->alpha : -1;
  }
  static ProbeControl* Probe(GDialog* dialog, const char* name) {
    return dynamic_cast<ProbeControl*>(dialog->GetControlData()->FindControl(name));
  }
};

TEST_F(FadeTest, TheLooksFadeInTogetherAndAreOpaqueAfter26Updates) {
  GGameApp* app = StartWithPlayer();
  // Set before the push, since the choice between fading and showing at once is made when the
  // appear state is entered.
  app->SetFastCpu(1);
  GDialog* dialog = Push(app);
  ASSERT_NE(dialog->IsAppear(), 0);
  EXPECT_STREQ(dialog->GetCurrentState()->GetName().Text(), "GAppearStateAlpha");
  EXPECT_EQ(Alpha(dialog, "btnGo"), 0);
  for (int update = 1; update <= 26; ++update) {
    SCOPED_TRACE(update);
    ASSERT_NE(dialog->IsAppear(), 0) << "still fading";
    dialog->Update();
    // Each update adds 10: the 25th gives 250, and the 26th would give 260 but stops at 255 and
    // ends the fade.
    const int expected = update < 26 ? update * 10 : 255;
    EXPECT_EQ(Alpha(dialog, "btnGo"), expected);
    EXPECT_EQ(Alpha(dialog, "Background"), expected);
  }
  EXPECT_NE(dialog->IsNormal(), 0) << "moved on after the 26th update";
  EXPECT_EQ(Alpha(dialog, "btnOff"), 128) << "a disabled control stays half transparent";
  EXPECT_EQ(Alpha(dialog, "Background"), 255) << "the background keeps its alpha though disabled";
  EXPECT_EQ(Alpha(dialog, "btnGo"), 255);
}

TEST_F(FadeTest, InputIsIgnoredWhileFading) {
  GGameApp* app = StartWithPlayer();
  app->SetFastCpu(1);
  GDialog* dialog = Push(app);
  for (int update = 0; update < 10; ++update) dialog->Update();
  ASSERT_NE(dialog->IsAppear(), 0);
  // A click on the button and both dialog keys, while fading.
  window->OnLButtonDown(210, 205);
  window->OnLButtonUp(210, 205);
  dialog->OnKeyDown(VK_ESCAPE);
  dialog->OnKeyDown(VK_RETURN);
  dialog->OnChar('x');
  EXPECT_FALSE(Probe(dialog, "btnGo")->Called("Down"));
  // An empty queue shows that neither the click nor the two keys were put off until later.
  EXPECT_EQ(app->GetCommandInvoker()->GetQueueCount(), 0);
  // With the ten updates above this makes 26, the full length of the fade.
  for (int update = 0; update < 16; ++update) dialog->Update();
  ASSERT_NE(dialog->IsNormal(), 0);
  // The same input once the fade is over.
  window->OnUpdate(30);
  window->OnLButtonDown(210, 205);
  window->OnLButtonUp(210, 205);
  EXPECT_TRUE(Probe(dialog, "btnGo")->Called("Down"));
  EXPECT_EQ(gui_test::QueuedNames(*app), std::vector<std::string>{"cmShowDialog"});
}

TEST_F(FadeTest, ASlowProcessorShowsTheDialogAtOnce) {
  GGameApp* app = StartWithPlayer();
  // On a slow processor the fade is left out: the dialog is normal right after the push, with no
  // update needed.
  app->SetFastCpu(0);
  GDialog* dialog = Push(app);
  EXPECT_NE(dialog->IsNormal(), 0);
  EXPECT_TRUE(Probe(dialog, "btnGo")->Called("Appear")) << "the looks play their own appear";
  EXPECT_EQ(Alpha(dialog, "btnGo"), 255);
}

TEST_F(FadeTest, AnyKeyOnLevelCompleteClosesItAndPlaysOn) {
  GGameApp* app = StartWithPlayer();
  app->SetFastCpu(1);
  ASSERT_EQ(app->RunCommand("cmPlaySolo", ""), 1);
  Frames(2);
  GGameForm* form = app->GetGameForm();
  ASSERT_NE(form, nullptr);
  // The same form is used for all four keys, so each round also depends on the one before having
  // left it alive and playing.
  for (int key : {kKeyA, VK_SPACE, VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key);
    form->OnLevelComplete(2);
    ASSERT_TRUE(FramesUntilTop("LevelComplete"));
    // Stopped by hand, so that a running field after the key proves cmContinuePlay started it.
    form->GetField(0).SetState(fsStopped);
    window->OnKeyDown(key);
    // Exactly these two commands, in this order, also for Enter and Escape, which have commands in
    // the dialog's file. They are still queued here and run while waiting for the main form.
    EXPECT_EQ(gui_test::QueuedNames(*app), (std::vector<std::string>{"cmCloseTop", "cmContinuePlay"}));
    ASSERT_TRUE(FramesUntilTop("MainForm"));
    EXPECT_EQ(window->FindDialogByName("LevelComplete"), nullptr);
    EXPECT_NE(form->GetField(0).GetState(), fsStopped) << "the next level began";
    EXPECT_EQ(app->GetGameForm(), form) << "Esc and Enter do not run the dialog's commands";
  }
}

}  // namespace
