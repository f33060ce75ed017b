/*
 * Builds dialogs from small XML files and checks what comes out, then sends mouse and key input to
 * a live dialog and compares what its probes, listeners and command queue recorded. The base
 * fixture writes the XML to a temporary folder and opens it against a test core, leaving the
 * outcome in `opened`. The input fixture starts from one fixed dialog of three overlapping probes,
 * already in the normal state, whose calls all go into a single journal. Reading that journal also
 * empties it, so an expected list covers just the calls since the previous read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprite/GSpriteList.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogState.h"
#include "host/test/w32test.h"
#include "host/window/w32keys.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using gui_test::ProbeControl;
using Lines = std::vector<std::string>;

// Members are destroyed in reverse order of declaration, so the core goes first, while the
// registry snapshot and the folder still exist. A dialog local to a test is gone before any of
// them.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    gui_test::RegisterProbes();
    w32test::ResetMessageBoxes();
  }

  // Writes the file and opens a dialog from it.
  std::unique_ptr<GDialog> Open(const std::string& xml, const char* file = "d.xml") {
    // The default name means that a second call in one test overwrites the first file. `opened`
    // likewise holds just the latest result, so check it before opening another dialog. The dialog
    // is returned even when opening failed, which lets a test look at what a failed build leaves
    // behind.
    gui_test::WriteDialogFile(folder, file, xml);
    auto dialog = std::make_unique<GDialog>();
    opened = dialog->Open(core.get(), file);
    return dialog;
  }
  // Gives null both for a name that is not found and for a control that is no probe, so callers
  // that dereference it must name a probe in their file.
  static ProbeControl* Probe(GDialog& dialog, const char* name) {
    return dynamic_cast<ProbeControl*>(dialog.GetControlData()->FindControl(name));
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  gui_test::RecordingListenerFactory* listeners = new gui_test::RecordingListenerFactory;
  // Takes `listeners`, so it has to be declared after it: members are initialised in declaration
  // order. The raw pointer is kept for reading the factory's journal.
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>(nullptr, listeners);
  // Neither 0 nor 1, so a test that checks it without having called Open fails either way.
  int opened = -1;
};

TEST_F(DialogTest, BuildsControlsLooksStatesAndListenersFromTheFile) {
  auto dialog = Open(R"(<?xml version="1.0"?>
<Dialog Name="Menu" DefaultControlName="b" OkCommand="cmUnLock" StateNormal="GNoSuchState"
        StateWait="GDialogStandardWait">
  <Listeners>
    <Listener Class="Pass"/>
    <Listener/>
    <Listener Class="Missing"/>
    <Listener Class="Take"/>
  </Listeners>
  <Control Type="PROBE" Name="a"><Animator Pos_x="0" Pos_y="0"/></Control>
  <Control Type="NOPE" Name="skipped"/>
  <Control Type="CONTAINER" Name="box">
    <Animator/>
    <Control Type="PROBE" Name="c1"><Animator Pos_x="50"/></Control>
    <Control Type="PROBE" Name="c2"><Animator Pos_x="70"/></Control>
  </Control>
  <Control Type="PROBE" Name="b"/>
  <Other/>
  <Control Type="PROBE" Name="unread"/>
</Dialog>)");
  ASSERT_EQ(opened, 1);
  GDialogData* data = dialog->GetControlData();
  // The three are a, box and b. The unregistered NOPE is passed over and reading goes on, but the
  // foreign element Other ends the list, so the probe after it is not built. The children of box
  // are not counted here.
  ASSERT_EQ(data->GetControlCount(), 3);
  EXPECT_EQ(data->GetControl(0)->GetName(), "a");
  EXPECT_EQ(data->GetControl(1)->GetName(), "box");
  EXPECT_EQ(data->GetControl(2)->GetName(), "b");
  EXPECT_EQ(data->GetControl(1)->FindChild("c2")->GetName(), "c2");
  EXPECT_EQ(data->defaultControl, data->GetControl(2));
  EXPECT_EQ(data->okCommand, "cmUnLock");
  EXPECT_EQ(dialog->GetName(), "Menu");
  // Pass and Take. The entry without a class is dropped silently, the one with an unknown class is
  // dropped with an error line.
  EXPECT_EQ(dialog->GetListenerCount(), 2);

  // Indexed by state id minus one, so the entries must stay in id order. The normal entry is the
  // fallback for the unknown GNoSuchState; the wait entry is the one the file names itself.
  const char* expectedStates[] = {"GDialogStandardAppear",    "GDialogNormalState",
                                  "GDialogStandardDisappear", "GDialogStandardWait",
                                  "GDialogStandardCanDelete", "GDialogStandardInvisible"};
  for (int id = GDialogState::kAppear; id <= GDialogState::kInvisible; ++id) {
    ASSERT_NE(dialog->GetHandler(id), nullptr);
    EXPECT_STREQ(dialog->GetHandler(id)->GetName().Text(), expectedStates[id - 1]);
    EXPECT_EQ(dialog->GetStateId(dialog->GetHandler(id)), id);
  }
  // Opening installs the handlers but enters no state; that takes a call such as SetStateAppear.
  EXPECT_EQ(dialog->GetCurrentState(), nullptr);

  // The veil first, then the looks in file order, children in theirs.
  GSpriteList* sprites = core->GetClipArray();
  // The veil, a, c1 and c2. Control b has no Animator element and so no sprite, and the
  // container's own Animator adds none.
  ASSERT_EQ(sprites->Count(), 4);
  EXPECT_EQ(*sprites->At(0), &dialog->GetVeil());
  EXPECT_EQ(dialog->GetVeil().visible, 0);
  EXPECT_EQ(dialog->GetVeil().frame.ToInt(), core->GetGreyBackground());
  EXPECT_EQ(dialog->GetVeil().alpha, GDialog::kVeilAlpha);
  // The cast is unchecked, so pass just the names of probes that have an Animator. Names not found
  // at the top level are looked up inside box, the control at index 1.
  auto lookSprite = [&](const char* name) {
    GBaseControl* control = data->FindControl(name);
    if (control == nullptr) control = data->GetControl(1)->FindChild(name);
    return &static_cast<gui_test::ProbeLook*>(control->GetAnimator())->sprite;
  };
  EXPECT_EQ(*sprites->At(1), lookSprite("a"));
  EXPECT_EQ(*sprites->At(2), lookSprite("c1"));
  EXPECT_EQ(*sprites->At(3), lookSprite("c2"));
  // Opening has already attached the sprites, so a second attach answers 0 and must not enter them
  // twice.
  EXPECT_EQ(dialog->AttachToLayer(), 0);
  EXPECT_EQ(sprites->Count(), 4);

  // The order of the lines shows the order of the build: state handlers, then listeners, then
  // controls.
  EXPECT_EQ(gui_test::ErrorLines(),
            (Lines{
                "unsuccess creating dialog: undeclared class for normal state handler "
                "(dialog d.xml)",
                "Error creating listener: Missing",
                "Control class with id:NOPE: not registered",
            }));
  // Destroyed by hand while the core is still alive, to see that the dialog takes its sprites,
  // veil included, out of the core's list.
  dialog.reset();
  EXPECT_EQ(sprites->Count(), 0);
}

TEST_F(DialogTest, FilesThatCannotBeBuilt) {
  // Opened directly, because the Open helper would first write the file that has to be absent
  // here.
  auto missing = std::make_unique<GDialog>();
  EXPECT_EQ(missing->Open(core.get(), "nofile.xml"), 0);
  auto unnamed = std::make_unique<GDialog>();
  EXPECT_EQ(unnamed->Open(core.get(), ""), 0);
  auto noRoot = Open("<Window Name='x'/>");
  EXPECT_EQ(opened, 0);
  auto broken = Open("<Dialog><Control Type='PROBE'>");
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(gui_test::ErrorLines(),
            (Lines{
                "unsuccess creating dialog: config file cannot be loaded (dialog nofile.xml)",
                "unsuccess creating dialog: empty config file name (dialog )",
                "unsuccess creating dialog: config file cannot be loaded (dialog d.xml)",
            }));
  // Only the well-formed file without a Dialog root brings up a box. The other three failures,
  // malformed XML among them, are reported as error lines.
  const auto boxes = w32test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "GDialogBuilderNewDataset::BuildDialog\nDialog Node not found!");
  // After a failed build the control data can still be queried and is empty, and no state handler
  // is installed.
  EXPECT_EQ(noRoot->GetControlData()->GetControlCount(), 0);
  EXPECT_EQ(noRoot->GetHandler(GDialogState::kNormal), nullptr);
}

// Every unknown class costs one error line and is replaced, so the dialog still opens, here even
// without a single control.
TEST_F(DialogTest, UnknownStateClassesFallBackToTheStandardOnesInFileOrder) {
  auto dialog = Open(R"(<Dialog StateAppear="x" StateNormal="x" StateDisappear="x" StateWait="x"
                                StateCanDelete="x" StateInvisible="x"/>)");
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(dialog->GetControlData()->GetControlCount(), 0);
  for (int id = GDialogState::kAppear; id <= GDialogState::kInvisible; ++id)
    EXPECT_NE(dialog->GetHandler(id), nullptr);
  const std::string tail = " (dialog d.xml)";
  EXPECT_EQ(gui_test::ErrorLines(),
            (Lines{"unsuccess creating dialog: undeclared class for appear state handler" + tail,
                   "unsuccess creating dialog: undeclared class for normal state handler" + tail,
                   "unsuccess creating dialog: undeclared class for disappear state handler" + tail,
                   "unsuccess creating dialog: undeclared class for wait state handler" + tail,
                   "unsuccess creating dialog: undeclared class for can delete state handler" + tail,
                   "unsuccess creating dialog: undeclared class for invisible state handler" + tail}));
}

// A static label makes a popup only as the first element and only with x or y above zero: (100, 0)
// and (0, 5) qualify, (0, 0) and (-5, -5) do not. A background does so from second place too. An
// unregistered first element uses up the first place, so the label after it no longer counts, and
// BlockBG overrules the rest.
TEST_F(DialogTest, PopupRule) {
  struct Case {
    const char* what;
    std::string controls;
    int blockBG;
    int popup;
  };
  auto control = [](const char* className, int x, int y) {
    return std::string("<Control Type='PROBE' ClassName='") + className + "'><Animator Pos_x='" +
           std::to_string(x) + "' Pos_y='" + std::to_string(y) + "'/></Control>";
  };
  const Case cases[] = {
      {"static label first at the origin", control("GStaticLabel", 0, 0), 0, 0},
      {"static label first at (100, 0)", control("GStaticLabel", 100, 0), 0, 1},
      {"static label first at (0, 5)", control("GStaticLabel", 0, 5), 0, 1},
      {"static label first at a negative place", control("GStaticLabel", -5, -5), 0, 0},
      {"static label second", control("GButton", 0, 0) + control("GStaticLabel", 100, 0), 0, 0},
      {"background anywhere in the list", control("GButton", 0, 0) + control("GBackground", 10, 10), 0, 1},
      {"a skipped first element still counts", "<Control Type='NOPE'/>" + control("GStaticLabel", 100, 0), 0,
       0},
      {"BlockBG keeps it no popup", control("GBackground", 10, 10), 1, 0},
      {"other classes never", control("GButton", 100, 100), 0, 0},
  };
  for (const Case& c : cases) {
    auto dialog = Open("<Dialog BlockBG='" + std::to_string(c.blockBG) + "'>" + c.controls + "</Dialog>");
    ASSERT_EQ(opened, 1) << c.what;
    EXPECT_EQ(dialog->IsPopup(), c.popup) << c.what;
    // Being a popup does not bring the veil by itself: a dialog that has just been opened has
    // none.
    EXPECT_EQ(dialog->HasVeil(), 0) << c.what;
  }
}

TEST_F(DialogTest, ControlsOutliveADialogThatDoesNotOwnThem) {
  auto dialog = Open("<Dialog><Control Type='PROBE' Name='a'/></Dialog>");
  ASSERT_EQ(opened, 1);
  // The flag must be cleared before the dialog goes. Otherwise the dialog and `kept` would both
  // delete the control.
  dialog->GetControlData()->ownsControls = 0;
  std::unique_ptr<GBaseControl> kept(dialog->GetControlData()->GetControl(0));
  dialog.reset();
  EXPECT_EQ(kept->GetName(), "a");
}

// A default name that matches no control is no build error; the dialog opens with no default.
TEST_F(DialogTest, DefaultControlNameThatNamesNothing) {
  auto dialog = Open("<Dialog DefaultControlName='ghost'><Control Type='PROBE' Name='a'/></Dialog>");
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(dialog->GetControlData()->defaultControl, nullptr);
}

// Three overlapping probes: a (0..29), b (10..39) above it, c (20..49) on top.
const char* kThreeProbes = R"xml(<Dialog Name="Three" OkCommand="cmUnLock" DefaultControlName="a">
  <Listeners><Listener Class="Pass"/><Listener Class="Take"/><Listener Class="Pass"/></Listeners>
  <Control Type="PROBE" Name="a" OnClick="cmCancelWait;cmWaitEndState(7)"><Animator Width="30" Height="30"/></Control>
  <Control Type="PROBE" Name="b"><Animator Pos_x="10" Width="30" Height="30"/></Control>
  <Control Type="PROBE" Name="c" WantsKeys="1"><Animator Pos_x="20" Width="30" Height="30"/></Control>
</Dialog>)xml";

// Along x, at y = 5, the probes overlap like this: 5 hits a, 15 hits a and b, 25 hits all three,
// 45 hits c alone. The dialog is a member of the derived class, so it is destroyed before the core
// in the base.
class DialogInputTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = Open(kThreeProbes);
    ASSERT_EQ(opened, 1);
    // Connected before the first state change. The standard appear finishes within SetStateAppear,
    // so the dialog is normal on return, and the calls made on the way are cleared. Tests
    // therefore begin with a, the default control, focused.
    for (const char* name : {"a", "b", "c"}) Probe(*dialog, name)->journal = &journal;
    dialog->SetStateAppear();
    ASSERT_EQ(dialog->IsNormal(), 1);
    journal.clear();
  }
  // Hands over the calls recorded so far and leaves the journal empty for the next step.
  Lines Take() { return std::exchange(journal, {}); }

  std::unique_ptr<GDialog> dialog;
  Lines journal;
};

TEST_F(DialogInputTest, EnteringNormalResetsAllAndFocusesTheDefault) {
  dialog->SetStateWait();
  dialog->SetStateNormal();
  EXPECT_EQ(Take(), (Lines{"a Reset", "b Reset", "c Reset", "a Focus"}));
  EXPECT_EQ(dialog->GetControlData()->focusIndex, 0);
  EXPECT_EQ(dialog->GetControlData()->keyboardControl, nullptr);
}

TEST_F(DialogInputTest, PressGoesToTheTopmostEnabledControlUnderThePoint) {
  EXPECT_EQ(dialog->OnLButtonDown(25, 5), 1);
  // The old focus a is reset, and c also gets the keyboard because it wants keys.
  EXPECT_EQ(Take(), (Lines{"c Down", "a Reset", "c Focus", "c Activate"}));
  EXPECT_EQ(dialog->GetControlData()->keyboardControl, Probe(*dialog, "c"));
  Probe(*dialog, "c")->disabled = 1;
  Probe(*dialog, "c")->pressed = 0;
  EXPECT_EQ(dialog->OnLButtonDown(25, 5), 1);
  // With c disabled the press falls through to b. The reset of c comes last, as it loses the
  // keyboard and not merely the focus.
  EXPECT_EQ(Take(), (Lines{"b Down", "b Focus", "b Activate", "c Reset"}));
  EXPECT_EQ(dialog->GetControlData()->keyboardControl, nullptr);
  // A press that hits nothing answers 0 and leaves the focus on b, index 1.
  EXPECT_EQ(dialog->OnLButtonDown(200, 200), 0);
  EXPECT_EQ(dialog->GetControlData()->focusIndex, 1);
}

// A text field keeps typing through presses that take no keys: on an empty
// area, on a disabled control, on a control that wants none. Any other
// keyboard control (one that wants no keys, or a text field now disabled)
// loses the keyboard to a press on a control.
TEST_F(DialogInputTest, WhereAPressLeavesTheKeyboard) {
  struct Case {
    const char* what;
    const char* holder;    // given the keyboard before the press
    const char* disabled;  // disabled before the press, or null
    int x;
    // A function and not a pointer, since the table is built before the loop; it looks the
    // expected holder up when the case is checked. The lambdas must stay without captures to
    // convert to this type.
    GBaseControl* (*after)(GDialog&);
  };
  auto c = [](GDialog& d) -> GBaseControl* { return Probe(d, "c"); };
  auto none = [](GDialog&) -> GBaseControl* { return nullptr; };
  const Case cases[] = {
      {"text field, empty area", "c", nullptr, 300, c},
      {"text field, the only control there disabled", "c", "a", 5, c},
      {"text field, a control that wants no keys", "c", nullptr, 15, c},
      {"text field, a control under a disabled one", "c", "b", 15, c},
      {"disabled text field, a control that wants no keys", "c", "c", 15, none},
      {"no text field, a control that wants no keys", "b", nullptr, 5, none},
      {"no text field, empty area", "b", nullptr, 300, [](GDialog& d) -> GBaseControl* { return Probe(d, "b"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GDialogData* data = dialog->GetControlData();
    // The cases share one dialog, so what the previous case disabled has to be enabled again.
    for (const char* name : {"a", "b", "c"}) Probe(*dialog, name)->disabled = 0;
    data->SetKeyFocusControl(Probe(*dialog, k.holder));
    if (k.disabled != nullptr) Probe(*dialog, k.disabled)->disabled = 1;
    // Drops whatever handing over the keyboard recorded, so a Reset found below can only come from
    // the press.
    Take();
    dialog->OnLButtonDown(k.x, 5);
    EXPECT_EQ(data->keyboardControl, k.after(*dialog));
    const Lines journal = Take();
    const bool reset = std::find(journal.begin(), journal.end(), std::string(k.holder) + " Reset") != journal.end();
    EXPECT_EQ(reset, k.after(*dialog) == nullptr) << "the holder is reset exactly when it loses the keyboard";
    // Ends the press, so that the next case does not start with the button still down.
    dialog->OnLButtonUp(k.x, 5);
  }
}

TEST_F(DialogInputTest, ReleaseGoesToTheFocusedAndEveryEnabledControlUnderThePoint) {
  dialog->OnLButtonDown(25, 5);
  Probe(*dialog, "b")->disabled = 1;
  Take();
  dialog->OnLButtonUp(5, 5);  // the focused c, then a under the point
  EXPECT_EQ(Take(), (Lines{"c Up", "a Up", "a Focus"}));
  // The release moved the focus to a. No reset of c was recorded, because c still holds the
  // keyboard.
  EXPECT_EQ(dialog->GetControlData()->focusIndex, 0);
  Probe(*dialog, "b")->disabled = 0;
  dialog->OnLButtonUp(25, 5);  // focused a, then c, b and a from the top down
  // c keeps the keyboard from the press, so moving the focus on does not reset it.
  EXPECT_EQ(Take(),
            (Lines{"a Up", "c Up", "a Reset", "c Focus", "b Up", "b Focus", "a Up", "b Reset", "a Focus"}));
  // Each control under the point takes the focus in turn, so it ends on the lowest one, a. As both
  // the focused control and one under the point, a hears the release twice.
  EXPECT_EQ(dialog->GetControlData()->focusIndex, 0);
}

TEST_F(DialogInputTest, AClickRunsTheCommandStringThenAsksTheListenersInOrder) {
  dialog->OnLButtonDown(5, 5);
  dialog->OnLButtonUp(5, 5);
  EXPECT_EQ(gui_test::QueuedNames(*core), (Lines{"cmCancelWait", "cmWaitEndState"}));
  // The second Pass listener is missing from the list: asking stops at the first one that takes
  // the click.
  EXPECT_EQ(listeners->journal, (Lines{"Pass click a", "Take click a"}));
  listeners->journal.clear();
  dialog->OnLButtonDown(15, 5);
  dialog->OnLButtonUp(15, 5);  // b has no command string: the listeners still hear of it
  // Still the two commands of the first click, as nothing here runs the queue.
  EXPECT_EQ(gui_test::QueuedNames(*core).size(), 2u);
  EXPECT_EQ(listeners->journal, (Lines{"Pass click b", "Take click b"}));
}

TEST_F(DialogInputTest, MovesFocusAndLeavingEveryControlRemovesIt) {
  dialog->OnMouseMove(15, 5);
  // The focused control hears the move first, then the topmost one under the point, which takes
  // the focus. Here a is reset, since it does not hold the keyboard.
  EXPECT_EQ(Take(), (Lines{"a Move", "b Move", "a Reset", "b Focus"}));
  dialog->OnMouseMove(500, 500);
  EXPECT_EQ(Take(), (Lines{"b Move", "b Reset"}));
  EXPECT_EQ(dialog->GetControlData()->focusIndex, -1);
}

TEST_F(DialogInputTest, KeysGoToTheKeyboardControlAndEnterRunsTheOkCommand) {
  // Only c lies under x = 45, and it wants keys, so this press gives it the keyboard.
  dialog->OnLButtonDown(45, 5);
  Take();
  EXPECT_EQ(dialog->OnKeyDown(VK_RETURN), 1);
  EXPECT_EQ(dialog->OnChar('x'), 1);
  EXPECT_EQ(dialog->OnKeyUp('X'), 1);
  EXPECT_EQ(Take(), (Lines{"c KeyDown 13", "c Char 120", "c KeyUp 88"}));
  // Enter reached c as a key and also queued the dialog's OkCommand; neither excludes the other.
  EXPECT_EQ(gui_test::QueuedNames(*core), (Lines{"cmUnLock"}));
  Probe(*dialog, "c")->keyResult = 1;
  EXPECT_EQ(dialog->OnKeyDown('A'), 1);
  EXPECT_EQ(dialog->OnKeyDown(VK_ESCAPE), 0);  // no EscCommand
  // A hidden control keeps its place as keyboard control here but is sent no keys.
  Probe(*dialog, "c")->hidden = 1;
  Take();
  dialog->OnKeyDown('A');
  EXPECT_TRUE(Take().empty());
}

// A press on b followed by a release must leave one of the group checked. If no control checks
// itself, the one checked before, a, is checked again.
TEST_F(DialogInputTest, GroupKeepsOneCheckedControl) {
  struct Case {
    const char* what;
    bool bChecksItself;
    int releaseX;
    int aChecked, bChecked;
  };
  const Case cases[] = {
      {"release checks b", true, 15, 0, 1},
      {"release checks nothing: a again", false, 15, 1, 0},
      {"release outside, nothing checks: a again", false, 200, 1, 0},
      {"the pressed b checks itself on a release outside", true, 200, 0, 1},
  };
  for (const Case& c : cases) {
    ProbeControl* a = Probe(*dialog, "a");
    ProbeControl* b = Probe(*dialog, "b");
    // Group, check marks and release behaviour are set anew for each case, as all of them run on
    // the same dialog.
    a->SetGroup(1);
    b->SetGroup(1);
    a->checked = 1;
    b->checked = 0;
    b->checkOnRelease = c.bChecksItself;
    Probe(*dialog, "c")->hidden = 1;
    dialog->OnLButtonDown(15, 5);
    dialog->OnLButtonUp(c.releaseX, 5);
    EXPECT_EQ(a->checked, c.aChecked) << c.what;
    EXPECT_EQ(b->checked, c.bChecked) << c.what;
  }
}

TEST_F(DialogInputTest, DoubleClickReplaysOnlyForControlsThatAskForIt) {
  // Puts the focus on a, which the double click and the right press below rely on.
  dialog->OnMouseMove(5, 5);
  Take();
  EXPECT_EQ(dialog->OnLButtonDblClk(5, 5), 0);
  Probe(*dialog, "a")->SetDblClick(1);
  EXPECT_EQ(dialog->OnLButtonDblClk(5, 5), 1);
  // The double click is replayed as a release and then a press on the control.
  EXPECT_EQ(Take(), (Lines{"a Up", "a Down"}));
  EXPECT_EQ(dialog->OnRButtonDown(25, 5), 1);
  // At x = 25 c is topmost, yet the right press goes to the focused a.
  EXPECT_EQ(Take(), (Lines{"a RDown"}));
}

TEST_F(DialogInputTest, StatesFollowEachOtherAndCanDeleteLeadsNowhere) {
  dialog->SetStateDisappear();
  EXPECT_EQ(dialog->IsCanDelete(), 1);
  // The calls go out in two full rounds, Disappear to all controls and then Hide to all, before
  // SetStateDisappear returns.
  EXPECT_EQ(Take(), (Lines{"a Disappear", "b Disappear", "c Disappear", "a Hide", "b Hide", "c Hide"}));
  dialog->NextState();
  EXPECT_EQ(dialog->IsCanDelete(), 1);
  dialog->SetState(nullptr);
  EXPECT_EQ(dialog->IsCanDelete(), 1);
  // One line from NextState, which finds nothing after the can-delete state, and one from the null
  // state. Both leave the current state as it was.
  EXPECT_EQ(gui_test::ErrorLines(), (Lines{"Setting uninitialized dialog state! (dialog d.xml)",
                                           "Setting uninitialized dialog state! (dialog d.xml)"}));
}

TEST_F(DialogInputTest, ListenersAnswerDialogEventsInOrder) {
  // The result is 1 because Take accepted the event; the Pass listener behind it is not asked.
  // Once the listeners are deleted, the same call answers 0.
  EXPECT_EQ(dialog->DispatchToListeners(3, 4), 1);
  EXPECT_EQ(listeners->journal, (Lines{"Pass event 3,4", "Take event 3,4"}));
  dialog->Notify(Probe(*dialog, "b"));
  EXPECT_EQ(listeners->journal.back(), "Take notify b");
  dialog->DeleteListeners();
  EXPECT_EQ(dialog->DispatchToListeners(3, 4), 0);
}

}  // namespace
