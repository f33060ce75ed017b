// Text labels and their TrueType look: layout with fixed metrics,
// translation, and real DejaVu rendering.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/surface/GImage.h"
#include "gui/text/GTextLabel.h"
#include "host/test/w32test_msgbox.h"
#include "tests/gui/TextTestSupport.h"

namespace {

using text_test::FixedFace;
using text_test::Make;

std::string Label(const std::string& animator) {
  return "<Control Type='TEXT LABEL' Name='l'><Animator Class='GStTtfTextLabelAnimator' " + animator +
         "/></Control>";
}

class TextLabelTest : public testing::Test {
 protected:
  GStTtfTextLabelAnimator* Look(GTextLabel& label) {
    return dynamic_cast<GStTtfTextLabelAnimator*>(label.GetAnimator());
  }
  std::vector<std::pair<int, int>> DrawOrigins() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& d : FixedFace::draws) out.emplace_back(d.x, d.y);
    return out;
  }

  quorvel_test::TempFolder folder;
  gui_test::RegistrySnapshot snapshot;
  std::unique_ptr<text_test::TextCore> core =
      std::make_unique<text_test::TextCore>("<Row Key='Greeting' Value='Good day'/>");
};

const std::string kLongLine(5000, 'W');

TEST_F(TextLabelTest, LayoutWithFixedMetrics) {
  struct Case {
    const char* name;
    int lineHeight;
    std::string animator;
    const char* text;
    int imageWidth, imageHeight;
    std::vector<std::pair<int, int>> origins;  // of the lines drawn
  };
  const Case cases[] = {
      // FixedHeight 20, two lines 15 high: 20 x 2 + 15 - 1 = 54, the second at y 20.
      {"fixed pitch", 15, "Width='1' FixedHeight='20'", "AB\\nCD", 20, 54, {{0, 0}, {0, 20}}},
      {"own heights", 15, "Width='1'", "AB\\nCDE", 30, 30, {{0, 0}, {0, 15}}},
      // A 40-pixel line centred in a 100-pixel box starts at 30.
      {"centred", 15, "Width='100' Height='30' AlignText='1'", "ABCD", 100, 30, {{30, 0}}},
      {"right", 15, "Width='100' Height='30' AlignText='2'", "ABCD", 100, 30, {{60, 0}}},
      // Wider than the box: from 0, clipped on the right.
      {"too wide", 15, "Width='100' Height='30' AlignText='1'", "ABCDEFGHIJKL", 100, 30, {{0, 0}}},
      // A 30-pixel box and 20-pixel lines: two lines, the second clipped, no third.
      {"clipped", 20, "Width='100' Height='30'", "A\\nB\\nC", 100, 30, {{0, 0}, {0, 20}}},
      // Texts and boxes beyond any screen get an image of at most 4096 a side.
      {"wide text", 15, "Width='1'", kLongLine.c_str(), 4096, 15, {{0, 0}}},
      {"large box", 15, "Width='30000' Height='9000'", "AB", 4096, 4096, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text_test::FixedFaceScope face(10, c.lineHeight);
    auto label = Make<GTextLabel>(Label(c.animator + " Translate='0'"));
    ASSERT_NE(label, nullptr);
    FixedFace::draws.clear();
    label->SetText(GWideString(c.text));
    GImage* image = Look(*label)->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.imageWidth);
    EXPECT_EQ(image->height, c.imageHeight);
    EXPECT_EQ(DrawOrigins(), c.origins);
  }
}

TEST_F(TextLabelTest, ClippedSecondLineCoversOnlyTheImage) {
  text_test::FixedFaceScope face(10, 20);
  auto label = Make<GTextLabel>(Label("Width='100' Height='30' Translate='0'"));
  label->SetText(GWideString("A\\nB\\nC"));
  const text_test::Covered covered = text_test::CoveredArea(*Look(*label)->GetImage());
  EXPECT_EQ(covered.top, 0);
  EXPECT_EQ(covered.bottom, 30);  // the second line runs to the image's bottom edge
  EXPECT_EQ(covered.right, 9);    // one character per line
}

TEST_F(TextLabelTest, TranslationAndLineBreaks) {
  text_test::FixedFaceScope face;
  struct Case {
    std::u16string text;
    std::u16string stored;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"~Hello", u"Hello", {u"Hello"}},
      {u"~a", u"~a", {u"~a"}},  // two units: never translated
      {u"Greeting", u"Good day", {u"Good day"}},
      {u"Unknown key", u"Unknown key", {u"Unknown key"}},
      {u"A\\n\\nB", u"A\\n\\nB", {u"A", u"B"}},  // no blank line
      {u"A\nB", u"A\nB", {u"A\nB"}},             // a line feed is no break
      {u"ab", u"ab", {u"ab"}},
  };
  auto label = Make<GTextLabel>(Label("Width='1'"));
  ASSERT_NE(label, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(GWideString(c.text.c_str()).Narrow());
    FixedFace::draws.clear();
    label->SetText(GWideString(c.text.c_str()));
    EXPECT_EQ(std::u16string(label->GetText().Wide()), c.stored);
    std::vector<std::u16string> drawn;
    for (const auto& d : FixedFace::draws) drawn.push_back(d.text);
    EXPECT_EQ(drawn, c.lines);
  }
  // Translate 0 shows keys as they are; its Save keeps the caption.
  auto literal = Make<GTextLabel>(Label("Width='1' Translate='0' Caption='Greeting'"));
  EXPECT_EQ(literal->GetText(), "Greeting");
  GXmlDataset saved;
  ASSERT_EQ(saved.LoadFromText(GWideString("<Animator/>")), 1);
  Look(*literal)->Save(saved.Child("Animator"));
  EXPECT_EQ(saved.Child("Animator")->GetAttributeString("Caption", "none"), "Greeting");
  // A translated label writes no caption: its text is a translation.
  GXmlDataset translated;
  ASSERT_EQ(translated.LoadFromText(GWideString("<Animator/>")), 1);
  Look(*label)->Save(translated.Child("Animator"));
  EXPECT_EQ(translated.Child("Animator")->GetAttributeString("Caption", "none"), "none");
}

