// Text edits and their TrueType look: editing rules, caret keys, typed and
// pasted characters, scrolling, the caret's blink, keyboard ownership and
// texts longer than a 16-bit index.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface/GDibSurface.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/text/GTextEdit.h"
#include "gui/text/GTextEditAnimator.h"
#include "host/test/w32test.h"
#include "host/window/w32keys.h"
#include "tests/gui/TextTestSupport.h"

namespace {

using text_test::Make;
using Lines = std::vector<std::string>;

// Builds the XML of one edit: `keys` become attributes of the control, `animator` those of its
// look. The name e is fixed because tests expect it in "notify e" and as the dialog's default
// control.
std::string Edit(const std::string& keys, const std::string& animator = "Width='100' Height='20'") {
  return "<Control Type='TEXTEDIT' Name='e' " + keys + "><Animator " + animator + "/></Control>";
}

// Tests get a focused edit from Active, send characters through Type or the edit's own handlers,
// then compare Text, the whole content, with what Look shows of it. Members are destroyed in
// reverse order, so the core goes before the folder, the registry snapshot and the fixed face it
// was made under.
class TextEditTest : public testing::Test {
 protected:
  // Returns an edit that already owns the keyboard: Focus takes it from the edit that had it
  // before, so of two edits made in a row the second is active.
  std::unique_ptr<GTextEdit> Active(const std::string& keys,
                                    const std::string& animator = "Width='100' Height='20'") {
    auto edit = Make<GTextEdit>(Edit(keys, animator), &sink);
    // An ASSERT needs a function that returns void, so a failed build is only recorded here and
    // the null pointer is handed on to the test.
    EXPECT_NE(edit, nullptr);
    if (edit != nullptr) {
      edit->SetCore(core.get());
      edit->Focus();
    }
    return edit;
  }
  // Sends one 16-bit unit per call and ignores the result, so refused characters show up only as
  // missing from the text. An edit whose core has a window takes the character from the window's
  // last key instead of this argument.
  static void Type(GTextEdit& edit, const std::u16string& text) {
    for (char16_t c : text) edit.OnChar(c);
  }
  static std::u16string Text(GTextEdit& edit) { return std::u16string(edit.GetText().Wide()); }
  // Only for edits that got a look: one whose box is too small has a null animator, which must be
  // checked through GetAnimator.
  static GTextEditAnimator& Look(GTextEdit& edit) {
    return *dynamic_cast<GTextEditAnimator*>(edit.GetAnimator());
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  text_test::FixedFaceScope face{10, 15};
  std::unique_ptr<text_test::TextCore> core = std::make_unique<text_test::TextCore>();
  text_test::RecordingSink sink;
};

TEST_F(TextEditTest, AcceptedCharacters) {
  struct Case {
    const char* keys;
    std::u16string typed;
    std::u16string expected;
  };
  // A MaxTextLength of 0 sets no limit. Filter lists the characters refused and Mask the only ones
  // allowed; with both, a character must pass each, so 'abc' without 'b' leaves "ac" of "abcd".
  const Case cases[] = {
      {"MaxTextLength='3'", u"abcd", u"abc"},    {"MaxTextLength='0'", u"abcdefgh", u"abcdefgh"},
      {"Filter='0123456789'", u"a1b2", u"ab"},   {"Mask='0123456789'", u"a1b2", u"12"},
      {"Mask='abc' Filter='b'", u"abcd", u"ac"}, {"", u"\u00e9\u0436 z", u"\u00e9\u0436 z"},
      {"", u"a\tb\u007fc\u0085", u"abc"},  // control characters are refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto edit = Active(c.keys);
    Type(*edit, c.typed);
    EXPECT_EQ(Text(*edit), c.expected);
  }
}

// The caret is the index of the character before it: -1 at the start, length - 1 at the end. One
// edit runs through all the steps, so each row starts from the text and caret the previous row
// left.
TEST_F(TextEditTest, CaretKeys) {
  struct Step {
    int key;  // 0: type `typed`
    std::u16string typed;
    // Compared for key rows only; a typing row's value is not looked at.
    int result;
    std::u16string text;
    int caret;
  };
  // Back removes the character at the caret and Delete the one after it. In "xabcy" with caret 3,
  // Back takes the c and leaves caret 2, then Delete takes the y at index 3. Delete with nothing
  // to remove still returns 1, Back returns 0. Space as a key is taken but inserts nothing, since
  // its blank comes as a character.
  const Step steps[] = {
      {0, u"abc", 1, u"abc", 2},      {VK_HOME, u"", 1, u"abc", -1},
      {0, u"x", 1, u"xabc", 0},       {VK_END, u"", 1, u"xabc", 3},
      {0, u"y", 1, u"xabcy", 4},      {VK_DELETE, u"", 1, u"xabcy", 4},  // nothing after the caret
      {VK_LEFT, u"", 1, u"xabcy", 3}, {VK_BACK, u"", 1, u"xaby", 2},
      {VK_DELETE, u"", 1, u"xab", 2}, {VK_HOME, u"", 1, u"xab", -1},
      {VK_BACK, u"", 0, u"xab", -1},  // nothing before the caret
      {VK_DELETE, u"", 1, u"ab", -1}, {VK_RIGHT, u"", 1, u"ab", 0},
      {VK_SPACE, u"", 1, u"ab", 0},   {'Q', u"", 0, u"ab", 0},
  };
  auto edit = Active("");
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.key) + " " + GWideString(s.typed.c_str()).Narrow());
    if (s.key == 0) {
      Type(*edit, s.typed);
    } else {
      EXPECT_EQ(edit->OnKeyDown(s.key), s.result);
    }
    EXPECT_EQ(Text(*edit), s.text);
    EXPECT_EQ(Look(*edit).GetCaret(), s.caret);
  }
}

