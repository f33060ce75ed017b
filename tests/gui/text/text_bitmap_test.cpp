// The bitmap-font label and edit looks, over a font that qfont renders from
// DejaVu for the test: capacities, insets, states and the edit's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font/GBmpTextSprite.h"
#include "graphics/sprite/GSprite.h"
#include "gui/text/GBmpTextEdit.h"
#include "gui/text/GBmpTextLabel.h"
#include "gui/text/GTextColumn.h"
#include "gui/text/GTextEdit.h"
#include "host/window/w32keys.h"
#include "tests/gui/TextTestSupport.h"

namespace {

using text_test::Make;

class BitmapTextTest : public testing::Test {
 protected:
  void SetUp() override {
    // Lower-case letters only: every glyph takes a slot of the core's small store.
    ASSERT_TRUE(core->LoadFonts("dir strips\nfont Main " + text_test::kDejaVu + " 14 index=1 chars=97-122\n"))
        << quorvel_test::TempFolder::Read("qfont.txt");
    ASSERT_NE(core->GetBmpFontManager()->FindFont(GWideString("Main")), nullptr);
  }
  // Counts the glyph sprites that can be seen: present, visible and with a frame of 0 or above.
  // The capacity bounds the walk, and slots without a sprite are skipped.
  static int ShownGlyphs(const GBmpTextSprite& text) {
    int shown = 0;
    for (int i = 0; i < text.GetCapacity(); ++i) {
      const GSprite* glyph = text.GetGlyphSprite(i);
      if (glyph != nullptr && glyph->visible != 0 && glyph->frame.ToInt() >= 0) ++shown;
    }
    return shown;
  }

