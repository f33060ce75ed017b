#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/surface/GDibSurface.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogState.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/dialog/StandardDialogStates.h"
#include "host/test/w32test.h"
#include "host/window/EndRequest.h"
#include "host/window/w32keys.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using gui_test::ProbeControl;
using Lines = std::vector<std::string>;

// The stack as a derived window makes it: OnCreate accepts.
class TestStack : public GDialogStack {
 public:
  TestStack() : GDialogStack(&GDibSurface::CreateBackBuffer) {}
  bool OnCreate() override { return true; }
  void OnTopChanged(GDialog* newTop) override { topChanges.push_back(newTop); }
  std::vector<GDialog*> topChanges;
};

// An appear state that keeps playing until the test finishes it.
class HeldAppear : public GDialogState {};

// A command that notes when it runs.
class NoteCommand : public GCommand {
 public:
  NoteCommand(Lines* journal, std::string label) : journal(journal), label(std::move(label)) {}
  int Execute() override {
    journal->push_back(label);
    return 1;
  }
  Lines* journal;
  std::string label;
};

constexpr uint32_t kRed = 0xFF0000;

class DialogStackTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    w32test::ResetMessageBoxes();
    gui_test::RegisterProbes();
    GDialogStateFactory::Instance().Register("HeldAppear",
                                             [] { return static_cast<GDialogState*>(new HeldAppear); });
    ASSERT_TRUE(stack->Create("Quorvel", "Quorvel", 800, 600));
    core = new gui_test::TestCore(stack.get());
    stack->SetApp(core);
    // A full-screen dialog: a black background under a red square.
    Write("full.xml", "Full", "",
          "<Control Type='PROBE' Name='back' CanFocus='0'><Animator Width='800' Height='600' "
          "Colour='0'/></Control>"
          "<Control Type='PROBE' Name='red'>"
          "<Animator Pos_x='10' Pos_y='10' Width='20' Height='20' Colour='16711680'/></Control>");
    Write("popup.xml", "Popup", "",
          "<Control Type='PROBE' Name='pop' ClassName='GBackground'>"
          "<Animator Pos_x='300' Pos_y='300' Width='50' Height='50' Colour='255'/></Control>");
    Write("held.xml", "Held", "StateAppear='HeldAppear'", "<Control Type='PROBE' Name='held'/>");
  }
  void TearDown() override {
    stack.reset();
    w32test::ResetWindows();
  }

  void Write(const char* file, const char* name, const char* keys, const std::string& controls) {
    gui_test::WriteDialogFile(
        folder, file, std::string("<Dialog Name='") + name + "' " + keys + ">" + controls + "</Dialog>");
  }
  // Shows the dialog the way a dialog file's command string does, in one frame.
  GDialog* Show(const char* file) {
    EXPECT_EQ(core->RunCommandString((std::string("cmShowDialog(") + file + ")").c_str()), 0);
    core->GetCommandInvoker()->Execute(-1);
    return stack->GetTopDialog();
  }
  // The topmost control.
  static ProbeControl* Probe(GDialog* dialog) {
    GDialogData* data = dialog->GetControlData();
    return static_cast<ProbeControl*>(data->GetControl(data->GetControlCount() - 1));
  }
  // A pixel of colour `below` under the test core's veil: d + (((255 - p) *
  // a * (s - d)) >> 16) per channel, p = 0, a = 120, s = 0x80.
  static uint32_t Veiled(uint32_t below) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((below >> shift) & 0xFF);
      out |= static_cast<uint32_t>(d + ((255 * GDialog::kVeilAlpha * (0x80 - d)) >> 16)) << shift;
    }
    return out;
  }
  uint32_t Pixel(int x, int y) const {
    const std::vector<uint8_t> shown = w32test::ReadClientPixels(stack->GetHwnd());
    const size_t at = (static_cast<size_t>(y) * 800 + x) * 3;
    return shown[at] | shown[at + 1] << 8 | shown[at + 2] << 16;
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<TestStack> stack = std::make_unique<TestStack>();
  gui_test::TestCore* core = nullptr;  // the stack's
};

