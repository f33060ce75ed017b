/*
 * Drives a GButton with mouse, key and update calls and compares its state, its look and the
 * events it sends. The fixture builds the button from an XML text over a three-frame bitmap, and a
 * RecordingSink hears it twice, as the sink given at creation and as a listener. So one click
 * leaves "click b" and then "OnClick b", and counting "click b" counts a click once. Tests build
 * the control first, since there is no look to inspect before that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/GButton.h"
#include "gui/looks/GStButtonAnimator.h"
#include "host/window/w32keys.h"
#include "host/test/w32test.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using control_test::RecordingSink;

class ButtonTest : public testing::Test {
 protected:
  // Clears alerts of earlier tests, as the missing-bitmap test counts them; first is the store
  // index of the first of three frames.
  void SetUp() override {
    w32test::ResetMessageBoxes();
    first = control_test::AddFrames(core->GetBitmapStore(), "BTN", 3, 40, 20);
  }
  // A button at (100, 50), 41 x 21 pixels of hit area, reset to released.
  GButton* Make(const std::string& attributes) {
    // Replaces the previous control, so pointers from an earlier Make are dead.
    control = control_test::MakeControl(document,
                                        "<Control Type='BUTTON' Name='b' " + attributes +
                                            "><Animator ID='BTN' Pos_x='100' Pos_y='50'/></Control>",
                                        &sink);
    auto* button = dynamic_cast<GButton*>(control.get());
    if (button == nullptr) return nullptr;
    button->AddListener(&sink);
    button->Reset();
    return button;
  }
  // Needs a control whose animator is a GStButtonAnimator; the cast is dereferenced without a
  // check.
  GStButtonAnimator& Look() const { return *dynamic_cast<GStButtonAnimator*>(control->GetAnimator()); }
  // The updates, counted from 1 after the press, in which the button clicked.
  std::vector<int> ClicksWhileHeld(GButton& button, int updates) {
    std::vector<int> at;
    EXPECT_EQ(button.OnLButtonDown(110, 60), 1);
    for (int i = 1; i <= updates; ++i) {
      // Comparing counts around Update leaves out a click sent by the press itself and records an
      // update once however many clicks it sends.
      const int before = sink.Count("click b");
      button.Update();
      if (sink.Count("click b") > before) at.push_back(i);
    }
    return at;
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
  GXmlDataset document;
  RecordingSink sink;
  // Declared after core, document and sink, so it is destroyed before them.
  std::unique_ptr<GBaseControl> control;
  int first = -1;
};

TEST_F(ButtonTest, AutoRepeatFromTheFileClicksOnItsRhythmAndNotOnRelease) {
  struct Case {
    const char* attributes;
    std::vector<int> clicks;
  };
  // Update 1 clicks in the three repeating cases. With 3 and 0 the second click comes at once and
  // then every fourth update (2, 6, 10); with -1 and 2 the clicks are three updates apart (1, 4,
  // 7, 10).
  const Case cases[] = {
      {"ClickWhenDown='3' AutoRepeatDelay='0'", {1, 2, 6, 10}},
      {"ClickWhenDown='-1' AutoRepeatDelay='0'", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"ClickWhenDown='-1' AutoRepeatDelay='2'", {1, 4, 7, 10}},
      {"ClickWhenDown='0'", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    sink.events.clear();
    GButton* button = Make(c.attributes);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ClicksWhileHeld(*button, 10), c.clicks);
    const int held = sink.Count("click b");
    EXPECT_EQ(button->OnLButtonUp(110, 60), 1);
    EXPECT_EQ(button->GetControlState(), 1);
    // Only a plain button clicks on release.
    EXPECT_EQ(sink.Count("click b") - held, button->IsAutoRepeat() != 0 ? 0 : 1);
  }
}

TEST_F(ButtonTest, PressReleaseAndDragOffGiveOneClickOrNone) {
  GButton* button = Make("");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Look().GetBounds(), GRect(100, 50, 140, 70));
  // Press and release inside: one click, through the sink then the listener.
  EXPECT_EQ(button->OnLButtonDown(101, 51), 1);
  EXPECT_EQ(button->GetControlState(), 2);
  // Of the three frames, first is the idle look, first + 1 the one under the pointer and first + 2
  // the pressed one.
  EXPECT_EQ(Look().GetSprite().frame.ToInt(), first + 2);
  EXPECT_EQ(button->OnLButtonUp(101, 51), 1);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"pressed", "click b", "OnClick b"}));
  // Press inside, move out, release: no click and released as soon as it left.
  sink.events.clear();
  button->OnMouseMove(110, 60);
  EXPECT_EQ(Look().GetSprite().frame.ToInt(), first + 1);
  button->OnLButtonDown(110, 60);
  button->OnMouseMove(300, 300);
  EXPECT_EQ(button->GetControlState(), 1);
  EXPECT_EQ(Look().GetState(), 7);
  EXPECT_EQ(Look().GetSprite().frame.ToInt(), first);
  EXPECT_EQ(button->OnLButtonUp(300, 300), 0);
  button->OnMouseMove(110, 60);
  EXPECT_EQ(button->OnLButtonUp(110, 60), 0);  // the press was lost on the way out
  EXPECT_EQ(sink.events, (std::vector<std::string>{"pressed"}));
}

TEST_F(ButtonTest, KeysPressAndReleaseOnlyWithSpaceAndEnter) {
  GButton* button = Make("");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->OnKeyDown(VK_LEFT), 0);
  EXPECT_EQ(button->OnKeyDown(VK_SPACE), 1);
  EXPECT_EQ(button->IsPressed(), 1);
  // A disabled button takes no press, but a release in state 2 still clicks.
  button->Disable();
  EXPECT_EQ(button->OnKeyDown(VK_RETURN), 0);
  EXPECT_EQ(button->OnKeyUp(VK_RETURN), 1);
  EXPECT_EQ(sink.Count("click b"), 1);
  // The first release used up the press, so a second one finds nothing to complete.
  EXPECT_EQ(button->OnKeyUp(VK_RETURN), 0);
}

TEST_F(ButtonTest, ListenersHearFocusAndClicksInTheOrderTheyHappen) {
  GButton* button = Make("");
  ASSERT_NE(button, nullptr);
  button->Focus();
  button->Focus();  // already focused: nothing to tell
  EXPECT_EQ(Look().GetState(), 5);
  EXPECT_EQ(button->OnKeyDown(VK_SPACE), 1);
  EXPECT_EQ(button->OnKeyUp(VK_SPACE), 1);
  button->Reset();  // the focus goes with the reset
  EXPECT_EQ(Look().GetState(), 6);
  // Reset and this call together give a single OnFocusLost. The key press sent no "pressed" event,
  // unlike a mouse press.
  button->SetFocused(0);
  // The sink hears the click before the listeners do.
  EXPECT_EQ(sink.events,
            (std::vector<std::string>{"OnFocusGained b", "click b", "OnClick b", "OnFocusLost b"}));
}

TEST_F(ButtonTest, DisabledLookCapsTheAlphaUntilEnabled) {
  GButton* button = Make("");
  ASSERT_NE(button, nullptr);
  button->SetLookState(8);
  // In state 8 alpha is held to 128: 200 becomes 128, while 100 is below the cap and stays. State
  // 9 lifts the cap.
  button->GetAnimator()->SetAlpha(200);
  EXPECT_EQ(Look().GetSprite().alpha, 128);
  button->GetAnimator()->SetAlpha(100);
  EXPECT_EQ(Look().GetSprite().alpha, 100);
  button->SetLookState(9);
  button->GetAnimator()->SetAlpha(200);
  EXPECT_EQ(Look().GetSprite().alpha, 200);
  // SetEnabled with the current value leaves the look alone.
  button->SetLookState(8);
  button->SetEnabled(1);
  EXPECT_EQ(Look().GetState(), 8);
}

TEST_F(ButtonTest, FrozenLookKeepsTheButtonReleasedButStillTellsOfThePress) {
  GButton* button = Make("");
  ASSERT_NE(button, nullptr);
  button->GetAnimator()->SetFrozen(1);
  // The press is taken and reported, yet the state stays 1 because the look is frozen.
  EXPECT_EQ(button->OnLButtonDown(110, 60), 1);
  EXPECT_EQ(button->GetControlState(), 1);
  EXPECT_EQ(sink.Count("pressed"), 1);
}

TEST_F(ButtonTest, MissingBitmapAlertsOnceAndItsSpriteNeverShows) {
  // Built without Make, which is tied to the BTN bitmap.
  control = control_test::MakeControl(
      document, "<Control Type='BUTTON' Name='b'><Animator ID='NO_SUCH' Pos_x='5'/></Control>", &sink);
  ASSERT_NE(control, nullptr);
  const auto& look = *dynamic_cast<GStButtonAnimator*>(control->GetAnimator());
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  EXPECT_EQ(w32test::MessageBoxes()[0].text, "Cannot find bitmap NO_SUCH");
  EXPECT_EQ(look.GetFrame(0), -1);
  EXPECT_EQ(look.GetFrame(1), -1);
  EXPECT_EQ(look.GetFrame(2), -1);
  // Changing the look must neither show a sprite without a frame nor raise a second alert.
  for (int state : {1, 5, 3, 4, 6, 9}) {
    SCOPED_TRACE(state);
    control->SetLookState(state);
    EXPECT_EQ(look.GetSprite().visible, 0);
  }
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
}

}  // namespace
