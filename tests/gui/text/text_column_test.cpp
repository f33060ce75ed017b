// Text columns and the list box: how many items a box joins, moves between
// drawn frames, notifications, columns kept in step, and lists far longer
// than a 16-bit index.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/GListBox.h"
#include "gui/text/GTextColumn.h"
#include "host/window/w32keys.h"
#include "tests/gui/TextTestSupport.h"

namespace {

using text_test::Make;
using Lines = std::vector<std::string>;

// Builds the element text for one column: keys become attributes of the control, animator those of
// its look.
std::string Column(const std::string& name, const std::string& keys, const std::string& animator) {
  return "<Control Type='TEXT COLUMN' Name='" + name + "' " + keys +
         "><Animator Class='GStTtfTextColumnAnimator' " + animator + "/></Control>";
}

class TextColumnTest : public testing::Test {
 protected:
  // TwoColumnList uses PROBE controls, which have to be registered before the factory can make
  // them.
  void SetUp() override { gui_test::RegisterProbes(); }

  // Joins item0 to item(n-1) with a backslash and an n, the two characters at which a column
  // splits its Text, and not with a line feed. There is no separator at the end, and n = 0 gives
  // an empty text.
  static std::string Items(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i > 0 ? "\\n" : "") + std::string("item") + std::to_string(i);
    return text;
  }
  // Splits the text the column shows back into its lines, at the same two-character separator, so
  // a test can count them or look at the first and last.
  static std::vector<std::u16string> Shown(GBaseTextColumn& column) {
    std::vector<std::u16string> lines;
    const GArray<GWideString> pieces = column.GetText().Split(GWideString("\\n"));
    for (int i = 0; i < pieces.Count(); ++i) lines.emplace_back(pieces.At(i)->Wide());
    return lines;
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  // Each letter is 10 wide and 25 high. Columns without an ItemHeight take the 25 from here, and
  // the positions in the tests below are worked out from it.
  text_test::FixedFaceScope face{10, 25};
  std::unique_ptr<text_test::TextCore> core = std::make_unique<text_test::TextCore>();
  text_test::RecordingSink sink;
};

TEST_F(TextColumnTest, BoxJoinsWholeLinesAndOneMoreWhenItShows) {
  struct Case {
    int boxHeight;
    int itemHeight;
    int page;
    size_t joined;
  };
  // The page counts whole items only: 110 / 25 = 4. The text joins one item more than the page,
  // and a second one when the rest of the box is over 2 pixels: 102 leaves 2 and joins 5, 103
  // leaves 3 and joins 6.
  const Case cases[] = {{100, 25, 4, 5}, {110, 25, 4, 6}, {102, 25, 4, 5}, {103, 25, 4, 6}, {40, 20, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxHeight);
    auto column = Make<GStTtfTextColumn>(Column(
        "c", "Text='" + Items(10) + "'",
        "Height='" + std::to_string(c.boxHeight) + "' ItemHeight='" + std::to_string(c.itemHeight) + "'"));
    ASSERT_NE(column, nullptr);
    column->Update();
    EXPECT_EQ(column->GetPageSize(), c.page);
    EXPECT_EQ(Shown(*column).size(), c.joined);
    EXPECT_EQ(Shown(*column).front(), u"item0");
  }
  // A column without items yields three spaces instead of an empty text, and no selection bar.
  auto empty = Make<GStTtfTextColumn>(Column("c", "", ""));
  empty->Update();
  EXPECT_EQ(empty->GetText(), "   ");
  auto* look = dynamic_cast<GStTtfTextColumnAnimator*>(empty->GetAnimator());
  EXPECT_EQ(look->GetBarSprite().visible, 0);
}

TEST_F(TextColumnTest, ItemsAndSelectionFromTheElement) {
  auto column = Make<GStTtfTextColumn>(Column("c", "Text='a\\nb\\n\\nc' ItemIndex='2'", ""));
  // The empty piece between the two breaks makes no item, which leaves a, b and c.
  ASSERT_EQ(column->GetCount(), 3);
  EXPECT_EQ(column->GetItem(2), "c");
  EXPECT_EQ(column->GetItemIndex(), 2);
  EXPECT_TRUE(column->GetItem(3).IsEmpty());
  EXPECT_TRUE(column->GetItem(-1).IsEmpty());
  // 7 is outside 0..2, so the selection stays where it is.
  column->SetItemIndex(7);
  EXPECT_EQ(column->GetItemIndex(), 2);
}

TEST_F(TextColumnTest, OneMovePerDrawnFrameAndNoNotificationAtTheEnds) {
  text_test::Layer layer(core->GetBitmapStore());
  auto column = Make<GStTtfTextColumn>(Column("c", "Text='" + Items(6) + "'", "Height='100'"), &sink);
  column->GetAnimator()->AttachToLayer(&layer.layer);
  column->OnAppear();
  // The key counts as handled although the selection does not move.
  EXPECT_EQ(column->OnKeyDown(VK_DOWN), 1);
  EXPECT_EQ(column->GetItemIndex(), 0);  // nothing drawn yet
  layer.Draw();
  column->OnKeyDown(VK_DOWN);
  // This second press comes before the next frame is drawn and is dropped, so the index ends at 1
  // and not 2.
  column->OnKeyDown(VK_DOWN);
  EXPECT_EQ(column->GetItemIndex(), 1);
  layer.Draw();
  column->OnKeyDown(VK_NUMPAD2);
  EXPECT_EQ(column->GetItemIndex(), 2);
  // Two moves gave two notifications; the two dropped presses gave none.
  EXPECT_EQ(sink.events, (Lines{"notify c", "notify c"}));
  // An arrow key that moves nothing here is still handled, while a letter is refused with 0.
  EXPECT_EQ(column->OnKeyDown(VK_LEFT), 1);
  EXPECT_EQ(column->OnKeyDown('Q'), 0);

  sink.events.clear();
  // From index 2, three presses reach the last item, 5, and the other seven change nothing.
  for (int i = 0; i < 10; ++i) {
    layer.Draw();
    column->OnKeyDown(VK_DOWN);
  }
  EXPECT_EQ(column->GetItemIndex(), 5);
  EXPECT_EQ(column->GetTop(), 2);  // page 4: rows 2..5 hold the selection
  sink.events.clear();
  layer.Draw();
  column->OnKeyDown(VK_DOWN);  // on the last item
  EXPECT_EQ(column->GetItemIndex(), 5);
  EXPECT_TRUE(sink.events.empty());
  // Goes back to the first item by hand. The frame drawn afterwards allows a move again, so only
  // the end of the list can stop the next key.
  column->SetItemIndex(0);
  column->SetTop(0);
  column->Refresh();
  layer.Draw();
  column->OnKeyDown(VK_UP);  // on the first
  EXPECT_EQ(column->GetItemIndex(), 0);
  EXPECT_TRUE(sink.events.empty());
  // The look is detached while layer and column both exist; the column, declared later, is
  // destroyed first.
  column->GetAnimator()->DetachFromLayer(&layer.layer);
}

TEST_F(TextColumnTest, SelectionBarAndTextColourMarkTheSelectedLine) {
  text_test::Layer layer(core->GetBitmapStore());
  auto column = Make<GStTtfTextColumn>(
      Column("c", "Text='" + Items(5) + "' ItemIndex='1'",
             "Pos_x='10' Pos_y='20' Width='80' Height='90' ColorBgSel='0x0000FF' ColorFontSel='0xFFFF00' "
             "Color0='0x00FF00'"));
  auto* look = dynamic_cast<GStTtfTextColumnAnimator*>(column->GetAnimator());
  look->AttachToLayer(&layer.layer);
  column->OnAppear();
  layer.Draw();
  ASSERT_NE(look->GetBarImage(), nullptr);
  // No ItemHeight is given, so the bar is as high as a line of the face.
  EXPECT_EQ(look->GetBarImage()->height, 25);
  EXPECT_EQ(look->GetBarSprite().visible, 1);
  EXPECT_EQ(look->GetBarSprite().y.ToInt(), 45);
  EXPECT_EQ(look->GetLineColor(1), 0xFFFF00);
  EXPECT_EQ(look->GetLineColor(0), 0x00FF00);
  // On screen: the bar under line 1, the selected text yellow on it.
  // Alpha drawing at 255 may lose a step per channel.
  auto near = [&layer](int px, int py, uint32_t want) {
    const uint32_t got = layertest::PixelAt(*layer.surface, px, py);
    // Channels are compared one by one, since a single step in the highest one would look like a
    // huge difference in the packed number.
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 3)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(near(10, 46, 0x0000FF));
  EXPECT_TRUE(near(13, 50, 0xFFFF00));
  EXPECT_TRUE(near(13, 25, 0x00FF00));
  EXPECT_TRUE(near(13, 75, 0x00FF00));
  // A click on the line below the last whole one scrolls it up to be the
  // last whole line.
  EXPECT_EQ(column->OnLButtonDown(15, 20 + 3 * 25 + 5), 1);
  EXPECT_EQ(column->GetItemIndex(), 3);
  EXPECT_EQ(column->GetTop(), 1);
  EXPECT_EQ(column->OnLButtonDown(500, 500), 1);  // outside: nothing
  EXPECT_EQ(column->GetItemIndex(), 3);
  look->DetachFromLayer(&layer.layer);
}

TEST_F(TextColumnTest, HundredThousandLinesKeepEveryIndexPositive) {
  text_test::Layer layer(core->GetBitmapStore());
  auto column = Make<GStTtfTextColumn>(Column("c", "", "Height='100'"), &sink);
  column->GetAnimator()->AttachToLayer(&layer.layer);
  column->Update();
  // Well above 32767, the largest signed 16-bit index.
  constexpr int kLines = 100000;
  for (int i = 0; i < kLines; ++i) column->AddItem(GWideString(i, 10));
  column->SetItemIndex(kLines - 1);
  column->EnsureSelectionVisible();
  column->Refresh();
  EXPECT_EQ(column->GetCount(), kLines);
  EXPECT_EQ(column->GetItemIndex(), kLines - 1);
  // Four lines fit, so a full last page starts at 99996.
  EXPECT_EQ(column->GetTop(), kLines - 4);
  EXPECT_EQ(Shown(*column).back(), u"99999");
  layer.Draw();
  // The last page is already showing, so scrolling further down changes nothing.
  column->Scroll(1);
  EXPECT_EQ(column->GetTop(), kLines - 4);
  layer.Draw();
  EXPECT_EQ(column->Scroll(-1), 1);
  EXPECT_EQ(column->GetTop(), kLines - 5);
  EXPECT_EQ(column->GetItem(40000), "40000");
  // The selection follows its item down to index 99998. The top stays at 99995, where the item
  // with the text 99996 now stands.
  column->RemoveItem(0);
  column->Refresh();
  EXPECT_EQ(column->GetItemIndex(), kLines - 2);
  EXPECT_EQ(Shown(*column).front(), GWideString(kLines - 4, 10).Wide());
  column->GetAnimator()->DetachFromLayer(&layer.layer);
}

// Two columns and scroll buttons: probes that report a click as a button.
std::string TwoColumnList(int scrollType) {
  // Eight items at four to a page, so the top can run from 0 to 4.
  const std::string items = "a\\nb\\nc\\nd\\ne\\nf\\ng\\nh";
  // The scroll type decides what the two buttons do: with 0 they move the selection, with 1 only
  // the rows shown.
  return "<Control Type='LIST BOX' Name='list' TypeScroll='" + std::to_string(scrollType) + "'><Animator/>" +
         Column("names", "Text='" + items + "'", "Pos_x='0' Width='100' Height='100'") +
         Column("scores", "Text='" + items + "'", "Pos_x='100' Width='60' Height='100'") +
         "<Control Type='PROBE' Name='btnUp' ClassName='GButton'><Animator Pos_x='200' Width='20' "
         "Height='20'/></Control>"
         "<Control Type='PROBE' Name='btnDown' ClassName='GButton'><Animator Pos_x='200' Pos_y='80' "
         "Width='20' Height='20'/></Control></Control>";
}

TEST_F(TextColumnTest, ListBoxKeepsItsColumnsInStep) {
  text_test::Layer layer(core->GetBitmapStore());
  auto list = Make<GListBox>(TwoColumnList(0), &sink);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetMainColumnCount(), 2);
  // The cast is unchecked and relies on both main columns being the TEXT COLUMN controls built
  // above.
  auto* names = static_cast<GBaseTextColumn*>(list->GetMainColumn(0));
  auto* scores = static_cast<GBaseTextColumn*>(list->GetMainColumn(1));
  EXPECT_EQ(list->GetMainColumn(2), nullptr);
  list->GetAnimator()->AttachToLayer(&layer.layer);
  list->OnAppear();
  layer.Draw();

