/*
 * Checks the looks that draw a button's caption, with bitmap fonts and with TrueType faces, and
 * the slider that steps a number with two buttons. The caption tests build a control from XML
 * text, take its animator, drive the control through its states and then read position, colour,
 * alpha and visibility from the sprites. They share a fixture whose core holds the fonts, the
 * dictionary and three button frames. Making the next control replaces the last one, so the
 * animator has to be fetched afresh each time. The slider tests work on the control directly and
 * need no core.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/data/GCfgTree.h"
#include "base/data/GDictionary.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "gui/controls/GButton.h"
#include "gui/controls/GNumberSlider.h"
#include "gui/looks/GStBmpFontButtonAnimator.h"
#include "gui/looks/GStTtfButtonAnimator.h"
#include "host/test/w32test.h"
#include "tests/gui/ControlFixtures.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/TextTestSupport.h"

namespace {

using control_test::RecordingSink;

// A test core with the bitmap fonts "Small" and "Big" and a dictionary of one row.
class FontCore : public text_test::StripFontCore {
 public:
  FontCore() : StripFontCore("<Row Key='btnPlay' Value='Play now'/>") {}
};

class CaptionTest : public testing::Test {
 protected:
  // Clears the recorded message boxes, since one test below expects a count of zero. The index
  // kept in first is where the three BTN frames begin, and frame numbers are checked against it.
  void SetUp() override {
    w32test::ResetMessageBoxes();
    first = control_test::AddFrames(core->GetBitmapStore(), "BTN", 3, 60, 20);
  }
  // Wraps the given attributes and child elements in a button with a bitmap-font look, then resets
  // it and lets it appear. Returns null when no control is made or when its animator has another
  // class. The pointer is only good until the next call, which replaces control.
  GStBmpFontButtonAnimator* Make(const std::string& look, const std::string& children = "") {
    control = control_test::MakeControl(
        document,
        "<Control Type='BUTTON' Name='b'><Animator Class='GStBmpFontButtonAnimator' " + look + ">" +
            children + "</Animator></Control>",
        &sink);
    if (control == nullptr) return nullptr;
    control->Reset();
    control->OnAppear();
    return dynamic_cast<GStBmpFontButtonAnimator*>(control->GetAnimator());
  }
  GBmpFont* Font(const char* name) { return core->GetBmpFontManager()->FindFont(GWideString(name)); }

  // Members are destroyed from the last to the first, so the control goes before the sink, the
  // document and the core it was made with.
  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<FontCore> core = std::make_unique<FontCore>();
  GXmlDataset document;
  RecordingSink sink;
  std::unique_ptr<GBaseControl> control;
  int first = -1;
};

TEST_F(CaptionTest, FontsAreFound) {
  ASSERT_NE(Font("Small"), nullptr);
  ASSERT_NE(Font("Big"), nullptr);
  EXPECT_NE(Font("Small"), Font("Big"));
}

TEST_F(CaptionTest, EachButtonStateTakesItsOwnFontColourAndOffset) {
  GStBmpFontButtonAnimator* look =
      Make("ID='BTN' Pos_x='100' Pos_y='40' Caption='~Go' Fontname='Small' Text_x='4' Text_y='3' Color='255'",
           "<ActiveState Fontname='Big' Color='65280' Text_x='8'/>");
  ASSERT_NE(look, nullptr);
  const GBmpTextSprite* caption = look->GetCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetText(), "Go");
  struct Step {
    const char* what;
    int state;
    const char* font;
    uint32_t colour;
    int x, y;
    int frame;
  };
  // The steps run on one control and their order matters: the pressed row relies on the hover row
  // before it. The normal caption stands at 100 + 4 by 40 + 3, which is (104, 43). ActiveState
  // gives only a new Text_x, so hover moves to 100 + 8 = 108 and keeps 43.
  const Step steps[] = {
      {"normal", 4, "Small", 255, 104, 43, 0},
      {"hover takes the active state", 5, "Big", 65280, 108, 43, 1},
      // No PressState: the pressed bitmap, the caption as it was.
      {"pressed keeps the active caption", 3, "Big", 65280, 108, 43, 2},
      {"leave goes back to normal", 6, "Small", 255, 104, 43, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    control->SetLookState(s.state);
    EXPECT_EQ(caption->GetFont(), Font(s.font));
    EXPECT_EQ(caption->GetColour(), s.colour);
    EXPECT_EQ(caption->GetPosition().x.ToInt(), s.x);
    EXPECT_EQ(caption->GetPosition().y.ToInt(), s.y);
    // The bitmap follows the state even where the caption does not: frame 0, 1 or 2 of the BTN
    // images.
    EXPECT_EQ(look->GetSprite().frame.ToInt(), first + s.frame);
    EXPECT_EQ(look->GetSprite().visible, 1);
  }
  // Disabled: both dim, and SetAlpha cannot raise them.
  control->Disable();
  look->SetAlpha(200);
  EXPECT_EQ(caption->GetAlpha(), 128);
  EXPECT_EQ(look->GetSprite().alpha, 128);
}

TEST_F(CaptionTest, CaptionsAreTranslatedUnlessMarkedOrShort) {
  struct Case {
    const char* attributes;
    const char* shown;
  };
  // A leading ~ is dropped and keeps the rest from being looked up, but the two-character '~A'
  // stays whole. A key the dictionary lacks is shown as it is, and Translate='0' shows even a
  // known key unchanged.
  const Case cases[] = {
      {"Caption='btnPlay'", "Play now"},
      {"Caption='~btnPlay'", "btnPlay"},
      {"Caption='~A'", "~A"},
      {"Caption='btnPlay' Translate='0'", "btnPlay"},
      {"Caption='unknown'", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    GStBmpFontButtonAnimator* look =
        Make(std::string("ID='BTN' Fontname='Small' MaxTextLength='20' ") + c.attributes);
    ASSERT_NE(look, nullptr);
    ASSERT_NE(look->GetCaption(), nullptr);
    EXPECT_EQ(look->GetCaption()->GetText(), c.shown);
  }
}

TEST_F(CaptionTest, CaptionAloneIsAsLargeAsItsText) {
  // Without an ID there is no button bitmap, so the bounds come from the text alone.
  GStBmpFontButtonAnimator* look = Make("Caption='~Hi' Fontname='Big' Pos_x='10' Pos_y='20'");
  ASSERT_NE(look, nullptr);
  const GBmpTextSprite* caption = look->GetCaption();
  ASSERT_NE(caption, nullptr);
  EXPECT_GT(caption->GetWidth(), 0);
  EXPECT_EQ(look->GetBounds().left, 10);
  EXPECT_EQ(look->GetBounds().Width(), caption->GetWidth());
  // In each of these states a button with an ID shows a bitmap; here the sprite has to stay hidden
  // while the caption stays visible.
  for (int state : {4, 5, 3}) {
    control->SetLookState(state);
    EXPECT_EQ(look->GetSprite().visible, 0) << state;
    EXPECT_EQ(caption->IsHidden(), false) << state;
  }
  // Leaving out the ID is not an error, so no message box may have come up.
  EXPECT_EQ(w32test::MessageBoxes().size(), 0u);
}

// The tests that use this path need the font to be installed there; without it they stop at the
// assertion on the caption's width.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(CaptionTest, TrueTypeCaptionStandsInTheMiddleOfTheButtonAndDimsWithIt) {
  control = control_test::MakeControl(
      document,
      std::string("<Control Type='BUTTON' Name='b'><Animator Class='GStTtfButtonAnimator' "
                  "ID='BTN' Pos_x='50' Pos_y='40' Caption='~Start' TextColor='0xFFFFFF' "
                  "Fontsize='14' Fontname='") +
          kDejaVu + "'/></Control>",
      &sink);
  ASSERT_NE(control, nullptr);
  control->Reset();
  control->OnAppear();
  auto* look = dynamic_cast<GStTtfButtonAnimator*>(control->GetAnimator());
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->GetCaption(), "Start");
  const GRect box = look->GetCaptionBox();
  ASSERT_GT(box.Width(), 10) << "DejaVu rendered the caption";
  // The button's bitmap covers 50..109 x 40..59.
  EXPECT_LE(std::abs((box.left + box.right) - (50 + 109)), 2);
  // Left plus right, or top plus bottom, is twice the middle, so no half pixel is lost. A
  // difference of 2 lets the middle be one pixel off.
  EXPECT_LE(std::abs((box.top + box.bottom) - (40 + 59)), 2);
  // This is a reference, so the checks after Disable, Reset and Hide read the sprite's current
  // values.
  const GSprite& captionSprite = *look->GetCaptionLabel().GetSprite();
  EXPECT_EQ(captionSprite.visible, 1);
  // Covered pixels are opaque in the caption's plane.
  const GImage* image = core->GetBitmapStore()->GetImage(captionSprite.frame.ToInt());
  ASSERT_NE(image, nullptr);
  int covered = 0;
  // Low plane values mean opaque: a pixel below 128 counts as covered by a letter.
  for (int i = 0; i < image->width * image->height; ++i) covered += image->GetPlane()[i] < 128 ? 1 : 0;
  EXPECT_GT(covered, 20);
  control->Disable();
  EXPECT_EQ(captionSprite.alpha, 128);
  EXPECT_EQ(look->GetSprite().alpha, 128);
  // Reset also ends the disabled state, which brings the caption from 128 back to full opacity.
  control->Reset();
  EXPECT_EQ(captionSprite.alpha, 255);
  control->Hide();
  EXPECT_EQ(captionSprite.visible, 0);
}

TEST_F(CaptionTest, TrueTypeCaptionBreaksItsLinesAndCentresEachOnTheButton) {
  text_test::FixedFaceScope face(10, 15);
  control =
      control_test::MakeControl(document,
                                "<Control Type='BUTTON' Name='b'><Animator Class='GStTtfButtonAnimator' "
                                "ID='BTN' Pos_x='50' Pos_y='40' Caption='~One\\nLonger' Fontname='f.ttf'/>"
                                "</Control>",
                                &sink);
  ASSERT_NE(control, nullptr);
  auto* look = dynamic_cast<GStTtfButtonAnimator*>(control->GetAnimator());
  ASSERT_NE(look, nullptr);
  // The break is a backslash followed by an n. The look splits the caption there for drawing, but
  // GetCaption returns it unsplit.
  EXPECT_EQ(look->GetCaption(), "One\\nLonger");
  // Two lines of 30 and 60 pixels, 15 high: the shorter one centred over
  // the longer, the whole centred on the button's middle (80, 50).
  ASSERT_EQ(text_test::FixedFace::draws.size(), 2u);
  EXPECT_EQ(text_test::FixedFace::draws[0].text, u"One");
  // (60 - 30) / 2 = 15 pixels on the left of the shorter line.
  EXPECT_EQ(text_test::FixedFace::draws[0].x, 15);
  EXPECT_EQ(text_test::FixedFace::draws[0].y, 0);
  EXPECT_EQ(text_test::FixedFace::draws[1].text, u"Longer");
  EXPECT_EQ(text_test::FixedFace::draws[1].x, 0);
  EXPECT_EQ(text_test::FixedFace::draws[1].y, 15);
  // 60 by 30 around (80, 50) gives 80 - 30 = 50 to 109 and 50 - 15 = 35 to 64, both ends included.
  EXPECT_EQ(look->GetCaptionBox(), GRect(50, 35, 109, 64));
}

TEST_F(CaptionTest, TrueTypeCaptionAloneIsAsLargeAsItsText) {
  control =
      control_test::MakeControl(document,
                                std::string("<Control Type='BUTTON'><Animator Class='GStTtfButtonAnimator' "
                                            "Pos_x='200' Pos_y='100' Caption='~Quit' Fontname='") +
                                    kDejaVu + "'/></Control>",
                                &sink);
  ASSERT_NE(control, nullptr);
  auto* look = dynamic_cast<GStTtfButtonAnimator*>(control->GetAnimator());
  ASSERT_NE(look, nullptr);
  const GRect box = look->GetCaptionBox();
  ASSERT_GT(box.Width(), 10);
  // With no bitmap to centre on, the position is the caption's top left corner. Bounds are
  // inclusive, hence the - 1.
  EXPECT_EQ(look->GetBounds(), GRect(200, 100, 200 + box.Width() - 1, 100 + box.Height() - 1));
  EXPECT_EQ(box.left, 200);
  EXPECT_EQ(box.top, 100);
  // No face: an empty caption, no image taken.
  control = control_test::MakeControl(document,
                                      "<Control Type='BUTTON'><Animator Class='GStTtfButtonAnimator' "
                                      "ID='BTN' Caption='~Quit' Fontname='none.ttf'/></Control>",
                                      &sink);
  // The control and its look are still made when the face cannot be loaded; only the caption box
  // is empty.
  look = dynamic_cast<GStTtfButtonAnimator*>(control->GetAnimator());
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->GetCaptionBox(), GRect());
}

// A label that keeps the texts it is given.
class TextProbe : public gui_test::ProbeControl {
 public:
  // Keeps each text in order, so a test can read the latest with back(). The base class is not
  // called.
  void SetText(const GWideString& text) override { texts.push_back(text.Narrow()); }
  std::vector<std::string> texts;
};

TEST(NumberSliderTest, ButtonsStepTheValueAndDisableAtTheBounds) {
  GNumberSlider slider;
  auto* less = new GButton;
  auto* more = new GButton;
  auto* label = new TextProbe;
  less->SetName("btnLess");
  more->SetName("btnMore");
  label->SetName("lblValue");
  for (GBaseControl* child : std::initializer_list<GBaseControl*>{less, more, label}) slider.AddChild(child);
  RecordingSink sink;
  slider.SetEventSink(&sink);
  // FindParts looks for the children by the names set above, so names and children have to be in
  // place first.
  slider.FindParts();
  slider.SetRange(0, 50, 10);
  slider.SetValue(45);
  EXPECT_EQ(label->texts.back(), "45");
  // 45 + 10 = 55 is past the maximum, so the value stops at 50.
  more->Click();
  EXPECT_EQ(slider.GetValue(), 50);
  EXPECT_EQ(label->texts.back(), "50");
  EXPECT_EQ(more->IsDisabled(), 0);  // clamped, not yet standing at the bound
  // The slider has no name, so the event text ends after the space.
  EXPECT_EQ(sink.events, std::vector<std::string>{"click "});
  more->Click();
  EXPECT_EQ(slider.GetValue(), 50);
  // Reset brings the buttons in line with the value: at 50 only the one that raises it is
  // disabled.
  slider.Reset();
  EXPECT_EQ(more->IsDisabled(), 1);
  EXPECT_EQ(less->IsDisabled(), 0);
  less->Click();
  EXPECT_EQ(slider.GetValue(), 40);
  EXPECT_EQ(more->IsDisabled(), 0);
  // Four steps of 10 go from 40 exactly to 0, and the button is disabled at once, unlike after the
  // clamped step above.
  for (int i = 0; i < 4; ++i) less->Click();
  EXPECT_EQ(slider.GetValue(), 0);
  EXPECT_EQ(less->IsDisabled(), 1);
}

TEST(NumberSliderTest, OnlyTheParameterTreeDescribesOne) {
  gui_test::RegistrySnapshot snapshot;
  GXmlDataset document;
  ASSERT_EQ(document.LoadFromText(GWideString("<Control Type='NUM SLIDER'/>")), 1);
  // A document node does not make a slider: CreateControl returns null for this type, while
  // CreateCfgControl, given a parameter tree, returns one.
  EXPECT_EQ(GControlFactory::Instance().CreateControl(document.Child("Control"), nullptr), nullptr);
  GCfgTree tree;
  tree.values["Type"] = {"NUM SLIDER"};
  tree.values["Min"] = {"5"};
  tree.values["Max"] = {"9"};
  tree.values["Value"] = {"7"};
  std::unique_ptr<GBaseControl> made(GControlFactory::Instance().CreateCfgControl(&tree, nullptr));
  ASSERT_NE(made, nullptr);
  // 7 lies within 5..9, so it is taken unchanged.
  EXPECT_EQ(dynamic_cast<GNumberSlider*>(made.get())->GetValue(), 7);
}

}  // namespace