  // The core is declared last and so is destroyed before the snapshot and the folder.
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<text_test::TextCore> core = std::make_unique<text_test::TextCore>();
};

TEST_F(BitmapTextTest, LabelShowsAtMostItsCapacity) {
  struct Case {
    const char* keys;
    int capacity;
    const char* text;
    int shown;
  };
  // Without MaxTextLength a label holds 15 glyphs, so five of the 20 letters are left out. A text
  // shorter than the capacity leaves the remaining slots unseen.
  const Case cases[] = {
      {"", 15, "abcdefghijklmnopqrst", 15},
      {"MaxTextLength='5'", 5, "abcdefgh", 5},
      {"", 15, "abc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto label = Make<GTextLabel>(
        std::string("<Control Type='TEXT LABEL' Name='l'><Animator Class='GStBmpTextLabelAnimator' "
                    "Fontname='Main' Translate='0' ") +
        c.keys + "/></Control>");
    ASSERT_NE(label, nullptr);
    auto* look = dynamic_cast<GStBmpTextLabelAnimator*>(label->GetAnimator());
    ASSERT_NE(look, nullptr);
    // Glyphs are counted once the label has appeared; OnDisappear at the end brings the count back
    // to 0.
    label->OnAppear();
    label->SetText(GWideString(c.text));
    EXPECT_EQ(look->GetTextSprite()->GetCapacity(), c.capacity);
    EXPECT_EQ(ShownGlyphs(*look->GetTextSprite()), c.shown);
    // The label keeps the whole text; only the glyphs shown are cut to the capacity.
    EXPECT_EQ(label->GetText(), c.text);
    // Disabled, a bitmap label keeps its full opacity.
    const uint8_t alpha = look->GetTextSprite()->GetAlpha();
    label->SetEnabled(0);
    EXPECT_EQ(look->GetTextSprite()->GetAlpha(), alpha);
    label->OnDisappear();
    EXPECT_EQ(ShownGlyphs(*look->GetTextSprite()), 0);
  }
}

TEST_F(BitmapTextTest, EditHoldsWidthOverFiveCharactersAndSaneInsets) {
  auto edit = Make<GTextEdit>(
      "<Control Type='TEXTEDIT' Name='e'><Animator Class='GStBMPTextEditAnimator' Fontname='Main' "
      "Pos_x='10' Pos_y='10' Width='100' Height='24' TabLeft='120' TabTop='30' TabBottom='3'/></Control>");
  ASSERT_NE(edit, nullptr);
  auto* look = dynamic_cast<GStBMPTextEditAnimator*>(edit->GetAnimator());
  ASSERT_NE(look, nullptr);
  // An inset too large for the box falls back to 2, while one that fits, like the 3 at the bottom,
  // is kept.
  EXPECT_EQ(look->GetInset(0), 2);  // 120 in a box 100 wide
  EXPECT_EQ(look->GetInset(2), 2);  // 30 in a box 24 high
  EXPECT_EQ(look->GetInset(3), 3);
  // One glyph for every five pixels of width: 100 / 5 = 20.
  EXPECT_EQ(look->GetTextSprite()->GetCapacity(), 20);
  edit->SetCore(core.get());
  edit->Focus();
  // All 40 letters are kept in the text although there are only 20 glyph sprites. The window tells
  // which part of the text the sprites hold.
  for (int i = 0; i < 40; ++i) edit->OnChar(u'i');
  EXPECT_EQ(edit->GetText().Length(), 40);
  EXPECT_LE(look->GetWindow().count, 20);
  EXPECT_GT(look->GetWindow().count, 5);
  // Typing leaves the caret after the last letter, so the window has slid to the end of the text:
  // if it held 20 letters, its first would be 40 - 20 = 20.
  EXPECT_EQ(look->GetWindow().first + look->GetWindow().count, 40);
  EXPECT_EQ(look->GetTextSprite()->GetText().Length(), look->GetWindow().count);
  // The box starts at 10 and is 100 wide, so its last column is 109 and the caret has to stay
  // within it.
  const int caretX = look->GetCaretSprite().x.ToInt();
  EXPECT_GT(caretX, 10);
  EXPECT_LE(caretX, 109);
  // Disabled, the edit's text is drawn at half opacity.
  edit->Disable();
  EXPECT_EQ(look->GetTextSprite()->GetAlpha(), 128);
}

TEST_F(BitmapTextTest, BitmapColumnShowsAPageOfItems) {
  auto column = Make<GStBmpTextColumn>(
      "<Control Type='BMP TEXT COLUMN' Name='c' Text='a\\nb\\nc\\nd\\ne\\nf'><Animator "
      "Class='GStBmpTextColumnAnimator' Fontname='Main' Height='100' ItemHeight='25' "
      "MaxChar='40'/></Control>");
  ASSERT_NE(column, nullptr);
  column->Update();
  // 100 / 25 = 4 items to a page.
  EXPECT_EQ(column->GetPageSize(), 4);
  // Only the first four of the six items are joined, and the separator follows each of them, the
  // last one too.
  EXPECT_EQ(column->GetText(), "a\\nb\\nc\\nd\\n");
  column->MoveSelection(1);
  EXPECT_EQ(column->GetItemIndex(), 1);
}

TEST_F(BitmapTextTest, LooksWithoutAFontAreNotMade) {
  // A core without a font list: neither look can be made.
  auto plain = std::make_unique<text_test::TextCore>();
  // The controls are made all the same; only their animators are missing.
  auto label = Make<GTextLabel>(
      "<Control Type='TEXT LABEL' Name='l'><Animator Class='GStBmpTextLabelAnimator'/></Control>");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetAnimator(), nullptr);
  auto edit = Make<GTextEdit>(
      "<Control Type='TEXTEDIT' Name='e'><Animator Class='GStBMPTextEditAnimator'/></Control>");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetAnimator(), nullptr);
  const std::vector<std::string> errors = gui_test::ErrorLines();
  // The list may hold lines from the label as well, so the edit's message is searched for instead
  // of expected at a fixed place.
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "GStBMPTextEditAnimator needs a Width and Height above 1 and a font"),
            errors.end());
  // The second core is destroyed when this test ends, so the factory is given back to the
  // fixture's core rather than left with an owner about to go.
  GControlFactory::Instance().SetOwner(core.get());
}

}  // namespace
