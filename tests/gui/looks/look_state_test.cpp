/*
 * Checks three things about controls and their looks: which states a look accepts, how the common
 * operations reach a control's setters and its look, and in what order a closing dialog frees its
 * parts. Small subclasses record what reaches them, and the tests compare the records with the
 * expected ones. The last test builds a dialog from a file and lets it go out of scope, so that a
 * control's destructor reads the node it was made from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/data/GDataset.h"
#include "gui/core/GCommonControl.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialog.h"
#include "gui/looks/GStillAnimator.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// A still look that records which states reached its own handling.
class CountingLook : public GStillAnimator {
 public:
  explicit CountingLook(int lastMeaningful) : last(lastMeaningful) {}
  // TakeState decides both whether the state is stored and whether it is to be acted on; only
  // states it returns true for reach shown.
  void SetState(int state) override {
    if (TakeState(state, last)) shown.push_back(state);
  }
  // A test sets finished to hold the look in the middle of a state or to end it.
  int IsFinished() override { return finished; }
  int last;
  int finished = 1;
  std::vector<int> shown;
};

TEST(LookStateTest, FrozenLooksIgnoreStatesAndUnknownStatesAreOnlyStored) {
  struct Case {
    const char* name;
    int last;
    int frozen;
    int state;
    int storedAfter;  // the look starts in -1
    bool handled;
  };
  // State 10 with a last state of 9 is stored but not handled, while 17 with a last state of 20 is
  // both. A frozen look does neither, so it still reads -1 after SetState(8).
  const Case cases[] = {
      {"standard state", 9, 0, 5, 5, true},
      {"edge of the standard states", 9, 0, 9, 9, true},
      {"above 9 is kept only", 9, 0, 10, 10, false},
      {"negative is kept only", 9, 0, -3, -3, false},
      {"frozen keeps the old state", 9, 1, 8, -1, false},
      {"a look with more states", 20, 0, 17, 17, true},
      {"above its own range", 20, 0, 21, 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingLook look(c.last);
    look.SetFrozen(c.frozen);
    look.SetState(c.state);
    EXPECT_EQ(look.GetState(), c.storedAfter);
    EXPECT_EQ(look.shown, c.handled ? std::vector<int>{c.state} : std::vector<int>{});
  }
}

// A control on the common operations that records the setters they go through.
class CommonProbe : public GCommonControl {
 public:
  void Reset() override {}
  void Activate() override {}
  void OnAppear() override {}
  void OnDisappear() override {}
  int IsIdle() override { return 1; }
  int IsPressed() override { return 0; }
  // The call is recorded and then passed to the base setter; without that the flags read back by
  // IsHidden would not change.
  void SetVisible(int v) override {
    calls.push_back("visible " + std::to_string(v));
    GBaseControl::SetVisible(v);
  }
  void SetFocused(int f) override {
    calls.push_back("focused " + std::to_string(f));
    GBaseControl::SetFocused(f);
  }
  void SetEnabled(int e) override {
    calls.push_back("enabled " + std::to_string(e));
    GBaseControl::SetEnabled(e);
  }
  std::vector<std::string> calls;
};

TEST(CommonControlTest, OperationsGoThroughTheControlsOwnSetters) {
  CommonProbe control;
  control.SetVisible(1);
  EXPECT_EQ(control.IsHidden(), 0);
  EXPECT_EQ(control.IsFocused(), 0);
  EXPECT_EQ(control.IsDisabled(), 0);
  // Drops the "visible 1" of the call above, leaving only what the three operations cause.
  control.calls.clear();
  control.Hide();
  control.Focus();
  control.Disable();
  EXPECT_EQ(control.calls, (std::vector<std::string>{"visible 0", "focused 1", "enabled 0"}));
  EXPECT_EQ(control.IsHidden(), 1);
  EXPECT_EQ(control.IsFocused(), 1);
  EXPECT_EQ(control.IsDisabled(), 1);
}

TEST(CommonControlTest, AppearingAndDisappearingFollowAnUnfinishedLook) {
  struct Case {
    int state;
    int finished;
    int appearing;
    int disappearing;
  };
  // State 1 counts as appearing and state 2 as disappearing, each only while the look is
  // unfinished. State 5 is neither, even unfinished.
  const Case cases[] = {{1, 0, 1, 0}, {1, 1, 0, 0}, {2, 0, 0, 1}, {2, 1, 0, 0}, {5, 0, 0, 0}};
  for (const Case& c : cases) {
    // Shows state and finished as two digits: 20 is state 2, unfinished.
    SCOPED_TRACE(c.state * 10 + c.finished);
    CommonProbe control;
    EXPECT_EQ(control.IsAppearing(), 0);  // no look
    auto* look = new CountingLook(9);
    look->finished = c.finished;
    control.SetAnimator(look);
    control.SetLookState(c.state);
    EXPECT_EQ(control.IsAppearing(), c.appearing);
    EXPECT_EQ(control.IsDisappearing(), c.disappearing);
  }
}

// A control that reads its node when it goes, as a look saving itself would.
class NodeReadingControl : public CommonProbe {
 public:
  // Reads the node during destruction, so the node must still be alive then. lastRead is written
  // without a check and has to be set by whoever makes the control.
  ~NodeReadingControl() override {
    if (GDataset* node = GetCreationNode()) *lastRead = node->GetAttributeString("Name", "").Narrow();
  }
  std::string* lastRead = nullptr;
};

// Kept outside the control, since it is written in the control's destructor and read after the
// control is gone.
std::string gLastRead;

GBaseControl* CreateNodeReader(GDataset* node, GBaseApp*) {
  auto* control = new NodeReadingControl;
  control->SetCreationNode(node);
  control->lastRead = &gLastRead;
  return control;
}

TEST(DialogTeardownTest, ControlsGoBeforeTheTreeTheyWereBuiltFrom) {
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  auto core = std::make_unique<gui_test::TestCore>();
  // Registration has to come before Open, which makes the controls named in the file.
  GControlFactory::Instance().RegisterControl("NODE READER", "", CreateNodeReader);
  gui_test::WriteDialogFile(folder, "d.xml", "<Dialog><Control Type='NODE READER' Name='reader'/></Dialog>");
  gLastRead.clear();
  {
    GDialog dialog;
    ASSERT_EQ(dialog.Open(core.get(), "d.xml"), 1);
    ASSERT_EQ(dialog.GetControlData()->GetControlCount(), 1);
  }
  EXPECT_EQ(gLastRead, "reader");  // and under ASan no read of a freed node
}

}  // namespace