TEST_F(DialogStackTest, DialogsAppearWaitAndComeBack) {
  GDialog* full = Show("full.xml");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->IsNormal(), 1);
  EXPECT_EQ(core->GetCommandInvoker()->HasPriorityThreshold(), 0);
  GDialog* popup = Show("popup.xml");
  ASSERT_NE(popup, full);
  EXPECT_EQ(full->IsWait(), 1);
  EXPECT_EQ(popup->IsNormal(), 1);
  EXPECT_EQ(popup->IsPopup(), 1);
  EXPECT_EQ(popup->HasVeil(), 1);
  EXPECT_EQ(full->HasVeil(), 0);
  EXPECT_EQ(stack->FindDialogByName("Full"), full);
  EXPECT_EQ(stack->GetDialogAt(1), popup);
  EXPECT_EQ(stack->GetDialogAt(2), nullptr);

  EXPECT_EQ(stack->PopDialog(), 1);
  EXPECT_EQ(stack->GetTopDialog(), full);
  EXPECT_EQ(full->IsNormal(), 1);
  EXPECT_EQ(stack->PopDialog(), 1);
  EXPECT_EQ(stack->GetTopDialog(), full);
}

TEST_F(DialogStackTest, ClosedDialogIsDeletedNextFrameAndOnlyTheTopIsUpdated) {
  GDialog* full = Show("full.xml");
  GDialog* popup = Show("popup.xml");
  stack->OnUpdate(30);
  EXPECT_EQ(Probe(full)->Count("Update"), 0);
  EXPECT_EQ(Probe(popup)->Count("Update"), 1);

  core->RunCommandString("cmCloseTop");
  stack->OnUpdate(30);  // the command runs: the popup finishes, and is still updated
  EXPECT_EQ(popup->IsCanDelete(), 1);
  EXPECT_EQ(stack->GetDialogCount(), 2);
  std::vector<std::string> journal;
  core->GetCommandInvoker()->Enqueue(new NoteCommand(&journal, "queued"));
  stack->OnUpdate(30);  // deleted; commands run; the top is not updated this frame
  EXPECT_EQ(stack->GetDialogCount(), 1);
  EXPECT_EQ(stack->GetTopDialog(), full);
  EXPECT_EQ(full->IsNormal(), 1);
  EXPECT_EQ(journal, Lines{"queued"});
  EXPECT_EQ(Probe(full)->Count("Update"), 0);
  stack->OnUpdate(30);
  EXPECT_EQ(Probe(full)->Count("Update"), 1);
  EXPECT_EQ(stack->topChanges, (std::vector<GDialog*>{popup, full}));
}

TEST_F(DialogStackTest, TopDialogIsDrawnAndPresented) {
  Show("full.xml");
  stack->OnUpdate(30);
  EXPECT_EQ(Pixel(15, 15), kRed);
  EXPECT_EQ(Pixel(29, 29), kRed);
  EXPECT_EQ(Pixel(30, 30), 0u);
  Show("popup.xml");
  stack->OnUpdate(30);
  EXPECT_EQ(Pixel(320, 320), 0x0000FFu);  // the popup's look over its veil
  // The dialog below, under the grey veil (0x808080, opaque, alpha 120),
  // blended as a plane-alpha blit blends, on every row of the window.
  EXPECT_EQ(Pixel(15, 15), Veiled(kRed));
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 0}, std::pair{400, 300}, std::pair{0, 599},
                             std::pair{799, 599}}) {
    EXPECT_EQ(Pixel(x, y), Veiled(0)) << x << ", " << y;
  }
  core->RunCommandString("cmCloseTop");
  for (int frame = 0; frame < 3; ++frame) stack->OnUpdate(30);
  EXPECT_EQ(Pixel(15, 15), kRed);  // uncovered and redrawn in full
  EXPECT_EQ(Pixel(320, 320), 0u);
}