TEST_F(TextLabelTest, DejaVuCoverageStaysInsideTheMeasuredBoxInTheLabelsColour) {
  constexpr uint32_t kColour = 0x2060C0;
  auto label =
      Make<GTextLabel>(Label("Width='240' Height='60' AlignText='1' Fontsize='20' Color='0x2060C0' "
                             "Translate='0' Fontname='" +
                             text_test::kDejaVu + "'"));
  ASSERT_NE(label, nullptr);
  GStTtfTextLabelAnimator* look = Look(*label);
  label->SetText(GWideString("Hgjy Zest"));
  int width = 0, height = 0;
  look->MeasureLine(GWideString("Hgjy Zest"), &width, &height);
  ASSERT_GT(width, 40);
  ASSERT_GT(height, 10);
  const GImage& image = *look->GetImage();
  const text_test::Covered covered = text_test::CoveredArea(image);
  ASSERT_FALSE(covered.Empty());
  const int left = (240 - width) / 2;
  EXPECT_GE(covered.left, left);
  EXPECT_LE(covered.right, left + width);
  EXPECT_GE(covered.top, 0);
  EXPECT_LE(covered.bottom, height);
  // Most of the box is used: the text is really there, not a speck.
  EXPECT_GT(covered.right - covered.left, width * 3 / 4);
  for (int i = 0; i < image.width * image.height; ++i) {
    if (image.GetPlane()[i] == 255) continue;
    const uint8_t* p = image.GetPixels() + (i / image.width) * image.GetPitch() + (i % image.width) * 3;
    ASSERT_EQ(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16), kColour) << "pixel " << i;
  }
  // Recolouring keeps the coverage and changes every pixel.
  look->SetColor(0x10E010);
  EXPECT_EQ(text_test::CoveredArea(image).left, covered.left);
  EXPECT_EQ(image.GetPixels()[0] | image.GetPixels()[1] << 8 | image.GetPixels()[2] << 16, 0x10E010);
}

TEST_F(TextLabelTest, StatesShowHideAndDim) {
  text_test::FixedFaceScope face;
  auto label = Make<GTextLabel>(Label("Width='1' Caption='~Shown'"));
  GSprite* sprite = Look(*label)->GetSprite();
  EXPECT_EQ(sprite->visible, 0);  // hidden until it appears
  label->OnAppear();
  EXPECT_EQ(sprite->visible, 1);
  label->SetEnabled(0);
  EXPECT_EQ(sprite->alpha, 128);
  EXPECT_EQ(label->IsDisabled(), 1);
  label->SetEnabled(1);
  EXPECT_EQ(sprite->alpha, 255);
  label->OnDisappear();
  EXPECT_EQ(sprite->visible, 0);
}

TEST_F(TextLabelTest, LooksThatCannotBeBuilt) {
  w32test::ResetMessageBoxes();
  // The text look base draws nothing: the label has no look and no text.
  auto bare = Make<GTextLabel>("<Control Type='TEXT LABEL' Name='b'><Animator/></Control>");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetAnimator(), nullptr);
  bare->SetText(GWideString("x"));
  EXPECT_TRUE(bare->GetText().IsEmpty());
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  // A font file that cannot be opened.
  auto missing = Make<GTextLabel>(Label("Fontname='no-such-font.ttf'"));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetAnimator(), nullptr);
}

TEST_F(TextLabelTest, NoFreeSlotLeavesTheLabelInvisibleUntilALaterText) {
  text_test::FixedFaceScope face;
  GImageSlots* slots = core->GetBitmapStore()->GetSlots();
  std::vector<int> taken;
  for (int s; (s = slots->Put(4, 4, 0, 2, nullptr, nullptr, -1)) >= 0;) taken.push_back(s);
  ASSERT_FALSE(taken.empty());
  auto label = Make<GTextLabel>(Label("Width='1' Caption='~Hi there'"));
  ASSERT_NE(label, nullptr);
  GStTtfTextLabelAnimator* look = Look(*label);
  label->OnAppear();
  EXPECT_EQ(look->GetImage(), nullptr);
  EXPECT_EQ(look->GetSprite()->visible, 0);
  slots->Free(taken.back());
  label->SetText(GWideString("~Back"));
  ASSERT_NE(look->GetImage(), nullptr);
  EXPECT_EQ(look->GetImage()->width, 40);
  EXPECT_EQ(look->GetSprite()->visible, 1);
}

}  // namespace