  // btnDown moves both selections one row.
  list->OnLButtonDown(205, 85);
  // A click takes a press and a release on the same button. The point (205, 85) lies in btnDown,
  // which covers 200..219 by 80..99.
  list->OnLButtonUp(205, 85);
  EXPECT_EQ(names->GetItemIndex(), 1);
  EXPECT_EQ(scores->GetItemIndex(), 1);

  // A click on a row of the second column selects it in both and aligns the tops.
  for (int i = 0; i < 6; ++i) {
    // Moving the column itself bypasses the list, so the other column falls behind. Each move
    // needs a drawn frame; six of them take scores from 1 to 7, and its top becomes 7 - 3 = 4.
    layer.Draw();
    scores->MoveSelection(1);
  }
  EXPECT_EQ(scores->GetTop(), 4);
  EXPECT_EQ(names->GetTop(), 0);
  sink.events.clear();
  list->OnLButtonDown(120, 30);  // second line shown: item 5
  EXPECT_EQ(scores->GetItemIndex(), 5);
  EXPECT_EQ(names->GetItemIndex(), 5);
  EXPECT_EQ(names->GetTop(), 4);
  EXPECT_EQ(names->GetText(), scores->GetText());
  EXPECT_EQ(sink.events.back(), "notify list");

  // Keys go to the focused column and the other follows.
  layer.Draw();
  EXPECT_EQ(list->OnKeyDown(VK_UP), 1);
  EXPECT_EQ(names->GetItemIndex(), 4);
  EXPECT_EQ(scores->GetItemIndex(), 4);
  // Tab is not used by the list, so the result is 0.
  EXPECT_EQ(list->OnKeyDown(VK_TAB), 0);
  list->GetAnimator()->DetachFromLayer(&layer.layer);
}

