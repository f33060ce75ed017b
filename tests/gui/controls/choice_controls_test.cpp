/*
 * Checks the controls that hold a choice: check boxes, radio buttons, the radio group that keeps
 * one of them checked, and the tab control that shows the page matching its index. Controls are
 * built from XML text assembled by Box, RadioGroup and Tabs, then driven by mouse and key calls at
 * fixed coordinates. A click travels upward: a button inside a group is reported as a click of the
 * group, and a group inside a tab control as a click of the tabs. RecordingSink shows which level
 * spoke.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/GCheckBox.h"
#include "gui/controls/GRadioGroup.h"
#include "gui/looks/GStCheckBoxAnimator.h"
#include "gui/controls/GTabControl.h"
#include "host/window/w32keys.h"
#include "host/test/w32test.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using control_test::RecordingSink;

// A check box at (x, 10), 21 x 11 pixels of hit area.
std::string Box(const char* type, const char* name, int x) {
  return std::string("<Control Type='") + type + "' Name='" + name + "'><Animator ID='CB' Pos_x='" +
         std::to_string(x) + "' Pos_y='10'/></Control>";
}

class ChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetMessageBoxes();
    first = control_test::AddFrames(core->GetBitmapStore(), "CB", 6, 20, 10);
  }
  // Returns a pointer owned by the fixture, valid until the next Make; null means the text built
  // no control.
  GBaseControl* Make(const std::string& xml) {
    control = control_test::MakeControl(document, xml, &sink);
    if (control != nullptr) control->Reset();
    return control.get();
  }
  static void Click(GBaseControl& c, int x, int y) {
    c.OnLButtonDown(x, y);
    c.OnLButtonUp(x, y);
  }
  // Counts the frame from the first CB frame instead of giving its index in the store. The control
  // must have a GStCheckBoxAnimator.
  int Frame(GBaseControl& c) const {
    return dynamic_cast<GStCheckBoxAnimator*>(c.GetAnimator())->GetSprite().frame.ToInt() - first;
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
  GXmlDataset document;
  RecordingSink sink;
  std::unique_ptr<GBaseControl> control;
  int first = -1;
};

TEST_F(ChoiceTest, CheckBoxTogglesOncePerClickAndShowsItsSixFrames) {
  GBaseControl* box = Make(Box("CHECKBOX", "cb", 0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetClassName(), "GCheckBox");
  EXPECT_EQ(box->GetAnimator()->GetBounds(), GRect(0, 10, 20, 20));
  box->OnAppear();
  // The frames follow the pointer: 0 at rest, 1 under it, 2 while pressed, then 3 once checked.
  EXPECT_EQ(Frame(*box), 0);
  box->OnMouseMove(5, 15);
  EXPECT_EQ(Frame(*box), 1);
  box->OnLButtonDown(5, 15);
  EXPECT_EQ(Frame(*box), 2);
  box->OnLButtonUp(5, 15);
  EXPECT_EQ(box->IsChecked(), 1);
  EXPECT_EQ(sink.Count("click cb"), 1);
  EXPECT_EQ(Frame(*box), 3);  // checked, not focused
  Click(*box, 5, 15);
  EXPECT_EQ(box->IsChecked(), 0);
  EXPECT_EQ(sink.Count("click cb"), 2);
  box->OnMouseMove(100, 100);
  EXPECT_EQ(Frame(*box), 0);
}

TEST_F(ChoiceTest, KeysNeedTheFocusToPressButAnyReleaseCompletesTheClick) {
  GBaseControl* box = Make(Box("CHECKBOX", "cb", 0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->OnKeyDown(VK_SPACE), 0);
  box->Focus();
  EXPECT_EQ(box->OnKeyDown(VK_SPACE), 1);
  box->SetFocused(0);
  // The press began with Space, but Enter ends it, and losing the focus in between did not cancel
  // it.
  EXPECT_EQ(box->OnKeyUp(VK_RETURN), 1);
  EXPECT_EQ(box->IsChecked(), 1);
  EXPECT_EQ(sink.Count("click cb"), 1);
}

TEST_F(ChoiceTest, CheckedRadioButtonReportsNothingWhenClickedAgain) {
  GBaseControl* radio = Make(Box("RADIO BUTTON", "rb", 0));
  ASSERT_NE(radio, nullptr);
  Click(*radio, 5, 15);
  EXPECT_EQ(radio->IsChecked(), 1);
  EXPECT_EQ(sink.Count("click rb"), 1);
  // Unlike a check box, a radio button stays checked on a second click, so nothing changes and no
  // click is sent.
  Click(*radio, 5, 15);
  EXPECT_EQ(radio->IsChecked(), 1);
  EXPECT_EQ(sink.Count("click rb"), 1);
}

// The buttons lie at x 0, 30 and 60, so (5, 15) hits r0 and (65, 15) hits r2.
std::string RadioGroup(int itemIndex) {
  return "<Control Type='RADIO GROUP' Name='g' ItemIndex='" + std::to_string(itemIndex) + "'><Animator/>" +
         Box("RADIO BUTTON", "r0", 0) + Box("RADIO BUTTON", "r1", 30) + Box("RADIO BUTTON", "r2", 60) +
         "</Control>";
}

TEST_F(ChoiceTest, RadioGroupKeepsOneCheckedAndReportsThroughItself) {
  auto* group = dynamic_cast<GRadioGroup*>(Make(RadioGroup(0)));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetItemIndex(), 0);
  EXPECT_EQ(group->GetChild(0)->IsChecked(), 1);
  // The checked one again: nothing.
  group->OnLButtonDown(5, 15);
  group->OnLButtonUp(5, 15);
  // Still empty since Make: neither the initial check from ItemIndex nor this click is reported.
  EXPECT_EQ(sink.events, std::vector<std::string>{});
  // The third: the first is unchecked, index 2, one click of the group.
  group->OnLButtonDown(65, 15);
  group->OnLButtonUp(65, 15);
  EXPECT_EQ(group->GetItemIndex(), 2);
  EXPECT_EQ(group->GetChild(0)->IsChecked(), 0);
  EXPECT_EQ(group->GetChild(2)->IsChecked(), 1);
  EXPECT_EQ(sink.events, std::vector<std::string>{"click g"});
}

TEST_F(ChoiceTest, ItemIndexOutsideTheChildrenChecksNothing) {
  // 3 is one past the last of the three children and -1 is below the first.
  for (int index : {5, 3, -1}) {
    SCOPED_TRACE(index);
    auto* group = dynamic_cast<GRadioGroup*>(Make(RadioGroup(index)));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetItemIndex(), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(group->GetChild(i)->IsChecked(), 0);
  }
}

TEST_F(ChoiceTest, RegionGivenInTheFileReplacesTheBoundsWhole) {
  struct Case {
    const char* reg;
    GRect bounds;
  };
  // The frame gives 40 + 20 = 60 and 10 + 10 = 20. With Reg_x2 at 0 the region is ignored although
  // the other values are set; once used, it replaces the bounds, and Pos_x and Pos_y are not
  // added.
  const Case cases[] = {
      {"", GRect(40, 10, 60, 20)},
      {"Reg_x1='1' Reg_y1='2' Reg_x2='0' Reg_y2='9'", GRect(40, 10, 60, 20)},
      {"Reg_x1='1' Reg_y1='2' Reg_x2='8' Reg_y2='9'", GRect(1, 2, 8, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    GBaseControl* box =
        Make(std::string("<Control Type='CHECKBOX'><Animator ID='CB' Pos_x='40' Pos_y='10' ") + c.reg +
             "/></Control>");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetAnimator()->GetBounds(), c.bounds);
  }
}

TEST_F(ChoiceTest, MissingBitmapLeavesEveryFrameEmpty) {
  GBaseControl* box = Make("<Control Type='CHECKBOX'><Animator ID='NOPE'/></Control>");
  ASSERT_NE(box, nullptr);
  const auto* look = dynamic_cast<GStCheckBoxAnimator*>(box->GetAnimator());
  for (int i = 0; i < GStCheckBoxAnimator::kFrames; ++i) EXPECT_EQ(look->GetFrame(i), -1);
  for (int state : {11, 1, 15, 5, 13}) {
    box->SetLookState(state);
    EXPECT_EQ(look->GetSprite().visible, 0) << state;
  }
  // One alert covers the six missing frames and the state changes above.
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
}

// Tabs r0..r2 in a radio group, then pages p0..p2 (containers with one box each).
std::string Tabs(int tabIndex, bool extraPage = false) {
  std::string xml = "<Control Type='TAB CONTROL' Name='tabs' TabIndex='" + std::to_string(tabIndex) +
                    "'><Animator/>" + RadioGroup(0);
  for (int i = 0; i < (extraPage ? 3 : 3); ++i) {
    // Page boxes start at x = 200, to the right of the tab buttons, so a click on a tab hits no
    // page.
    xml += "<Control Type='CONTAINER' Name='p" + std::to_string(i) + "'><Animator/>" +
           Box("CHECKBOX", ("c" + std::to_string(i)).c_str(), 200 + 30 * i) + "</Control>";
  }
  return xml + "</Control>";
}

TEST_F(ChoiceTest, TabControlShowsThePageOfItsIndexAndOfTheClickedTab) {
  auto* tabs = dynamic_cast<GTabControl*>(Make(Tabs(1)));
  ASSERT_NE(tabs, nullptr);
  // Child 0 is the radio group and child i + 1 is page i.
  ASSERT_EQ(tabs->GetChildCount(), 4);
  EXPECT_EQ(tabs->GetTabIndex(), 1);
  // Collects IsHidden flags, so 0 marks the visible page: index 1 gives {1, 0, 1}.
  const auto shown = [tabs] {
    std::vector<int> hidden;
    for (int i = 1; i < 4; ++i) hidden.push_back(tabs->GetChild(i)->IsHidden());
    return hidden;
  };
  EXPECT_EQ(shown(), (std::vector<int>{1, 0, 1}));
  tabs->OnLButtonDown(65, 15);
  tabs->OnLButtonUp(65, 15);
  EXPECT_EQ(tabs->GetTabIndex(), 2);
  EXPECT_EQ(shown(), (std::vector<int>{1, 1, 0}));
  // The group's own click does not reach the sink; the tab control reports one click in its place.
  EXPECT_EQ(sink.events, std::vector<std::string>{"click tabs"});
}

TEST_F(ChoiceTest, TabIndexPastThePagesChangesNothing) {
  auto* tabs = dynamic_cast<GTabControl*>(Make(Tabs(0)));
  ASSERT_NE(tabs, nullptr);
  tabs->SetTabIndex(3);  // four children: index 3 is kept, page 4 does not exist
  EXPECT_EQ(tabs->GetTabIndex(), 3);
  // Index 3 survives the reset but matches no page, so page 0 stays visible.
  tabs->Reset();
  for (int i = 1; i < 4; ++i) EXPECT_EQ(tabs->GetChild(i)->IsHidden(), i == 1 ? 0 : 1) << i;
  // 4 equals the child count and is refused, which leaves 3 in place.
  tabs->SetTabIndex(4);
  EXPECT_EQ(tabs->GetTabIndex(), 3);
}

TEST_F(ChoiceTest, ReleaseOnTheTabButtonsLeavesThePageAsTheProgramSetIt) {
  // Page 0 holds two boxes; the program has disabled the second.
  const std::string page0 = "<Control Type='CONTAINER' Name='p0'><Animator/>" + Box("CHECKBOX", "c0", 200) +
                            Box("CHECKBOX", "d0", 230) + "</Control>";
  const std::string page1 =
      "<Control Type='CONTAINER' Name='p1'><Animator/>" + Box("CHECKBOX", "c1", 200) + "</Control>";
  auto* tabs = dynamic_cast<GTabControl*>(Make("<Control Type='TAB CONTROL' Name='tabs'><Animator/>" +
                                               RadioGroup(0) + page0 + page1 + "</Control>"));
  ASSERT_NE(tabs, nullptr);
  GBaseControl* page = tabs->GetChild(1);
  GBaseControl* c0 = page->FindChild("c0");
  GBaseControl* d0 = page->FindChild("d0");
  // Serves as a marker: if a release enabled the page's controls again, the IsDisabled check at
  // the end would fail.
  d0->Disable();
  // The pointer on the first box focuses it; the press is released over the
  // checked tab button, which changes no page.
  tabs->OnMouseMove(205, 15);
  ASSERT_EQ(c0->IsFocused(), 1);
  tabs->OnLButtonUp(5, 15);
  // The focus index counts children, so 0 is the tab group and 1 is page 0.
  EXPECT_EQ(tabs->GetFocusIndex(), 0);
  EXPECT_EQ(c0->IsFocused(), 0);
  // A hit test over the page points at it without focusing it; a release
  // over the tab buttons then leaves the page alone.
  EXPECT_EQ(tabs->HitTest(205, 15), 1);
  ASSERT_EQ(tabs->GetFocusIndex(), 1);
  tabs->OnLButtonUp(5, 15);
  EXPECT_EQ(tabs->GetFocusIndex(), 0);
  EXPECT_EQ(d0->IsDisabled(), 1);
  EXPECT_EQ(page->IsHidden(), 0);
  EXPECT_EQ(tabs->GetChild(2)->IsHidden(), 1);
}

}  // namespace