TEST_F(DialogStackTest, AppearingDialogHoldsBackOrdinaryCommands) {
  Show("full.xml");
  GDialog* held = Show("held.xml");
  ASSERT_EQ(held->IsAppear(), 1);
  GCommandInvoker* invoker = core->GetCommandInvoker();
  EXPECT_EQ(invoker->HasPriorityThreshold(), 1);
  EXPECT_EQ(invoker->GetPriorityThreshold(), GCommand::kHighPriority);
  core->RunCommandString("cmWaitEndState(3);cmRepaintTopDialog");
  stack->OnUpdate(30);
  ASSERT_EQ(invoker->GetQueueCount(), 1);  // the repaint has the high priority
  EXPECT_STREQ(invoker->GetQueued(0)->GetName().Text(), "cmWaitEndState");
  held->GetCurrentState()->Finish();  // the appear ends and lifts the threshold
  EXPECT_EQ(held->IsNormal(), 1);
  stack->OnUpdate(30);
  EXPECT_EQ(invoker->GetQueueCount(), 0);
  EXPECT_EQ(invoker->GetPriorityThreshold(), 3);
}

TEST_F(DialogStackTest, DisappearingAndClosingByName) {
  GDialog* full = Show("full.xml");
  Show("popup.xml");
  core->RunCommandString("cmDisappearDialog(Full);cmCloseDialog(Nobody);cmCloseDialog(Popup)");
  core->GetCommandInvoker()->Execute(-1);
  EXPECT_EQ(full->IsCanDelete(), 1);  // the standard disappear finishes at once
  EXPECT_EQ(stack->GetTopDialog()->IsCanDelete(), 1);
  EXPECT_EQ(core->GetCommandInvoker()->HasPriorityThreshold(), 0);
  stack->OnUpdate(30);
  EXPECT_EQ(stack->GetDialogCount(), 0);
  EXPECT_EQ(stack->GetTopDialog(), nullptr);
  stack->OnUpdate(30);  // nothing left: nothing happens
  stack->OnLButtonDown(1, 1);
}

TEST_F(DialogStackTest, CloseDialogWithoutANamePopsAtOnce) {
  Show("full.xml");
  Show("popup.xml");
  core->RunCommandString("cmCloseDialog");
  core->GetCommandInvoker()->Execute(-1);
  EXPECT_EQ(stack->GetDialogCount(), 1);
  EXPECT_STREQ(stack->GetTopDialog()->GetName().Narrow(), "Full");
}

TEST_F(DialogStackTest, FailedShowDeletesTheDialog) {
  EXPECT_EQ(core->RunCommandString("cmShowDialog(missing.xml)"), 0);
  core->GetCommandInvoker()->Execute(-1);
  EXPECT_EQ(stack->GetDialogCount(), 0);
  EXPECT_EQ(gui_test::ErrorLines(),
            Lines{"unsuccess creating dialog: config file cannot be loaded (dialog missing.xml)"});
}

// Once the program is asked to end, a screen that a command would open is
// not opened (the end waits for nothing), and the ones up stay as they are.
TEST_F(DialogStackTest, NoDialogOpensOnceAnEndIsRequested) {
  Show("full.xml");
  host::RequestEnd(SIGTERM);
  core->RunCommandString("cmShowDialog(popup.xml)");
  core->GetCommandInvoker()->Execute(-1);
  host::ResetEndRequest();
  EXPECT_EQ(stack->GetDialogCount(), 1);
  EXPECT_STREQ(stack->GetTopDialog()->GetName().Narrow(), "Full");
  Show("popup.xml");
  EXPECT_EQ(stack->GetDialogCount(), 2);
}

