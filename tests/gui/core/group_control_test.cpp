/*
 * Builds group controls from small dialog files and checks how they share focus, keys, clicks and
 * positions with their children. Build writes the XML, opens it and returns the container named
 * box, and the PROBE children inside it record the calls that reach them. The tests then send
 * mouse, key and hit-test calls to the box and read the focus index, those records, the listener
 * journal or the queued commands. Setting up can leave entries in a child's record, so tests that
 * compare it clear it just before the step under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialog.h"
#include "host/window/w32keys.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using gui_test::ProbeControl;
using Lines = std::vector<std::string>;

// The text of `extra` is pasted in as attributes of the Control element, so it must be complete,
// such as "Disabled='1'". Each child is 10 wide: Child("c1", 20) covers x from 20 to 29, which is
// why the tests hit it at 25.
std::string Child(const char* name, int x, const char* extra = "") {
  return std::string("<Control Type='PROBE' Name='") + name + "' " + extra + "><Animator Pos_x='" +
         std::to_string(x) + "' Width='10' Height='10'/></Control>";
}

class GroupControlTest : public testing::Test {
 protected:
  // The probe type has to be registered before Build opens a file that contains PROBE controls.
  void SetUp() override { gui_test::RegisterProbes(); }

  // A dialog holding one container "box" with the given children and keys.
  GBaseGroupControl* Build(const std::string& keys, const std::string& children,
                           const std::string& after = "") {
    // The Pass listener belongs to the dialog itself, so it hears the box. Listeners placed in
    // `children` belong to the box and hear its children.
    gui_test::WriteDialogFile(folder, "g.xml",
                              "<Dialog><Listeners><Listener Class='Pass'/></Listeners>"
                              "<Control Type='CONTAINER' Name='box' " +
                                  keys + "><Animator/>" + children + "</Control>" + after + "</Dialog>");
    // A further Build in the same test destroys the previous dialog, so pointers taken from that
    // one must not be used afterwards.
    dialog = std::make_unique<GDialog>();
    // EXPECT is needed here because ASSERT can only return from a function without a result.
    EXPECT_EQ(dialog->Open(core.get(), "g.xml"), 1);
    dialog->SetStateAppear();
    // The cast is unchecked, so the control named box must be a group; a failed search stays null
    // for the caller to test.
    return static_cast<GBaseGroupControl*>(dialog->GetControlData()->FindControl("box"));
  }
  ProbeControl* Kid(GBaseGroupControl* group, const char* name) {
    return static_cast<ProbeControl*>(group->FindChild(name));
  }

  // Members are destroyed in reverse order: the dialog goes before the core it was opened with,
  // and the snapshot and folder outlive both. `listeners` must stand before `core`, whose
  // initialiser takes the pointer; the fixture itself does not delete it.
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  gui_test::RecordingListenerFactory* listeners = new gui_test::RecordingListenerFactory;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>(nullptr, listeners);
  std::unique_ptr<GDialog> dialog;
};

TEST_F(GroupControlTest, EmptyContainerCannotTakeTheFocus) {
  GBaseGroupControl* box = Build("", "");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->CanFocus(), 0);
  EXPECT_EQ(box->IsHidden(), 1);
  EXPECT_EQ(box->IsContainer(), 1);
  // Asking for the focus has no effect while there is no child to receive it.
  box->Focus();
  EXPECT_EQ(box->IsFocused(), 0);
  EXPECT_EQ(box->MoveFocus(true, false), 0);
}

TEST_F(GroupControlTest, ArrowKeysMoveTheFocusAndWrapOnlyWhenCycled) {
  struct Case {
    const char* what;
    int cycled;
    int startChild;
    int key;
    int result;
    int focusAfter;
  };
  // Only c1 and c3 can take the focus, as c0 has CanFocus='0' and c2 is disabled. Moving right
  // from 3 therefore stays at 3 with result 0, or passes over c0 to 1 when cycled. A result of 0
  // leaves the key to the dialog.
  const Case cases[] = {
      {"right on the last child, not cycled", 0, 3, VK_RIGHT, 0, 3},
      {"right on the last child, cycled: the first that can take the focus", 1, 3, VK_RIGHT, 1, 1},
      {"down skips the disabled child", 0, 1, VK_DOWN, 1, 3},
      {"tab moves forwards", 0, 1, VK_TAB, 1, 3},
      {"left before the first focusable child, not cycled", 0, 1, VK_LEFT, 0, 1},
      {"up wraps to the last child when cycled", 1, 1, VK_UP, 1, 3},
      {"escape is the dialog's", 0, 1, VK_ESCAPE, 0, 1},
      {"other keys are taken", 0, 1, 'Q', 1, 1},
  };
  for (const Case& c : cases) {
    GBaseGroupControl* box = Build(
        "Cycled='" + std::to_string(c.cycled) + "'",
        Child("c0", 0, "CanFocus='0'") + Child("c1", 20) + Child("c2", 40, "Disabled='1'") + Child("c3", 60));
    // The hit test sets the starting child without sending a key: for child 3 the point is 3 * 20
    // + 5 = 65, inside its span of 60 to 69.
    ASSERT_EQ(box->HitTest(c.startChild * 20 + 5, 5), 1);
    ASSERT_EQ(box->GetFocusIndex(), c.startChild);
    EXPECT_EQ(box->OnKeyDown(c.key), c.result) << c.what;
    EXPECT_EQ(box->GetFocusIndex(), c.focusAfter) << c.what;
  }
}

TEST_F(GroupControlTest, SpaceActivatesTheFocusedChild) {
  GBaseGroupControl* box = Build("", Child("c0", 0) + Child("c1", 20));
  // The press at x 25 makes c1 the current child; its record is then cleared so that the click
  // does not show among the key calls.
  box->OnLButtonDown(25, 5);
  Kid(box, "c1")->calls.clear();
  EXPECT_EQ(box->OnKeyDown(VK_SPACE), 1);
  EXPECT_EQ(box->OnKeyUp(VK_SPACE), 1);
  // The child sees the raw key before the action that follows from it: Activate comes after the
  // press, Focus after the release. 32 is the value of VK_SPACE.
  EXPECT_EQ(Kid(box, "c1")->calls, (Lines{"KeyDown 32", "Activate", "KeyUp 32", "Focus"}));
}

TEST_F(GroupControlTest, ChildClickRunsCommandsAndListenersInsideOut) {
  GBaseGroupControl* box =
      Build("OnClick='cmCancelWait'",
            Child("c0", 0, "OnClick='cmUnLock'") +
                "<Listeners><Listener Class='Pass'/><Listener Class='Take'/></Listeners>");
  // The Listeners element sits among the children in the XML, but both of its entries are attached
  // to the box.
  ASSERT_EQ(box->GetListenerCount(), 2);
  box->SetOnClick("cmCancelWait");
  box->OnLButtonDown(5, 5);
  box->OnLButtonUp(5, 5);
  EXPECT_EQ(gui_test::QueuedNames(*core), (Lines{"cmUnLock", "cmCancelWait"}));
  // Both listeners of the box hear the child first, then the dialog's listener hears the box. Take
  // being the last of the inner two does not stop the outer call.
  EXPECT_EQ(listeners->journal, (Lines{"Pass click c0 in box", "Take click c0 in box", "Pass click box"}));
  listeners->journal.clear();
  box->Notify(Kid(box, "c0"));
  EXPECT_EQ(listeners->journal, (Lines{"Pass notify c0", "Take notify c0", "Pass notify box"}));
}

TEST_F(GroupControlTest, MouseOffTheChildrenKeepsTheFocusedChild) {
  GBaseGroupControl* box = Build("", Child("c0", 0) + Child("c1", 20));
  Kid(box, "c1")->calls.clear();
  EXPECT_EQ(box->OnMouseMove(25, 5), 1);
  EXPECT_EQ(box->GetFocusIndex(), 1);
  // A point outside both children is still reported as handled, and c1 stays current without being
  // reset.
  EXPECT_EQ(box->OnMouseMove(500, 500), 1);
  EXPECT_EQ(box->GetFocusIndex(), 1);
  EXPECT_FALSE(Kid(box, "c1")->Called("Reset"));
}

TEST_F(GroupControlTest, HitTestPicksTheFocusedChildWithoutFocusingIt) {
  GBaseGroupControl* box = Build("", Child("c0", 0) + Child("c1", 20));
  Kid(box, "c1")->calls.clear();
  EXPECT_EQ(box->HitTest(25, 5), 1);
  EXPECT_EQ(box->GetFocusIndex(), 1);
  // The index has moved to 1, yet the child received no call, so a hit test alone does not focus
  // it.
  EXPECT_TRUE(Kid(box, "c1")->calls.empty());
  EXPECT_EQ(box->HitTest(500, 5), 0);
  // The region test gives 0 even at a point where the plain hit test finds c1.
  EXPECT_EQ(box->HitTestRegion(25, 5), 0);
}

TEST_F(GroupControlTest, LookMovesTheChildrenAlong) {
  GBaseGroupControl* box = Build("", Child("c0", -4) + Child("c1", 20));
  GCAnimator* look = box->GetAnimator();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->GetPos().x, -4);  // the children's least position, or 0
  EXPECT_EQ(look->GetPos().y, 0);
  // The children shift by the difference from the old position: 6 - (-4) = 10 takes c0 from -4 to
  // 6 and c1 from 20 to 30, and y goes from 0 to 7.
  look->SetPos(6, 7);
  EXPECT_EQ(Kid(box, "c0")->GetAnimator()->GetPos().x, 6);
  EXPECT_EQ(Kid(box, "c1")->GetAnimator()->GetPos().x, 30);
  EXPECT_EQ(Kid(box, "c1")->GetAnimator()->GetPos().y, 7);
  EXPECT_EQ(look->HitTestBounds(31, 8), 1);
  // x 29 lies in the gap between c0, now 6 to 15, and c1, now 30 to 39. The bounds are those of
  // the single children, not one rectangle around them.
  EXPECT_EQ(look->HitTestBounds(29, 8), 0);
}

TEST_F(GroupControlTest, KeyboardGoesToTheInnermostChildUnderThePoint) {
  GBaseGroupControl* box = Build("", "<Control Type='CONTAINER' Name='inner'><Animator/>" + Child("deep", 0) +
                                         "</Control>" + Child("c1", 20));
  EXPECT_EQ(GBaseGroupControl::InnermostUnder(box, 5, 5)->GetName(), "deep");
  EXPECT_EQ(GBaseGroupControl::InnermostUnder(box, 25, 5)->GetName(), "c1");
  // Where no child lies under the point the answer is null, not the box.
  EXPECT_EQ(GBaseGroupControl::InnermostUnder(box, 500, 5), nullptr);
  // One press sets the current child at both levels, so the search for the focus can go through
  // inner down to deep.
  box->OnLButtonDown(5, 5);
  EXPECT_EQ(GBaseGroupControl::InnermostFocused(box)->GetName(), "deep");
}

// Containers nested one in another are made only kMaxNesting deep (the box
// itself is the first); the deeper ones are left out and the dialog opens.
TEST_F(GroupControlTest, NestingDeeperThanTheLimitIsNotCreated) {
  // The box is level 1 and the probe takes a level too: 3 containers give 1 + 3 + 1 = 5. With
  // kLimit - 1 containers the probe would be level kLimit + 1, so it is left out and kLimit levels
  // remain.
  constexpr int kLimit = GControlFactory::kMaxNesting;
  const struct {
    int containers;  // below the box
    int made;        // levels made, the box included
  } cases[] = {{3, 5}, {kLimit - 3, kLimit - 1}, {kLimit - 2, kLimit}, {kLimit - 1, kLimit}, {200, kLimit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.containers << " nested containers");
    std::string nested;
    for (int i = 0; i < c.containers; ++i) nested += "<Control Type='CONTAINER' Name='n'><Animator/>";
    nested += Child("deepest", 0);
    for (int i = 0; i < c.containers; ++i) nested += "</Control>";
    GBaseGroupControl* box = Build("", nested);
    ASSERT_NE(box, nullptr);
    int levels = 1;
    GBaseControl* deepest = nullptr;
    // The walk follows first children and ends at the probe, where the cast gives null, or at a
    // container whose own child was left out.
    for (GBaseGroupControl* group = box; group != nullptr && group->GetChildCount() > 0;) {
      deepest = group->GetChild(0);
      ++levels;
      group = dynamic_cast<GBaseGroupControl*>(group->GetChild(0));
    }
    EXPECT_EQ(levels, c.made);
    ASSERT_NE(deepest, nullptr);
    // All levels were made exactly when `made` equals the containers plus box and probe; otherwise
    // the last one found is a container named n.
    EXPECT_EQ(deepest->GetName() == GWideString("deepest"), c.made == c.containers + 2);
  }
}

TEST_F(GroupControlTest, SavesItsKeys) {
  GBaseGroupControl* box = Build("Cycled='1'", Child("c0", 0));
  GXmlDataset document;
  ASSERT_EQ(document.LoadFromText(GWideString("<Control/>")), 1);
  GDataset* node = document.Child("Control");
  EXPECT_EQ(box->Save(node), 1);
  EXPECT_EQ(node->GetAttributeString("Type", ""), "CONTAINER");
  EXPECT_EQ(node->GetAttributeInt("IsContainer", 0), 1);
  EXPECT_EQ(node->GetAttributeString("Name", ""), "box");
  EXPECT_EQ(node->GetAttributeInt("Cycled", 0), 1);
  // The look is saved into the same element as the control; its Class key stands beside the
  // control's Type.
  EXPECT_EQ(box->GetAnimator()->Save(node), 1);
  EXPECT_EQ(node->GetAttributeString("Class", ""), "GBaseGroupControlAnimator");
}

}  // namespace