TEST_F(TextEditTest, ChangesRunTheChangeCommandAndInactiveEditsTakeNothing) {
  auto edit = Active("OnChange='cmUnLock'");
  // Each accepted character queues the command and notifies the sink once, hence two entries of
  // each.
  Type(*edit, u"ab");
  EXPECT_EQ(gui_test::QueuedNames(*core), (Lines{"cmUnLock", "cmUnLock"}));
  EXPECT_EQ(sink.events, (Lines{"notify e", "notify e"}));
  edit->Reset();
  EXPECT_EQ(edit->IsActive(), 0);
  EXPECT_EQ(edit->OnChar('c'), 0);
  EXPECT_EQ(edit->OnKeyDown(VK_BACK), 0);
  EXPECT_EQ(edit->Paste("zz", 2), 0);
  EXPECT_EQ(Text(*edit), u"ab");
  // A click places the caret and activates the edit.
  EXPECT_EQ(edit->OnLButtonDown(2 + 10 + 3, 10), 1);
  EXPECT_EQ(edit->IsActive(), 1);
  // The click at x 15 is 13 pixels past the 2-pixel inset, 3 into the b. The nearest gap is the
  // one after the a, so the caret is 0 and the X lands between the two.
  EXPECT_EQ(Look(*edit).GetCaret(), 0);
  Type(*edit, u"X");
  EXPECT_EQ(Text(*edit), u"aXb");
}

// Enter in an empty edit is the dialog's; in a non-empty one the edit's.
TEST_F(TextEditTest, EnterReachesTheDialogOnlyFromAnEmptyEdit) {
  // The dialog and the edit carry different commands, so the name found in the queue tells which
  // of them handled Enter.
  gui_test::WriteDialogFile(folder, "d.xml",
                            "<Dialog Name='D' OkCommand='cmUnLock' DefaultControlName='e'>" +
                                Edit("OnClick='cmCancelWait'") + "</Dialog>");
  auto dialog = std::make_unique<GDialog>();
  ASSERT_EQ(dialog->Open(core.get(), "d.xml"), 1);
  dialog->SetStateAppear();
  ASSERT_EQ(dialog->IsNormal(), 1);
  auto* edit = dynamic_cast<GTextEdit*>(dialog->GetControlData()->FindControl("e"));
  ASSERT_NE(edit, nullptr);
  dialog->OnLButtonDown(5, 5);
  EXPECT_EQ(edit->IsActive(), 1);
  dialog->OnKeyDown(VK_RETURN);
  EXPECT_EQ(gui_test::QueuedNames(*core), (Lines{"cmUnLock"}));
  core->GetCommandInvoker()->Execute(-1);
  dialog->OnChar('a');
  EXPECT_EQ(Text(*edit), u"a");
  dialog->OnKeyDown(VK_RETURN);
  const Lines queued = gui_test::QueuedNames(*core);
  // Counts this one command instead of comparing the whole queue, so other entries do not matter.
  EXPECT_EQ(std::count(queued.begin(), queued.end(), "cmCancelWait"), 1);
}

