/*
 * Runs the slider, progress bar, background and label controls without a real window and checks
 * what each leaves in its value, sprites, mask planes and bitmap slots. A fixture puts small named
 * bitmaps into the core's store, builds one control from an XML string and resets it; the test
 * then drives the control with mouse, key or update calls and reads the results from its look. In
 * the planes read here 0 is opaque and 255 fully transparent, so counting bytes measures how much
 * of a picture shows. Progress changes reach the mask only through an update, and slots must
 * return to the store when their control goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/data/GCfgTree.h"
#include "base/data/Scrambling.h"
#include "graphics/surface/GImage.h"
#include "gui/looks/GAniStaticLabelAnimator.h"
#include "gui/dialog/GDialog.h"
#include "gui/controls/GProgressBar.h"
#include "gui/controls/GSliderBar.h"
#include "gui/controls/GSliderBarAnimator.h"
#include "gui/looks/GStStaticLabelAnimator.h"
#include "gui/controls/GStaticLabel.h"
#include "host/window/w32keys.h"
#include "host/test/w32test.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/GuiTestSupport.h"
#include "tools/lib/ResourceWriter.h"

namespace {

using control_test::RecordingSink;

// Members are destroyed in reverse order: the control goes first, while the sink, document and
// core it was built with still exist. The snapshot is made before the core and outlives it.
class RangeTest : public testing::Test {
 protected:
  void SetUp() override { w32test::ResetMessageBoxes(); }
  GBaseControl* Make(const std::string& xml) {
    // The assignment destroys the control of an earlier call, so pointers a test kept to that
    // control or its look are dangling after the next Make.
    control = control_test::MakeControl(document, xml, &sink);
    // Reset settles the starting state; for a slider this is where an empty range becomes
    // disabled.
    if (control != nullptr) control->Reset();
    return control.get();
  }
  GBitmapStore* Store() { return core->GetBitmapStore(); }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<gui_test::TestCore> core = std::make_unique<gui_test::TestCore>();
  GXmlDataset document;
  RecordingSink sink;
  std::unique_ptr<GBaseControl> control;
};

// A horizontal slider at (0, 0) on a 120-pixel track bitmap with margins of
// 10: the thumb's centre runs from x 10 to 110.
std::string Slider(const std::string& control, const std::string& look = "") {
  // The name 's' is what the sink's "notify s" entries refer to. Extra look attributes are placed
  // inside the Animator element, range attributes on the Control.
  return "<Control Type='SLIDER' Name='s' " + control +
         "><Animator ID='TRACK,THUMB,TRACK_ON,THUMB_ON' Pos_x='0' Pos_y='0' delta_min='10' delta_max='10'"
         " Reg_x1='0' Reg_y1='0' Reg_x2='120' Reg_y2='20' " +
         look + "/></Control>";
}

class SliderTest : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    control_test::AddImage(Store(), "TRACK", 120, 10, 0x404040);
    control_test::AddImage(Store(), "THUMB", 8, 16, 0xC0C0C0);
    control_test::AddImage(Store(), "TRACK_ON", 120, 10, 0x4040C0);
    control_test::AddImage(Store(), "THUMB_ON", 8, 16, 0xC0C0FF);
  }
  // The cast gives null both when no control was made and when it is of another type, so callers
  // assert the result before going on.
  GSliderBar* MakeSlider(const std::string& attributes, const std::string& look = "") {
    return dynamic_cast<GSliderBar*>(Make(Slider(attributes, look)));
  }
  // Dereferences the cast unchecked: call it only after MakeSlider or Make has given a control
  // whose look is a slider look. The reference dies with that control.
  GStSliderBarAnimator& Look() { return *dynamic_cast<GStSliderBarAnimator*>(control->GetAnimator()); }
};

TEST_F(SliderTest, PressOnTheTrackSetsTheValueOfThatPoint) {
  // Worked values: with Max 3, x 30 is 20 pixels into the 100-pixel run, 20 * 3 / 100 = 0.6, so 1.
  // At x 60 the result is exactly 1.5 and goes down to 1, while 93 gives 2.49 and 95 gives 2.55,
  // on either side of the next half. With Min 10, the same x 30 gives 10 + 1.
  struct Case {
    const char* range;
    int x;
    int value;
  };
  // A range of 3 puts a value every 33.3 pixels of the track, so most
  // points lie between two values: the nearer one is taken, the lower one
  // half way.
  const Case cases[] = {
      {"Min='0' Max='100'", 60, 50}, {"Min='0' Max='100'", 5, 0},    {"Min='0' Max='100'", 200, 100},
      {"Min='0' Max='100'", 11, 1},  {"Min='0' Max='100'", 109, 99}, {"Min='0' Max='3'", 30, 1},
      {"Min='0' Max='3'", 70, 2},    {"Min='0' Max='3'", 95, 3},     {"Min='0' Max='3'", 93, 2},
      {"Min='0' Max='3'", 60, 1},    {"Min='10' Max='13'", 30, 11},
  };
  for (const Case c : cases) {
    SCOPED_TRACE(std::string(c.range) + " x " + std::to_string(c.x));
    GSliderBar* slider = MakeSlider(c.range);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(Look().GetTrackStart(), 10);
    EXPECT_EQ(Look().GetTrackEnd(), 110);
    // Starts from a value that is none of the expected ones, so a press that did nothing would be
    // noticed.
    slider->SetValue(37);
    // A press has to land on the control to start a drag, so x 200 is pressed at 120 and then
    // reached by the move below.
    slider->OnLButtonDown(std::min(c.x, 120), 5);  // inside the bounds
    if (c.x <= 120) {
      EXPECT_EQ(slider->GetValue(), c.value) << "pressed there";
    }
    // Once pressed, the slider follows the mouse beyond its own bounds, and the value stops at the
    // end of the range.
    slider->OnMouseMove(c.x, 5);
    EXPECT_EQ(slider->GetValue(), c.value);
    slider->OnLButtonUp(c.x, 5);
    EXPECT_EQ(slider->GetControlState(), 1);
  }
}

TEST_F(SliderTest, KeysStepAndPageAndAnUnchangedValueIsNotTold) {
  GSliderBar* slider = MakeSlider("Min='0' Max='100' Step='3' BigStep='20'");
  ASSERT_NE(slider, nullptr);
  slider->SetValue(50);
  // Drops what SetValue(50) itself reported, so that the count below covers the keys alone.
  sink.events.clear();
  struct Case {
    int key;
    int value;
  };
  // The steps run on from 50: up takes 3 (47), prior adds 20 (67), down adds 3 (70), next takes 20
  // (50), left takes 3 and right adds it again. Up and left lower the value, whereas page up
  // raises it.
  for (const Case c : {Case{VK_UP, 47}, Case{VK_PRIOR, 67}, Case{VK_DOWN, 70}, Case{VK_NEXT, 50},
                       Case{VK_LEFT, 47}, Case{VK_RIGHT, 50}}) {
    EXPECT_EQ(slider->OnKeyDown(c.key), 1);
    EXPECT_EQ(slider->GetValue(), c.value) << c.key;
  }
  EXPECT_EQ(sink.Count("notify s"), 6);
  // 0 tells the caller that the key was not used, which leaves Tab free for others.
  EXPECT_EQ(slider->OnKeyDown(VK_TAB), 0);
  // The value is 50 already, so neither setter may add a seventh notification.
  slider->SetValueRaw(50);
  slider->SetValue(50);
  EXPECT_EQ(sink.Count("notify s"), 6);
  slider->SetValue(500);
  EXPECT_EQ(slider->GetValue(), 100);
}

TEST_F(SliderTest, LongRangeOnAShortTrackGivesGrowingValues) {
  GSliderBar* slider = MakeSlider("Min='0' Max='20000'");
  ASSERT_NE(slider, nullptr);
  slider->OnLButtonDown(10, 5);
  int last = -1;
  // One pixel is worth 20000 / 100 = 200 values here. The sweep also covers the margins, where the
  // value must stay at an end and not turn back.
  for (int x = 0; x <= 120; ++x) {
    slider->OnMouseMove(x, 5);
    EXPECT_GE(slider->GetValue(), last) << x;
    last = slider->GetValue();
  }
  EXPECT_EQ(last, 20000);
  // 50 pixels into the run times 200 gives 10000.
  slider->OnMouseMove(60, 5);
  EXPECT_EQ(slider->GetValue(), 10000);
}

TEST_F(SliderTest, EmptyRangeOrTrackLeavesTheValueAndPutsTheThumbAtTheStart) {
  GSliderBar* slider = MakeSlider("Min='5' Max='5'");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->IsDisabled(), 1);  // Reset disables an empty range
  // With both ends at 5 there is no span to scale by, so the point is ignored and the value comes
  // back unchanged.
  EXPECT_EQ(slider->SetValueFromPoint(60, 5), 5);
  // A value between the ends on an empty range still has a defined place.
  slider = MakeSlider("Min='0' Max='0'");
  EXPECT_EQ(slider->GetThumbPos(3).x, 10);
}

TEST_F(SliderTest, TrackBarStyleStopsTheThumbAtTheValuesOnly) {
  // Four steps over 100 pixels put the stops 25 pixels apart, starting from 10.
  GSliderBar* slider = MakeSlider("Min='0' Max='4' TrackBarStyle='1'");
  ASSERT_NE(slider, nullptr);
  std::set<int> stops;
  slider->OnLButtonDown(10, 5);
  for (int x = -10; x <= 130; ++x) {
    slider->OnMouseMove(x, 5);
    // Collects where the thumb is drawn, not the value: a thumb that followed the mouse between
    // two stops would add extra entries to the set.
    stops.insert(Look().GetThumbPoint().x);
  }
  EXPECT_EQ(stops, (std::set<int>{10, 35, 60, 85, 110}));
}

TEST_F(SliderTest, FixedPositionSnapsTheThumbOnRelease) {
  GSliderBar* slider = MakeSlider("Min='0' Max='4' FixedPosition='1'");
  ASSERT_NE(slider, nullptr);
  slider->OnLButtonDown(10, 5);
  slider->OnMouseMove(40, 5);
  // During the drag the thumb stays under the mouse, although the value is already a whole number.
  EXPECT_EQ(Look().GetThumbPoint().x, 40);
  slider->OnLButtonUp(40, 5);
  // 30 pixels into the run is 30 * 4 / 100 = 1.2, so the value is 1 and the released thumb goes to
  // 10 + 25 = 35.
  EXPECT_EQ(slider->GetValue(), 1);
  EXPECT_EQ(Look().GetThumbPoint().x, 35);
}

// The overlay's plane along one row: 255 before the thumb, the track's own after.
std::vector<int> TransparentColumns(const GImage& image) {
  // A column counts only if every row in it is 255, so a cut that missed part of the height would
  // not be listed.
  std::vector<int> columns;
  for (int col = 0; col < image.width; ++col) {
    bool all = true;
    for (int row = 0; row < image.height; ++row)
      all = all && image.GetPlane()[row * image.width + col] == 255;
    if (all) columns.push_back(col);
  }
  return columns;
}

TEST_F(SliderTest, DoubleBackgroundHighlightsTheTrackUpToTheThumb) {
  GSliderBar* slider = MakeSlider("Min='0' Max='100'", "DoubleBackground='1'");
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(Look().HasOverlay());
  // 30 of 100 over the 100-pixel run, after the margin of 10, gives 40. Columns 0 to 39 are
  // therefore cut, and the column under the thumb's centre is not.
  slider->SetValue(30);        // thumb at x 40
  slider->OnMouseMove(60, 5);  // hover: active bitmaps, overlay cut
  const GImage* overlay = Look().GetOverlayImage();
  ASSERT_NE(overlay, nullptr);
  std::vector<int> expected;
  for (int col = 0; col < 40; ++col) expected.push_back(col);
  EXPECT_EQ(TransparentColumns(*overlay), expected);
  // The same image is read again through the old pointer: leaving restores the overlay in place.
  slider->OnMouseMove(300, 300);  // leave: the overlay is whole again
  EXPECT_EQ(TransparentColumns(*overlay), std::vector<int>{});
}

TEST_F(SliderTest, ThumbPastTheImageNeverCutsPastIt) {
  // A negative delta_max puts the track's end past the image.
  GSliderBar* slider = dynamic_cast<GSliderBar*>(
      Make("<Control Type='SLIDER' Max='100'><Animator ID='TRACK,THUMB' delta_min='0' delta_max='-500'"
           " DoubleBackground='1' Reg_x2='700' Reg_y2='20'/></Control>"));
  ASSERT_NE(slider, nullptr);
  // The end is the width less delta_max: 120 + 500 = 620.
  EXPECT_EQ(Look().GetTrackEnd(), 620);
  // The region reaches to x 700, so this press lands and takes the thumb far beyond the 120-pixel
  // picture.
  slider->OnLButtonDown(600, 5);
  slider->SetLookState(5);
  const GImage* overlay = Look().GetOverlayImage();
  ASSERT_NE(overlay, nullptr);
  // The cut stops at the picture's own 120 columns; following the thumb instead would write past
  // the end of each row.
  EXPECT_EQ(TransparentColumns(*overlay).size(), 120u);
}

TEST_F(SliderTest, DoubleBackgroundWithoutSlotOrPlaneDoesWithout) {
  // Type 0 has no plane.
  control_test::AddImage(Store(), "FLAT", 120, 10, 0x404040, 0);
  GSliderBar* slider =
      dynamic_cast<GSliderBar*>(Make("<Control Type='SLIDER'><Animator ID='FLAT,THUMB' DoubleBackground='1' "
                                     "Reg_x2='120' Reg_y2='20'/></Control>"));
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(Look().HasOverlay());
  // No result to compare: the call has to cope with a look that has no overlay.
  slider->SetLookState(5);
  // Every free slot taken.
  while (Store()->GetSlots()->Put(1, 1, 0, 0, nullptr, nullptr, -1) >= 0) {
  }
  // The overlay needs a slot of its own, and with none left the slider must still be made, just
  // without the highlight.
  slider = MakeSlider("", "DoubleBackground='1'");
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(Look().HasOverlay());
  slider->OnMouseMove(60, 5);
  EXPECT_EQ(Look().GetBackgroundSprite().visible, 1);
}

// A 200 x 10 bar with a cap, as the progress bar test needs.
class ProgressTest : public RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    control_test::AddImage(Store(), "BACK", 220, 20);
    control_test::AddImage(Store(), "BAR", 200, 10);
    control_test::AddImage(Store(), "CAP", 6, 10);
  }
  // Ids are given in the order back, bar, first cap, second cap; "NONE" leaves a place empty. The
  // bar's left-top is (10, 5), which the expected cap positions are counted from.
  GStProgressBarAnimator* MakeBar(const std::string& ids, const std::string& values) {
    GBaseControl* bar = Make("<Control Type='PROGRESS BAR' Name='p'><Animator ID='" + ids +
                             "' Reg_x1='0' Reg_y1='0' Reg_x2='219' Reg_y2='19' Pos_x='10' Pos_y='5' " +
                             values + "/></Control>");
    if (bar == nullptr) return nullptr;
    auto* look = dynamic_cast<GStProgressBarAnimator*>(bar->GetAnimator());
    // The mask follows the progress only at an update, so without this call it would not yet show
    // the values from the XML.
    if (look != nullptr) bar->Update();
    return look;
  }
  // Plane value of every column of the mask's first row.
  static std::vector<int> Row(const GImage& image) {
    // Reads the first row alone, which is enough for a horizontal bar, where all rows are cut
    // alike.
    return std::vector<int>(image.GetPlane(), image.GetPlane() + image.width);
  }
};

TEST_F(ProgressTest, MaskHidesTheBarPastTheProgressAndTheCapFollows) {
  GStProgressBarAnimator* look =
      MakeBar("BACK,BAR,NONE,CAP", "min='0' max='100' progress='25' passed_alpha='200'");
  ASSERT_NE(look, nullptr);
  const GImage* mask = look->GetMaskImage();
  ASSERT_NE(mask, nullptr);
  std::vector<int> expected(200, 200);
  // 25 of 100 on a 200-pixel bar is 50 columns. Those become opaque, and the rest take
  // passed_alpha.
  std::fill(expected.begin(), expected.begin() + 50, 0);
  EXPECT_EQ(Row(*mask), expected);
  EXPECT_EQ(look->GetMarker().right, 10 + 50);
  EXPECT_EQ(look->GetMarker().left, 10);  // the missing first cap counts as 0 wide
  EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kSecondCap)->x.ToInt(), 60);
  // The first cap and the front are "NONE" or absent: never shown.
  control->OnAppear();
  EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kFirstCap)->visible, 0);
  EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kFront)->visible, 0);
  EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kBar)->visible, 1);
  // The bar's own bitmap keeps its plane.
  const GImage* bar = Store()->GetImage(Store()->FindByName("BAR", 0, -1));
  // The mask is a separate image; cutting the shared bitmap itself would change every other
  // control that draws it.
  EXPECT_EQ(Row(*bar), std::vector<int>(200, 0));
}

TEST_F(ProgressTest, ProgressIsMeasuredFromTheMinimumAndKeptToTheBar) {
  struct Case {
    const char* values;
    // Counted from the minimum: 100 in 50..150 is 50 / 100 of 200 pixels, so 100 columns. A
    // progress below the minimum gives none, and so does the empty range 7..7, which has no span
    // to divide by.
    int reached;  // opaque columns
  };
  const Case cases[] = {
      {"min='0' max='100' progress='100'", 200}, {"min='50' max='150' progress='100'", 100},
      {"min='0' max='100' progress='150'", 200},  // never filled: the bar as it is
      {"min='0' max='100' progress='-20'", 0},   {"min='7' max='7' progress='7'", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    GStProgressBarAnimator* look = MakeBar("NONE,BAR", c.values);
    ASSERT_NE(look, nullptr);
    const std::vector<int> row = Row(*look->GetMaskImage());
    EXPECT_EQ(std::count(row.begin(), row.end(), 0), c.reached);
  }
}

TEST_F(ProgressTest, PastTheEndAPlainBarKeepsWhatItShowedAndAFlippedOneIsWhole) {
  // Steps of one case run on the same bar, so each result may depend on the step before it.
  struct Step {
    int progress;
    int reached;    // opaque columns of the mask
    int firstCap;   // x of the first cap (the marker's left)
    int secondCap;  // x of the second cap's sprite
  };
  struct Case {
    const char* values;
    std::vector<Step> steps;
  };
  // The plain bar skips a progress past the maximum: 150 after 25 still shows 50 columns, and
  // after 100 still 200. The flipped bar works it out anew: 25 leaves 200 - 50 - 1 = 149 columns
  // at the right, and 150 leaves none, with the first cap at the bar's right end, 10 + 200.
  const Case cases[] = {
      {"", {{25, 50, 10, 60}, {150, 50, 10, 60}, {100, 200, 10, 210}, {150, 200, 10, 210}, {-20, 0, 10, 10}}},
      {"flip='1'", {{25, 149, 60, 210}, {150, 0, 210, 210}, {25, 149, 60, 210}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    GStProgressBarAnimator* look = MakeBar("BACK,BAR,NONE,CAP", std::string("min='0' max='100' ") + c.values);
    ASSERT_NE(look, nullptr);
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.progress);
      look->SetProgress(s.progress);
      control->Update();
      const std::vector<int> row = Row(*look->GetMaskImage());
      EXPECT_EQ(std::count(row.begin(), row.end(), 0), s.reached);
      EXPECT_EQ(look->GetMarker().left, s.firstCap);
      EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kSecondCap)->x.ToInt(), s.secondCap);
    }
  }
  // Made past the end: the bar as its bitmap is, the caps where they were placed.
  GStProgressBarAnimator* look = MakeBar("BACK,BAR,NONE,CAP", "min='0' max='100' progress='150'");
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(Row(*look->GetMaskImage()), std::vector<int>(200, 0));
  // 219 is the number MakeBar writes as Reg_x2. A full bar would have moved the cap to 210, so
  // this shows that no progress was ever applied.
  EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kSecondCap)->x.ToInt(), 219);
}

TEST_F(ProgressTest, CapsStandAtTheProgressPointInEveryDirection) {
  struct Case {
    const char* values;
    // The caps are 6 by 10, and the first one overlaps the progress point or bar edge by a pixel:
    // 10 - 6 + 1 = 5 across, 5 - 10 + 1 = -4 down. Flipped at 25 percent, it ends at the progress
    // point instead: 60 - 6 + 1 = 55.
    GRect marker;  // first cap at left-top, second at right-bottom
    // Upright bars are measured on the height of 10: 25 percent is 2.5, cut to 2 whole rows of 200
    // bytes. Flipped, 10 - 2 - 1 = 7 rows stay opaque.
    int reached;   // opaque plane bytes of the 200 x 10 mask
  };
  const Case cases[] = {
      {"", GRect(5, 5, 60, 5), 50 * 10},
      {"flip='1'", GRect(55, 5, 210, 5), 149 * 10},
      {"vertical='1'", GRect(10, -4, 10, 7), 2 * 200},
      {"vertical='1' flip='1'", GRect(10, -2, 10, 15), 7 * 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    GStProgressBarAnimator* look =
        MakeBar("NONE,BAR,CAP,CAP", std::string("min='0' max='100' progress='25' ") + c.values);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetMarker(), c.marker);
    const GImage& mask = *look->GetMaskImage();
    EXPECT_EQ(std::count(mask.GetPlane(), mask.GetPlane() + 2000, 0), c.reached);
  }
}

TEST_F(ProgressTest, ChangesShowAtTheNextUpdateAndTheSlotIsFreed) {
  // Put and Free at once, to learn which slot number the store hands out next. The mask takes a
  // slot from the same pool.
  const int before = Store()->GetSlots()->Put(1, 1, 0, 0, nullptr, nullptr, -1);
  Store()->GetSlots()->Free(before);
  GStProgressBarAnimator* look = MakeBar("NONE,BAR", "max='100'");
  ASSERT_NE(look, nullptr);
  look->SetProgress(50);
  // SetProgress alone leaves the mask as it was, so column 10 is still hidden. After the update,
  // 50 percent makes the first 100 columns opaque.
  EXPECT_EQ(Row(*look->GetMaskImage())[10], 255);
  control->Update();
  EXPECT_EQ(Row(*look->GetMaskImage())[10], 0);
  control.reset();
  // Getting the same number again shows that the mask's slot was released with the control.
  EXPECT_EQ(Store()->GetSlots()->Put(1, 1, 0, 0, nullptr, nullptr, -1), before);
}

TEST_F(ProgressTest, MissingBarAlertsOnceAndShowsNothing) {
  GStProgressBarAnimator* look = MakeBar("BACK,NO_BAR", "max='100'");
  ASSERT_NE(look, nullptr);
  const auto boxes = w32test::MessageBoxes();
  // Making, resetting and updating the bar together may raise one box only. SetUp cleared the
  // list, so none is left from an earlier test.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot find bitmap NO_BAR");
  EXPECT_EQ(look->GetMaskImage(), nullptr);
  control->OnAppear();
  EXPECT_EQ(look->GetLayerSprite(GStProgressBarAnimator::kBar)->visible, 0);
}

// Backgrounds: picture 12 of the skin folder's resource files.
class BackgroundTest : public RangeTest {
 protected:
  RgbaImage Picture() const {
    RgbaImage image;
    image.width = 30;
    image.height = 20;
    image.rgba.assign(30 * 20 * 4, 0);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
      image.rgba[i] = 200;
      image.rgba[i + 3] = 255;
    }
    return image;
  }
  // Replaces the one file that Animator ID 12 is read from, so a dialog opened afterwards gets the
  // new format.
  void WritePicture(const std::vector<uint8_t>& bytes) {
    folder.Write("skin/Data12.dat", std::string(bytes.begin(), bytes.end()));
  }
  // Counts by taking slots until Put fails with a negative number, then gives them all back, which
  // leaves the number of free slots unchanged.
  int FreeSlots() {
    std::vector<int> taken;
    for (int slot; (slot = Store()->GetSlots()->Put(1, 1, 0, 0, nullptr, nullptr, -1)) >= 0;)
      taken.push_back(slot);
    for (int slot : taken) Store()->GetSlots()->Free(slot);
    return static_cast<int>(taken.size());
  }
};

TEST_F(BackgroundTest, PictureOfEachFormatLivesInASlotUntilTheDialogGoes) {
  // The kind tells how the loaded picture is held: TGA and JPM end up as the plane kind, and the
  // scrambled JPEG has a kind of its own.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int kind;
  };
  const Case cases[] = {
      {"TGA", MakeTga(Picture(), 32), GStBackgroundAnimator::kPlanePicture},
      {"JPM", MakeJpm(Picture(), 90, 219), GStBackgroundAnimator::kPlanePicture},
      {"JPEG", MakeScrambledJpeg(Picture(), 90), GStBackgroundAnimator::kJpegPicture},
  };
  gui_test::WriteDialogFile(folder, "bg.xml",
                            "<Dialog><Control Type='BACKGROUND' Name='bg'><Animator ID='12' Pos_x='40' "
                            "Pos_y='30'/></Control></Dialog>");
  const int free = FreeSlots();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePicture(c.bytes);
    {
      // Lives in its own block so that its destructor has run before the slots are counted again.
      GDialog dialog;
      ASSERT_EQ(dialog.Open(core.get(), "bg.xml"), 1);
      EXPECT_EQ(dialog.IsPopup(), 1);  // a background away from the corner
      GBaseControl* bg = dialog.GetControlData()->FindControl("bg");
      ASSERT_NE(bg, nullptr);
      EXPECT_EQ(bg->IsDisabled(), 1);
      auto* look = dynamic_cast<GStBackgroundAnimator*>(bg->GetAnimator());
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->GetKind(), c.kind);
      ASSERT_GE(look->GetSlot(), 0);
      // Slot numbers start at 0, while the store numbers bitmaps with the fixed ones first, hence
      // the sum.
      const GImage* image = Store()->GetImage(Store()->GetFixedCount() + look->GetSlot());
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->width, 30);
      // The right and bottom edges are the last pixels inside: 40 + 30 - 1 = 69 and 30 + 20 - 1 =
      // 49.
      EXPECT_EQ(look->GetBounds(), GRect(40, 30, 69, 49));
      EXPECT_EQ(FreeSlots(), free - 1);
      bg->OnAppear();
      EXPECT_EQ(look->GetSprite()->visible, 1);
    }
    EXPECT_EQ(FreeSlots(), free);
  }
}

TEST_F(BackgroundTest, MissingPictureShowsNothing) {
  // Nothing has written Data12.dat in this test, so even a usable number finds no picture. The
  // control is still made and only its sprite stays hidden.
  for (const char* id : {"12", "-1", ""}) {
    SCOPED_TRACE(id);
    GBaseControl* bg = Make(std::string("<Control Type='BACKGROUND'><Animator ID='") + id + "'/></Control>");
    ASSERT_NE(bg, nullptr);
    auto* look = dynamic_cast<GStBackgroundAnimator*>(bg->GetAnimator());
    EXPECT_EQ(look->GetKind(), GStBackgroundAnimator::kNothing);
    bg->OnAppear();
    EXPECT_EQ(look->GetSprite()->visible, 0);
  }
}

TEST_F(RangeTest, StaticLabelDimsWhenDisabledAndLendsNoBorrowedSprite) {
  control_test::AddImage(Store(), "LOGO", 16, 8);
  GBaseControl* label =
      Make("<Control Type='STATIC LABEL' Name='l'><Animator ID='LOGO' Pos_x='4' Pos_y='6'/></Control>");
  ASSERT_NE(label, nullptr);
  auto* look = dynamic_cast<GStStaticLabelAnimator*>(label->GetAnimator());
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->GetClassName(), "GStStaticLabelAnimator");
  // Here the far edges are position plus size, 4 + 16 and 6 + 8, unlike the background's bounds,
  // which end one pixel earlier.
  EXPECT_EQ(look->GetBounds(), GRect(4, 6, 20, 14));
  EXPECT_EQ(look->GetSprite()->visible, 1);
  label->Disable();
  EXPECT_EQ(look->GetSprite()->alpha, 128);
  // Reset undoes the disabling as well as the dimming.
  label->Reset();
  EXPECT_EQ(look->GetSprite()->alpha, 255);
  // A lent sprite is used, and neither deleted nor taken over (ASan).
  GSprite lent;
  look->SetImage(Store(), look->GetBitmapIndex(), &lent);
  EXPECT_EQ(look->GetSprite(), &lent);
  // The lent sprite is still in scope, so its frame can be read after the label has gone.
  control.reset();
  EXPECT_EQ(lent.frame.ToInt(), Store()->FindByName("LOGO", 0, -1));
}

}  // namespace

namespace {

// Writes an animation file scrambled as the game stores its XML files.
void WriteScrambled(const quorvel_test::TempFolder& folder, const std::string& name, std::string xml) {
  // Running the unscrambler over plain text gives the stored form only because the operation
  // undoes itself. The string is taken by value, as it is changed in place.
  UnscrambleBytes(xml.data(), nullptr, xml.size(), 219);
  folder.Write(name, xml);
}

TEST_F(RangeTest, AnimatedLabelPlaysItsStateUntilTheEndLabel) {
  control_test::AddImage(Store(), "ANI", 10, 10);
  WriteScrambled(folder, "ani.xml", R"(<Frames>
    <Frame Bitmap="0" Alpha="255" KeyFrame="stAppear"/>
    <Frame Alpha="200"/>
    <Frame Alpha="150"/>
    <Frame Alpha="100" KeyFrame="stAppearEnd"/>
    <Frame Alpha="255" KeyFrame="stNormal"/>
    <Frame Alpha="255" KeyFrame="stNormalLoop"/>
  </Frames>)");
  struct Case {
    const char* file;
    int loaded;
  };
  // The missing file must not stop the look from being made: it then has no frames and falls back
  // on its bitmap.
  for (const Case c : {Case{"ani.xml", 1}, Case{"missing.xml", 0}}) {
    SCOPED_TRACE(c.file);
    GCfgTree tree;
    tree.values["ID"] = {"ANI"};
    tree.values["XmlFile"] = {c.file};
    tree.values["cpos_x"] = {"50"};
    tree.values["cpos_y"] = {"40"};
    std::unique_ptr<GCAnimator> made(
        GControlFactory::Instance().CreateCfgAnimator("GAniStaticLabelAnimator", &tree, nullptr));
    auto* look = dynamic_cast<GAniStaticLabelAnimator*>(made.get());
    ASSERT_NE(look, nullptr);
    // The animated look reports the still label's class name, so the cast above is what tells the
    // two apart.
    EXPECT_EQ(look->GetClassName(), "GStStaticLabelAnimator");
    EXPECT_EQ(look->GetSprite()->alignment, 1);
    EXPECT_EQ(look->GetSprite()->x.ToInt(), 50);
    EXPECT_EQ(look->GetAnimator().GetFrameCount(), c.loaded != 0 ? 6 : 0);
    look->SetState(1);
    EXPECT_EQ(look->GetSprite()->visible, 1);
    if (c.loaded == 0) {
      // Without its animation the still bitmap shows and never finishes playing.
      EXPECT_EQ(look->IsFinished(), 0);
      continue;
    }
    EXPECT_EQ(look->IsFinished(), 0);
    int steps = 0;
    // The limit of 50 ends the loop if the look never reports that it has finished.
    while (look->IsFinished() == 0 && steps < 50) {
      look->Update();
      ++steps;
    }
    EXPECT_EQ(look->IsFinished(), 1);
    EXPECT_LE(steps, 10);
    // Playback stops on the frame keyed stAppearEnd, whose alpha is 100; running on into stNormal
    // would show 255.
    EXPECT_EQ(look->GetSprite()->alpha, 100);
    look->SetState(0);
    EXPECT_EQ(look->GetSprite()->visible, 0);
    EXPECT_EQ(look->GetAnimator().GetPlayState(), kfsStopped);
  }
}

}  // namespace