// A frame takes one left press and one release. A click that comes after
// them (the player clicked again before the frame ended: at once after a
// box the first click opened, or while the machine left the game no time
// for a frame) waits, with the mouse input after it and in order, for the
// frames that follow; none is lost.
TEST_F(DialogStackTest, OneLeftPressAndOneReleasePerFrameTheRestLater) {
  GDialog* full = Show("full.xml");
  ProbeControl* red = Probe(full);
  Lines journal;
  red->journal = &journal;
  auto mouse = [&journal] {
    Lines calls;
    for (const std::string& line : journal)
      if (line == "red Down" || line == "red Up" || line == "red Move") calls.push_back(line);
    journal.clear();
    return calls;
  };
  stack->OnLButtonDown(15, 15);
  stack->OnLButtonUp(15, 15);
  stack->OnLButtonDown(15, 15);
  stack->OnMouseMove(16, 16);
  stack->OnLButtonUp(16, 16);
  stack->OnMouseMove(17, 17);
  stack->OnMouseMove(18, 18);
  // The focused control and the one under the point: one release.
  EXPECT_EQ(mouse(), (Lines{"red Down", "red Up", "red Up"}));
  stack->OnUpdate(30);
  EXPECT_EQ(mouse(), (Lines{"red Down", "red Move", "red Up", "red Up", "red Move"}))
      << "the second click in the frame that follows, the moves in their places";
  stack->OnLButtonDown(15, 15);
  stack->OnMouseMove(16, 16);
  EXPECT_TRUE(mouse().empty()) << "this frame's press was the held one";
  stack->OnUpdate(30);
  EXPECT_EQ(mouse(), (Lines{"red Down", "red Move"}));
  // An inactive window runs no frames; what it held meanwhile is old once
  // it is activated again.
  stack->OnLButtonDown(15, 15);
  stack->OnActivate();
  stack->OnUpdate(30);
  EXPECT_TRUE(mouse().empty()) << "a click held from before the activation";
}

TEST_F(DialogStackTest, ClipboardKeysGoThroughTheSystemClipboard) {
  GDialog* full = Show("full.xml");
  ProbeControl* red = Probe(full);
  stack->OnMouseMove(15, 15);  // focuses it
  red->copyText = "copied text";
  stack->OnKeyDown(0x8000);
  char text[64] = {};
  stack->GetClipboardText(text, sizeof text);
  EXPECT_STREQ(text, "copied text");
  red->copyText.clear();
  stack->SetClipboardText("kept", 0);
  EXPECT_EQ(full->OnKeyDown(0x8000), 0);
  stack->GetClipboardText(text, sizeof text);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(full->OnKeyDown(0x8001), 1);
  EXPECT_EQ(red->pasted, "kept");
  red->disabled = 1;
  red->pasted.clear();
  full->OnKeyDown(0x8001);
  EXPECT_EQ(red->pasted, "");
}

TEST_F(DialogStackTest, ReloadRebuildsEveryDialogAndClosesWhenNoneIsLeft) {
  GDialog* full = Show("full.xml");
  GDialog* popup = Show("popup.xml");
  ProbeControl* before = Probe(full);
  EXPECT_EQ(stack->ReloadDialogs(), 1);
  EXPECT_NE(Probe(full), before);
  EXPECT_EQ(full->IsWait(), 1);
  EXPECT_EQ(popup->IsNormal(), 1);
  EXPECT_EQ(stack->GetTopDialog(), popup);
  EXPECT_EQ(popup->HasVeil(), 1);

  full->SetStateCanDelete();
  popup->SetStateCanDelete();
  EXPECT_EQ(stack->ReloadDialogs(), 0);
  EXPECT_EQ(stack->GetDialogCount(), 0);
  MSG msg;
  bool quit = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    quit = quit || msg.message == WM_QUIT;
    DispatchMessageA(&msg);
  }
  EXPECT_FALSE(IsWindow(stack->GetHwnd()) && !quit);
}

}  // namespace