// A real window, whose last key the edit reads. With `routed`, the window
// hands every character to the edit, as the dialog stack does to the focused
// edit of the top dialog.
class TypingWindow : public GDialogStack {
 public:
  // Takes over an edit made with the fixture's core and gives it a new core tied to this window;
  // that is how the edit comes to read this window's last key.
  TypingWindow(std::unique_ptr<GTextEdit> typedInto, bool routed)
      : GDialogStack(&GDibSurface::CreateBackBuffer), edit(std::move(typedInto)), routed(routed) {
    w32test::ResetWindows();
    created = Create("Quorvel", "Quorvel", 800, 600);
    core = std::make_unique<text_test::TextCore>("", this);
    edit->SetCore(core.get());
  }
  // The order matters: the edit points to the core, and the core was given this window. Left to
  // the members' own destruction, the core would go first, being declared after the edit.
  ~TypingWindow() override {
    edit.reset();
    core.reset();
    w32test::ResetWindows();
  }
  bool OnCreate() override { return true; }
  // Without routing the character is dropped here, and the test itself decides when the edit reads
  // the key.
  void OnChar(int ch) override {
    if (routed) edit->OnChar(ch);
  }
  // Removes and dispatches messages until the queue is empty; the null handle takes those of every
  // window of this thread.
  void DispatchAll() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  std::unique_ptr<GTextEdit> edit;
  // A constructor cannot return the result of Create, so tests assert this before they inject
  // anything.
  bool created = false;

 private:
  std::unique_ptr<text_test::TextCore> core;
  bool routed;
};

TEST_F(TextEditTest, TypedCharactersComeWholeFromTheWindowsLastKey) {
  TypingWindow window(Active(""), false);
  ASSERT_TRUE(window.created);
  constexpr int kKeyE = 8;  // the E key: a layout may type it as anything
  // One key gives a two-byte Latin letter, a two-byte Cyrillic one and a plain ASCII one, so the
  // text can come neither from the key code nor from a single byte.
  for (const char* utf8 : {"\xc3\xa9", "\xd0\xb6", "q"}) {
    w32test::InjectKey(window.GetHwnd(), kKeyE, true, {});
    w32test::InjectText(window.GetHwnd(), utf8);
    // The window must have handled the key before OnChar is called, since the edit asks the window
    // for the character.
    window.DispatchAll();
    window.edit->OnChar('?');  // the argument is not what was typed
    w32test::InjectKey(window.GetHwnd(), kKeyE, false, {});
  }
  EXPECT_EQ(Text(*window.edit), u"\u00e9\u0436q");
}

// Keys typed faster than the program takes them are pumped together before
// it handles the first: each character still comes from its own key, with
// the Shift state it was typed with.
TEST_F(TextEditTest, KeysTypedWithinOneFrameKeepTheirOwnCharacters) {
  TypingWindow window(Active(""), true);
  ASSERT_TRUE(window.created);
  constexpr int kKeyA = 4, kKeyE = 8, kKeyN = 17, kLeftShift = 225;
  const HWND hwnd = window.GetHwnd();
  w32test::Modifiers shift;
  shift.shift = true;
  // Only injects press, text and release; nothing is dispatched until the whole word is in.
  const auto type = [hwnd](int key, const char* utf8, w32test::Modifiers mods) {
    w32test::InjectKey(hwnd, key, true, mods);
    w32test::InjectText(hwnd, utf8);
    w32test::InjectKey(hwnd, key, false, mods);
  };
  w32test::InjectKey(hwnd, kLeftShift, true, shift);
  type(kKeyA, "A", shift);
  w32test::InjectKey(hwnd, kLeftShift, false, {});
  type(kKeyN, "n", {});
  type(kKeyE, "\xc3\xa9", {});
  type(kKeyN, "n", {});
  // The first dispatch comes after all four characters were injected. An edit that looked only at
  // the newest key would give "nnnn"; the repeated N key also shows that equal keys are not
  // merged.
  window.DispatchAll();
  EXPECT_EQ(Text(*window.edit), u"An\u00e9n");
}