TEST_F(TextColumnTest, ScrollTypeOneScrollsWithoutMovingTheSelection) {
  text_test::Layer layer(core->GetBitmapStore());
  auto list = Make<GListBox>(TwoColumnList(1), &sink);
  auto* names = static_cast<GBaseTextColumn*>(list->GetMainColumn(0));
  auto* scores = static_cast<GBaseTextColumn*>(list->GetMainColumn(1));
  list->GetAnimator()->AttachToLayer(&layer.layer);
  list->OnAppear();
  layer.Draw();
  sink.events.clear();
  list->OnLButtonDown(205, 85);
  list->OnLButtonUp(205, 85);
  EXPECT_EQ(names->GetTop(), 1);
  EXPECT_EQ(scores->GetTop(), 1);
  EXPECT_EQ(names->GetItemIndex(), 0);
  EXPECT_EQ(scores->GetItemIndex(), 0);
  // The next scroll needs a newly drawn frame, as moves of the selection do.
  layer.Draw();
  // This point lies in btnUp, which covers 200..219 by 0..19.
  list->OnLButtonDown(205, 5);
  list->OnLButtonUp(205, 5);
  EXPECT_EQ(names->GetTop(), 0);
  // Scrolling reports the clicks but sends no notify, as the selection has not changed.
  EXPECT_EQ(sink.events, (Lines{"click list", "click list"}));
  list->GetAnimator()->DetachFromLayer(&layer.layer);
}

TEST_F(TextColumnTest, ListBoxWithoutColumnsSaysSo) {
  // The list box is made even without columns; their absence shows in the count and in the error
  // log.
  auto list = Make<GListBox>("<Control Type='LIST BOX' Name='l'><Animator/></Control>");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetMainColumnCount(), 0);
  EXPECT_EQ(gui_test::ErrorLines().back(), "Cannot find main subcontrol in listbox!");
}

}  // namespace
