/*
 * Checks two helpers that write into controls they do not own: an indicator that draws a value as
 * a row of characters, and a banner rotator that changes two labels and two buttons over time.
 * Probe controls record text, hiding and disabling, and probe looks record alpha, so the tests
 * read the results from the controls. Time comes from a virtual clock that moves only when a test
 * advances it, and the rotator acts on it in Update. Controls are handed over before values or
 * modes are set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/ControlText.h"
#include "app/looks/GBannerRotator.h"
#include "app/looks/GTextIndicator.h"
#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "host/test/w32test.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// A control with a text, recording what was asked of it.
class TextProbe : public gui_test::ProbeControl, public GTextHolder {
 public:
  void SetHeldText(const GWideString& value) override {
    text = value;
    // Counts each write, even of the same text, so tests can tell a rewrite from no write.
    ++texts;
  }
  GWideString GetHeldText() const override { return text; }
  void Hide() override {
    hidden = 1;
    Note("Hide");
  }
  // Undoes both Hide and Disable. Those two set separate flags, so a button that is hidden and
  // disabled has received both calls.
  void Reset() override {
    hidden = 0;
    disabled = 0;
    Note("Reset");
  }
  void Disable() override { disabled = 1; }
  GWideString text;
  int texts = 0;
};

// A look that remembers its alpha.
class AlphaLook : public gui_test::ProbeLook {
 public:
  explicit AlphaLook(GBitmapStore* store) : ProbeLook(store, 0, 0, 4, 4, 0) {}
  void SetAlpha(int a) override { alpha = a; }
  // The value -1 marks a look whose alpha was never set, apart from the 0 and 255 the rotator
  // uses.
  int alpha = -1;
};

TEST(TextIndicatorTest, CellsFilledUpToTheValue) {
  struct Case {
    const char* name;
    int cells;
    int value;
    const char* shown;
  };
  // The value is held between 0 and the cell count: 9 of 6 fills six cells and -2 fills none. The
  // text is as long as the cell count in each case.
  const Case kCases[] = {
      {"four of six", 6, 4, "aaaa00"}, {"above the cells", 6, 9, "aaaaaa"}, {"negative", 5, -2, "00000"},
      {"one cell", 1, 1, "a"},         {"none filled", 3, 0, "000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TextProbe label;
    GTextIndicator indicator;
    indicator.Bind(&label, "0", "a");
    indicator.SetCellCount(c.cells);
    indicator.SetValue(c.value);
    EXPECT_EQ(label.text, c.shown);
  }
}

TEST(TextIndicatorTest, ValueWithoutALabelAndZeroCells) {
  GTextIndicator indicator;
  indicator.SetCellCount(6);
  indicator.SetValue(4);
  EXPECT_EQ(indicator.GetValue(), 0) << "not remembered before a label is bound";
  TextProbe label;
  // The count of six set before binding is kept, unlike the value, as the six characters below
  // show.
  indicator.Bind(&label, "0", "a");
  EXPECT_EQ(label.texts, 0) << "binding shows nothing yet";
  indicator.SetValue(2);
  EXPECT_EQ(label.text, "aa0000");
  indicator.SetCellCount(0);
  indicator.SetValue(2);
  EXPECT_EQ(label.text, "");
  // Two calls of SetValue with a label bound give two writes; binding and changing the cell count
  // write nothing. Zero cells still write, with an empty text.
  EXPECT_EQ(label.texts, 2);
  indicator.Bind(&label, "xy", "ab");
  indicator.SetCellCount(5);
  indicator.SetValue(3);
  // The pattern index is the cell's own position, not counted from the first empty cell: cells 3
  // and 4 take "xy"[1] and "xy"[0], which gives "yx".
  EXPECT_EQ(label.text, "abayx") << "patterns repeat along the cells";
}

class BannerTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::UseVirtualClock(1000);
    // A key is lblBanner, then the set number, then the label number, both from 1. The entry for
    // set 2, label 2 is left out so that the fallback can be checked.
    dictionaryData.LoadFromText(
        "<Dictionary><Row Key=\"lblBanner11\" Value=\"one-a\"/><Row Key=\"lblBanner12\" Value=\"one-b\"/>"
        "<Row Key=\"lblBanner21\" Value=\"two-a\"/></Dictionary>");
    dictionary.SetDataset(dictionaryData.Child("Dictionary"));
    for (TextProbe& b : buttons) {
      looks.push_back(new AlphaLook(store));
      b.SetAnimator(looks.back());
    }
  }
  void TearDown() override {
    // Puts the real clock back so that later tests do not run on the virtual one.
    w32test::UseRealClock();
    delete store;
  }

  GBitmapStore* store = GBitmapStore::CreateEmpty(16);
  // Declared before the dictionary that reads it, so it is destroyed after it.
  GXmlDataset dictionaryData;
  GDictionary dictionary;
  TextProbe labels[2];
  TextProbe buttons[2];
  std::vector<AlphaLook*> looks;  // owned by the buttons
};

TEST_F(BannerTest, RotationSwitchesOnlyAfterFiveSeconds) {
  GBannerRotator banner;
  banner.Init(&labels[0], &labels[1], &buttons[0], &buttons[1], &dictionary);
  EXPECT_EQ(buttons[0].hidden, 1);
  EXPECT_EQ(looks[1]->alpha, 0);
  banner.SetMode(GBannerRotator::kRotating);
  EXPECT_EQ(labels[0].text, "one-a");
  EXPECT_EQ(labels[1].text, "one-b");
  EXPECT_EQ(buttons[1].hidden, 0) << "the second button shows first";
  EXPECT_EQ(looks[1]->alpha, 255);
  EXPECT_EQ(buttons[0].hidden, 1);

  // The period must be exceeded, not just reached: 5000 ms keeps the set and 5001 ms switches.
  w32test::Advance(5000);
  banner.Update();
  EXPECT_EQ(banner.GetSetIndex(), 0) << "no switch at exactly 5000 ms";
  w32test::Advance(1);
  banner.Update();
  EXPECT_EQ(banner.GetSetIndex(), 1);
  EXPECT_EQ(labels[0].text, "two-a");
  EXPECT_EQ(labels[1].text, "lblBanner22") << "a missing key shows itself";
  EXPECT_EQ(buttons[1].hidden, 0) << "the second button stays for the second period";
  EXPECT_EQ(buttons[0].hidden, 1);

  // Counted from the last switch, which is why another 5001 ms is needed. Over the three periods
  // the sets run 0, 1, 0 while the buttons run second, second, first, so the button does not
  // follow the set index.
  w32test::Advance(5001);
  banner.Update();
  EXPECT_EQ(banner.GetSetIndex(), 0);
  EXPECT_EQ(labels[0].text, "one-a");
  EXPECT_EQ(buttons[0].hidden, 0);
  EXPECT_EQ(looks[0]->alpha, 255);
  EXPECT_EQ(buttons[1].hidden, 1);
  EXPECT_EQ(looks[1]->alpha, 0);
}

TEST_F(BannerTest, OtherModesHideTheButtonsEveryFrame) {
  GBannerRotator banner;
  banner.Init(&labels[0], &labels[1], &buttons[0], &buttons[1], &dictionary);
  for (int mode : {GBannerRotator::kOff, GBannerRotator::kCompleted}) {
    SCOPED_TRACE(mode);
    banner.SetMode(mode);
    // Shows the button again by hand, so the checks below pass only if Update itself hides it,
    // disables it and clears its alpha.
    buttons[0].Reset();
    looks[0]->alpha = 255;
    banner.Update();
    EXPECT_EQ(buttons[0].hidden, 1);
    EXPECT_EQ(buttons[0].disabled, 1);
    EXPECT_EQ(looks[0]->alpha, 0);
    EXPECT_EQ(labels[0].text, " ");
    // The first pass leaves this label hidden, so the second also proves that the completed mode
    // shows it again.
    EXPECT_EQ(labels[0].hidden, mode == GBannerRotator::kOff ? 1 : 0);
  }
  banner.SetText(1, "done");
  EXPECT_EQ(labels[1].text, "done");
  // Only 0 and 1 name a label; an index past them has to return without harm.
  banner.SetText(2, "ignored");
}

// Missing controls are skipped one by one: with any of the four left out,
// the others still show what they would show with all four, and the rotation
// goes on. A probe left out is never touched.
TEST_F(BannerTest, MissingControlsAreSkippedOneByOne) {
  // The bits of present stand for label 0, label 1, button 0 and button 1, from the lowest up. For
  // example, 5 is binary 0101 and gives the first label and the first button.
  for (int present = 0; present < 16; ++present) {
    SCOPED_TRACE("controls present: " + std::to_string(present));
    // The probes belong to the fixture and serve all 16 passes, so each pass starts by clearing
    // what the last one recorded.
    for (TextProbe* probe : {&labels[0], &labels[1], &buttons[0], &buttons[1]}) {
      probe->text = GWideString();
      probe->texts = probe->hidden = probe->disabled = 0;
    }
    for (AlphaLook* look : looks) look->alpha = -1;
    const auto given = [present](int bit, TextProbe& probe) {
      return (present >> bit & 1) != 0 ? &probe : nullptr;
    };
    GBannerRotator banner;
    banner.Init(given(0, labels[0]), given(1, labels[1]), given(2, buttons[0]), given(3, buttons[1]),
                &dictionary);
    banner.SetMode(GBannerRotator::kRotating);
    w32test::Advance(5001);
    banner.Update();
    EXPECT_EQ(banner.GetSetIndex(), 1) << "the rotation runs without its controls";
    banner.SetMode(GBannerRotator::kCompleted);
    banner.SetText(0, "done");
    banner.Update();
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const bool hasLabel = (present >> i & 1) != 0;
      const bool hasButton = (present >> (2 + i) & 1) != 0;
      EXPECT_EQ(labels[i].text, hasLabel ? (i == 0 ? "done" : " ") : "");
      // The first label is written four times: on starting the rotation, on the switch, as a blank
      // on completion, and by SetText. The second misses the last one, so it has three writes and
      // keeps the blank.
      EXPECT_EQ(labels[i].texts, hasLabel ? (i == 0 ? 4 : 3) : 0);
      EXPECT_EQ(labels[i].hidden, 0);
      EXPECT_EQ(buttons[i].hidden, hasButton ? 1 : 0);
      EXPECT_EQ(buttons[i].disabled, hasButton ? 1 : 0);
      // A look whose button was left out still holds the -1 set at the start of the pass.
      EXPECT_EQ(looks[i]->alpha, hasButton ? 0 : -1);
    }
  }
}

}  // namespace