TEST_F(TextEditTest, PasteTakesUtf8WithoutControlCharactersOrSplitCharacters) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"name", u"name"},
      {"a\r\nb\tc", u"abc"},
      {"\xc3\xa9t\xc3\xa9 \xd0\xb6", u"\u00e9t\u00e9 \u0436"},
      {"ab\xd0", u"ab"},                              // cut at the end: dropped, not split
      {"ab\xe2\x82", u"ab"},                          // likewise a three-byte one
      {"\x82z\xc3(", u"z("},                          // stray continuation, broken pair
      {"\xe2\x82\xac\xf0\x9f\x98\x80!", u"\u20ac!"},  // outside 16 bits: skipped whole
      {"\xc0\xaf\xe0\x80\xafok", u"ok"},              // overlong forms
      {std::string("a\0b", 3), u"a"},                 // the terminator ends the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto edit = Active("");
    // Returns 1 even when part of the bytes was dropped.
    EXPECT_EQ(edit->Paste(c.bytes.data(), static_cast<int>(c.bytes.size())), 1);
    EXPECT_EQ(Text(*edit), c.expected);
    EXPECT_EQ(Look(*edit).GetCaret(), static_cast<int>(c.expected.size()) - 1);
  }
  // The x leaves room for three more. Refused dashes do not use up that room, so a, b and c go in
  // before the x, the d no longer fits, and the caret stays on the c at index 2.
  auto limited = Active("MaxTextLength='4' Filter='-'");
  Type(*limited, u"x");
  limited->OnKeyDown(VK_HOME);
  limited->Paste("a-b-c-d", 7);
  EXPECT_EQ(Text(*limited), u"abcx");
  EXPECT_EQ(Look(*limited).GetCaret(), 2);
  EXPECT_EQ(limited->Paste(nullptr, 3), 0);
  EXPECT_EQ(limited->Paste("abc", 0), 0);
}

TEST_F(TextEditTest, ScrollingKeepsTheCaretInsideAndPasswordsShowStars) {
  auto edit = Active("", "Pos_x='50' Pos_y='40' Width='100' Height='20'");
  GTextEditAnimator& look = Look(*edit);
  for (int i = 0; i < 30; ++i) {
    Type(*edit, std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    const int caretX = look.GetCaretSprite().x.ToInt();
    // The box covers the pixels 50 to 149, and the caret must stay in it after every character,
    // not just at the end.
    ASSERT_GE(caretX, 50);
    ASSERT_LE(caretX, 149);
  }
  // 96 pixels between the insets hold 9 characters of 10.
  EXPECT_EQ(look.GetWindow().count, 9);
  // 30 characters less the 9 visible ones: the window starts at 21, and the label holds just that
  // part of the text.
  EXPECT_EQ(look.GetWindow().first, 21);
  EXPECT_EQ(look.GetLabel().GetText(), GWideString(Text(*edit).substr(21).c_str()));
  edit->OnKeyDown(VK_HOME);
  EXPECT_EQ(look.GetWindow().first, 0);
  // The box's corner at 50, 40 plus the 2-pixel insets.
  EXPECT_EQ(look.GetCaretSprite().x.ToInt(), 52);
  EXPECT_EQ(look.GetCaretSprite().y.ToInt(), 42);

  auto secret = Active("", "Width='100' Height='20' PasswordChar='*'");
  // The accented letter is one unit, so six characters give six stars, while GetText still returns
  // what was typed.
  Type(*secret, u"s\u00e9cret");
  EXPECT_EQ(Look(*secret).GetLabel().GetText(), "******");
  EXPECT_EQ(Text(*secret), u"s\u00e9cret");
}

TEST_F(TextEditTest, CaretBlinksElevenOnElevenOff) {
  auto edit = Active("");
  GCaretSprite& caret = Look(*edit).GetCaretSprite();
  ASSERT_TRUE(caret.HasImage());
  std::vector<int> runs;
  int previous = caret.visible;
  int run = 0;
  for (int i = 0; i < 100; ++i) {
    edit->Update();
    if (caret.visible == previous) {
      ++run;
    } else {
      runs.push_back(run);
      run = 1;
      previous = caret.visible;
    }
  }
  ASSERT_GE(runs.size(), 5u);
  // Run 0 is skipped because it began before the loop and may be cut short; the run still going at
  // the end is never stored.
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i], 11) << "run " << i;
  // Deactivated: hidden at once and for good.
  while (caret.visible == 0) edit->Update();
  // The caret was just made visible, so its being hidden now is the work of Reset and not a phase
  // of the blink. The 30 further updates span more than a full cycle of 22.
  edit->Reset();
  EXPECT_EQ(caret.visible, 0);
  for (int i = 0; i < 30; ++i) edit->Update();
  EXPECT_EQ(caret.visible, 0);
}

