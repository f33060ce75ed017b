// The game's listener factory, entry by entry, and the tab page's test
// listener in a dialog built from its file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/screens/GChatScreens.h"
#include "app/screens/GHtpForm.h"
#include "app/screens/GOptionsWindow.h"
#include "app/screens/GProfileScreens.h"
#include "app/screens/GTopScoresForm.h"
#include "app/core/GUserListenerFactory.h"
#include "gui/core/GListenerFactory.h"
#include "tests/app/GameFixture.h"

namespace {

using app_test::Control;
using app_test::GameTest;
using app_test::TextControl;

// The tests work on a factory that belongs to the running game, so app must be set from Start()
// before Create() is used; Create() reads it without a check.
class ListenerFactoryTest : public GameTest {
 protected:
  // The factory hands back a raw pointer, which the unique_ptr takes over and deletes. For a name
  // it doesn't know the result is an empty pointer, so tests can compare it with nullptr.
  std::unique_ptr<GControlListener> Create(const char* name) {
    return std::unique_ptr<GControlListener>(app->GetListenerFactory()->Create(name));
  }
  GGameApp* app = nullptr;
};

TEST_F(ListenerFactoryTest, EveryNameMakesItsOwnClass) {
  app = Start();
  ASSERT_NE(app->GetListenerFactory(), nullptr);
  struct Entry {
    const char* name;
    // A reference, because std::type_info cannot be copied; typeid objects live until the program
    // ends, so it stays valid.
    const std::type_info& type;
  };
  const Entry kTable[] = {
      {"GTestControlListener", typeid(GTestControlListener)},
      {"GGroupControlListener", typeid(GGroupControlListener)},
      {"GSelectProfileWndControlListener", typeid(GSelectProfileWndControlListener)},
      {"GTop10WndControlListener", typeid(GTop10WndControlListener)},
      {"GChatWndControlListener", typeid(GChatWndControlListener)},
      {"GLoginWndControlListener", typeid(GLoginWndControlListener)},
      {"GSeminarTabControlListener", typeid(GSeminarTabControlListener)},
      {"GNewUserWndControlListener", typeid(GNewUserWndControlListener)},
      {"GEditUserWndControlListener", typeid(GEditUserWndControlListener)},
      {"GHTPWndControlListener", typeid(GHTPWndControlListener)},
      {"GScrolListBoxListener", typeid(GScrolListBoxListener)},
      {"GOptionsWndControlListener", typeid(GOptionsWndControlListener)},
  };
  for (const Entry& e : kTable) {
    SCOPED_TRACE(e.name);
    const std::unique_ptr<GControlListener> listener = Create(e.name);
    // Must come before the typeid check: typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    ASSERT_NE(listener, nullptr);
    // Dereferencing gives the type of the object itself, not GControlListener, so a name wired to
    // a sibling class shows up here.
    EXPECT_EQ(typeid(*listener), e.type);
  }
  // This has to run before the unknown names below, since those put errors in the log.
  EXPECT_EQ(LogErrors(), std::vector<std::string>{}) << "every name is known";

  // Names are compared exactly; what is not in the table is logged.
  const struct {
    const char* name;
    const char* logged;
  } kUnknown[] = {
      {"gSeminarTabControlListener", "Undeclared class user listener: gSeminarTabControlListener"},
      {"GSeminarTabControlListener ", "Undeclared class user listener: GSeminarTabControlListener "},
      {"", "Empty name class user listener"},
      {nullptr, "Empty name class user listener"},
  };
  for (const auto& c : kUnknown) {
    SCOPED_TRACE(c.logged);
    EXPECT_EQ(Create(c.name), nullptr);
    // Guards back(), which is undefined on an empty vector. Comparing just the newest entry keeps
    // the errors of earlier rows out of the way.
    ASSERT_FALSE(LogErrors().empty());
    EXPECT_EQ(LogErrors().back(), c.logged);
  }
}

// A tab page with the seminar listener first and the group test listener
// after it: the seminar listener shows the chosen radio button and takes
// every event that comes with a control, so the later listener never
// moves the page.
class SeminarTabTest : public ListenerFactoryTest {
 protected:
  // Makes a 20 by 20 hit area whose left edge is x and whose top is 100. Radio(1, 200) covers x
  // 200 to 220 and y 100 to 120, so a click at (210, 110) lands inside it.
  static std::string Radio(int i, int x) {
    return "<Control Type='RADIO BUTTON' Name='r" + std::to_string(i) + "'><Animator ID='RADIO' Pos_x='" +
           std::to_string(x) + "' Pos_y='100' Reg_x1='" + std::to_string(x) + "' Reg_y1='100' Reg_x2='" +
           std::to_string(x + 20) + "' Reg_y2='120'/></Control>";
  }
  void SetUp() override {
    ListenerFactoryTest::SetUp();
    Dialog("seminar.xml", "Name='Seminar'",
           "<Control Type='CONTAINER' Name='Page'><Animator/>"
           "<Listeners><Listener Class='GSeminarTabControlListener'/>"
           "<Listener Class='GGroupControlListener'/></Listeners>"
           "<Control Type='RADIO GROUP' Name='RadioGroup1'><Animator/>" +
               Radio(0, 100) + Radio(1, 200) + Radio(2, 300) + "</Control>" +
               Control("TEXT", "lblRadio1", "CanFocus='0' Text='none'",
                       "Pos_x='100' Pos_y='200' Width='100' Height='20'") +
               Control("PROBE", "btnOther", "", "Pos_x='100' Pos_y='300' Width='50' Height='20'") +
               "</Control>");
  }
  // The EXPECTs here don't stop a failing run, so callers check the returned dialog for null.
  // Message boxes are cleared last, so a later check sees just those raised after the dialog is
  // up.
  GDialog* Open() {
    app = Start();
    Frames(2);
    EXPECT_EQ(app->RunCommandNow("cmShowDialog", "seminar.xml"), 1);
    EXPECT_TRUE(FramesUntilTop("Seminar"));
    w32test::ResetMessageBoxes();
    return window->GetTopDialog();
  }
  std::string Shown() {
    GBaseControl* page = Find("Seminar", "Page");
    auto* label = page != nullptr ? dynamic_cast<TextControl*>(page->FindChild("lblRadio1")) : nullptr;
    return label != nullptr ? std::string(label->text.Narrow()) : "<none>";
  }
  static void Click(GDialog* dialog, int x, int y) {
    dialog->OnLButtonDown(x, y);
    dialog->OnLButtonUp(x, y);
  }
};

TEST_F(SeminarTabTest, TheRadioGroupIsShownAndNoLaterListenerIsAsked) {
  GDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  GBaseControl* page = Find("Seminar", "Page");
  ASSERT_NE(page, nullptr);
  const GPoint16 at = page->GetAnimator()->GetPos();
  const struct {
    int x, y;
    const char* shown;
  } kClicks[] = {
      {210, 110, "Selected: 1"},
      {310, 110, "Selected: 2"},
      {125, 310, "Selected: 2"},  // another control of the page leaves the text
      {110, 110, "Selected: 0"},
  };
  // The rows depend on their order. The numbers count radios from 0, so (310, 110) selects 2;
  // (125, 310) then hits btnOther, which spans x 100 to 150 and y 300 to 320, and must leave
  // "Selected: 2" standing.
  for (const auto& c : kClicks) {
    SCOPED_TRACE(c.shown);
    Click(dialog, c.x, c.y);
    EXPECT_EQ(Shown(), c.shown);
  }
  EXPECT_EQ(page->GetAnimator()->GetPos().x, at.x) << "the group listener after it was not asked";
  EXPECT_EQ(page->GetAnimator()->GetPos().y, at.y);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

// Without a control or a group there is nothing to show: the event passes
// on to the next listener.
TEST_F(SeminarTabTest, WithoutAControlOrAGroupTheEventPasses) {
  GDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  GBaseControl* page = Find("Seminar", "Page");
  GBaseControl* radios = page->FindChild("RadioGroup1");
  ASSERT_NE(radios, nullptr);
  // A separate listener called by hand, so its return values can be seen directly; 0 means the
  // event was not taken.
  const std::unique_ptr<GControlListener> listener = Create("GSeminarTabControlListener");
  // The third argument is the control and the fourth the group; these two calls leave out one of
  // them in turn.
  EXPECT_EQ(listener->OnControlEvent(nullptr, nullptr, nullptr, page), 0);
  EXPECT_EQ(listener->OnControlEvent(nullptr, nullptr, radios, nullptr), 0);
  // Notifications pass on even when both control and group are given.
  EXPECT_EQ(listener->OnNotify(nullptr, nullptr, radios, page), 0);
  EXPECT_EQ(listener->OnDialogEvent(dialog, dialog->GetControlData(), 1, 2), 0);
  // The starting text is still there, so none of the calls above wrote to the label.
  EXPECT_EQ(Shown(), "none");
}

}  // namespace