TEST_F(TextEditTest, ASecondEditTakesTheKeyboardAndAHardMarkedFirstKeepsBlinking) {
  for (int hard : {0, 1}) {
    SCOPED_TRACE(hard);
    auto first = Active("HardMarker='" + std::to_string(hard) + "'");
    auto second = Active("");
    EXPECT_EQ(first->IsActive(), 0);
    EXPECT_EQ(second->IsActive(), 1);
    EXPECT_EQ(GTextEdit::GetActive(), second.get());
    EXPECT_EQ(first->OnChar('a'), 0);
    EXPECT_EQ(second->OnChar('b'), 1);
    // The expected value is the marker itself: an ordinary edit stops blinking when it loses the
    // keyboard, a hard-marked one goes on.
    EXPECT_EQ(Look(*first).GetCaretSprite().IsBlinking(), hard);
    EXPECT_EQ(Look(*second).GetCaretSprite().IsBlinking(), 1);
    // Clicked, the first takes the keyboard back.
    EXPECT_EQ(first->OnLButtonDown(5, 10), 1);
    EXPECT_EQ(GTextEdit::GetActive(), first.get());
    EXPECT_EQ(Look(*second).GetCaretSprite().IsBlinking(), 0);
    // Leaving its state does not take the keyboard from a hard-marked edit.
    first->Reset();
    EXPECT_EQ(first->IsActive(), hard);
    EXPECT_EQ(Look(*first).GetCaretSprite().IsBlinking(), hard);
  }
  // In the second round the first edit was still active after Reset, so only its destruction can
  // have cleared the pointer.
  EXPECT_EQ(GTextEdit::GetActive(), nullptr);  // cleared by the edits' destructors
}

TEST_F(TextEditTest, HundredThousandCharactersKeepEveryIndexPositive) {
  auto edit = Active("");
  GTextEditAnimator& look = Look(*edit);
  const std::string chunk(2047, 'x');
  int pasted = 0;
  // Stops at the first multiple of 2047 past the limit: 49 pastes, 100303 characters, and 100305
  // with the y and z.
  while (pasted < 100000) {
    edit->Paste(chunk.data(), static_cast<int>(chunk.size()));
    pasted += 2047;
  }
  Type(*edit, u"yz");
  const int length = edit->GetText().Length();
  EXPECT_EQ(length, pasted + 2);
  EXPECT_EQ(look.GetCaret(), length - 1);
  EXPECT_GT(look.GetWindow().first, 32767);
  // The visible part ends exactly at the last character, so the label's last one is the z.
  EXPECT_EQ(look.GetWindow().first + look.GetWindow().count, length);
  EXPECT_EQ(look.GetLabel().GetText().At(look.GetLabel().GetText().Length() - 1), u'z');
  EXPECT_LE(look.GetCaretSprite().x.ToInt(), 99);
  edit->OnKeyDown(VK_BACK);
  EXPECT_EQ(edit->GetText().Length(), length - 1);
  edit->OnKeyDown(VK_HOME);
  EXPECT_EQ(look.GetWindow().first, 0);
  edit->OnKeyDown(VK_END);
  // One character was removed since `length` was taken, so the last index is now length - 2.
  EXPECT_EQ(look.GetCaret(), length - 2);
  EXPECT_GE(look.GetCaretSprite().x.ToInt(), 0);
}

TEST_F(TextEditTest, LooksWithoutABoxAndCaretsWithoutAFreeSlot) {
  for (const char* animator : {"Width='1' Height='20'", "Width='100' Height='0'", "Width='-5' Height='-5'"}) {
    SCOPED_TRACE(animator);
    auto edit = Active("", animator);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetAnimator(), nullptr);
    // Without a look the typed character still counts as handled, while Paste returns 0; the text
    // stays empty either way.
    EXPECT_EQ(edit->OnChar('a'), 1);  // taken, but there is nowhere to put it
    EXPECT_EQ(edit->Paste("abc", 3), 0);
    EXPECT_TRUE(edit->GetText().IsEmpty());
  }
  const Lines errors = gui_test::ErrorLines();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "GTextEditAnimator needs a Width and Height above 1"),
            errors.end());

  // Insets taller than the box still leave a caret one pixel high.
  auto thin = Active("", "Width='100' Height='4' TabTop='3' TabBottom='3'");
  // 4 pixels less insets of 3 and 3 would be -2; the height is held at 1.
  EXPECT_EQ(Look(*thin).GetCaretSprite().GetHeight(), 1);

  GImageSlots* slots = core->GetBitmapStore()->GetSlots();
  // Takes every free image slot until Put returns a negative number, so the next edit finds none
  // for its caret.
  while (slots->Put(4, 4, 0, 2, nullptr, nullptr, -1) >= 0) {
  }
  auto edit = Active("");
  GCaretSprite& caret = Look(*edit).GetCaretSprite();
  EXPECT_FALSE(caret.HasImage());
  // 40 updates are more than a full blink cycle, so a caret without an image is shown in neither
  // half. Editing works without it.
  for (int i = 0; i < 40; ++i) {
    edit->Update();
    ASSERT_EQ(caret.visible, 0);
  }
  Type(*edit, u"ok");
  EXPECT_EQ(Text(*edit), u"ok");
}

}  // namespace
