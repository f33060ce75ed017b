// Bitmap text: layout of glyph sprites, lines, alignment, capacity, draw
// modes, and drawing through a sprite layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpTextSprite.h"
#include "graphics/font/GCharMap.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "tests/graphics/FontStrips.h"
#include "tests/graphics/LayerSurfaces.h"

namespace {

// Exercises bitmap text against two fonts cut from strips made up in memory, so each expected
// position follows from the glyph widths below. The fixture builds a store, a character map and
// both fonts. Tests make a text on a font, set its position, format and visibility, then SetText
// lays out one glyph sprite per character. Most checks read those sprites, the measured size or
// the bounds directly; two tests also attach the text to a sprite layer and render it, comparing
// screen rectangles or pixels of the back buffer.
constexpr char kSymbols[] = "PQRWXYZ";
// Runs parallel to kSymbols: P is 10 wide, Q 20, R 7, W 12, X 9, Y 11 and Z 8. The expected
// coordinates and sizes in the tests are worked out from these, so changing a width means
// reworking them.
const std::vector<int> kWidths = {10, 20, 7, 12, 9, 11, 8};
constexpr int kGlyphHeight = 12;

GFixed Px(int n) { return GFixed::FromInt(n); }

// One store with a font of the symbols above cut from a type-12 strip, and
// a second font of the same glyphs from a 24-bit strip with a plane.
class TextTest : public ::testing::Test {
 protected:
  TextTest() {
    std::vector<int> positions;
    // Position i goes with symbol i, so each symbol maps to the glyph of the same index in the
    // strip.
    for (size_t i = 0; i < kWidths.size(); ++i) positions.push_back(static_cast<int>(i));
    map.reset(GCharMap::Build(positions.data(), static_cast<int>(positions.size()), GWideString(kSymbols),
                              GWideString("")));
    // The strip is one row taller than the glyphs cut from it; the images in the store are 12
    // high.
    tableStrip = fontstrip::MakeStrip(12, kWidths, kGlyphHeight + 1);
    colourStrip = fontstrip::MakeStrip(2, kWidths, kGlyphHeight + 1);
    font.reset(GBmpFont::Create(tableStrip.get(), store.get(), map.get(), 0));
    colourFont.reset(GBmpFont::Create(colourStrip.get(), store.get(), map.get(), 0));
  }

 public:
  // The text keeps a plain pointer to the fixture's font, so it must not outlive the fixture.
  // Capacity has to fit in 16 bits. The text is made visible because a new one starts hidden, and
  // ExpectGlyphs wants its listed sprites shown.
  std::unique_ptr<GBmpTextSprite> MakeText(int capacity, const GBmpTextFormat& format, int x, int y) {
    std::unique_ptr<GBmpTextSprite> text(GBmpTextSprite::Create(font.get(), static_cast<int16_t>(capacity)));
    text->SetPosition(Px(x), Px(y));
    text->SetFormat(format);
    text->SetVisible(1);
    return text;
  }

  // Members are destroyed in reverse order, so the fonts, created from raw pointers to the strips,
  // map and store, go before them.
  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(64)};
  std::unique_ptr<GCharMap> map;
  fontstrip::ImagePtr tableStrip, colourStrip;
  // Public because the steps of the redraw test reach colourFont through a TextTest reference,
  // which protected access refuses even inside a derived class.
  std::unique_ptr<GBmpFont> font, colourFont;
};

struct Placed {
  // Index among the text's characters. A space uses up an index without showing a glyph, a line
  // separator uses none: in "P Q" the Q is sprite 2, in "PQ\\nR" the R is sprite 2.
  int sprite;
  char16_t code;
  int x, y;
};

// Glyph sprites listed show their code's glyph at their place; all others
// hold no glyph and are hidden.
void ExpectGlyphs(const GBmpTextSprite& text, const GBmpFont& font, const std::vector<Placed>& placed) {
  std::vector<bool> listed(text.GetCapacity(), false);
  for (const Placed& p : placed) {
    SCOPED_TRACE("sprite " + std::to_string(p.sprite));
    const GSprite* s = text.GetGlyphSprite(p.sprite);
    // Guards the reads below, but leaves only this helper; the calling test carries on after a
    // failure.
    ASSERT_NE(s, nullptr);
    listed[p.sprite] = true;
    EXPECT_EQ(s->frame.ToInt(), font.GetGlyphImage(p.code));
    EXPECT_EQ(s->visible, 1);
    EXPECT_EQ(s->x.ToInt(), p.x);
    EXPECT_EQ(s->y.ToInt(), p.y);
  }
  // Checks the slots of spaces and those past the end of the text. For "P Q" at capacity 8 these
  // are sprite 1 and sprites 3 to 7.
  for (int i = 0; i < text.GetCapacity(); ++i) {
    if (listed[i]) continue;
    EXPECT_EQ(text.GetGlyphSprite(i)->frame.ToInt(), -1) << "sprite " << i;
    EXPECT_EQ(text.GetGlyphSprite(i)->visible, 0) << "sprite " << i;
  }
}

// Spacings are narrowed to signed bytes, so they must stay within -128 to 127. Fields not set here
// keep the defaults of GBmpTextFormat.
GBmpTextFormat Format(int lineSpacing, int letterSpacing, int alignment = 0) {
  GBmpTextFormat f;
  f.lineSpacing = static_cast<int8_t>(lineSpacing);
  f.letterSpacing = static_cast<int8_t>(letterSpacing);
  f.alignment = static_cast<uint8_t>(alignment);
  return f;
}

struct LayoutCase {
  const char* what;
  // Lines are separated by a backslash followed by the letter n, two characters. A real line feed
  // or a lone backslash is not in the map and shows the first glyph, P, taking a sprite and 10
  // pixels like any other.
  std::u16string text;
  GBmpTextFormat format;
  int capacity;
  std::vector<Placed> placed;
  // Width is that of the widest line and includes the letter spacing after its last character:
  // "PQ" with spacing 2 gives 10 + 2 + 20 + 2 = 34. Height counts 12 for each line holding
  // characters and leaves out line spacing, so two lines with spacing 4 still give 24.
  int width, height;
};

TEST_F(TextTest, LaysOutLinesAndCharacters) {
  GBmpTextFormat fixed = Format(1, 2);
  fixed.fixedPitch = 1;
  fixed.cellWidth = 16;
  fixed.cellHeight = 14;
  // A space advances 5 pixels here. An empty line adds its line spacing but no glyph height: in
  // "P\\n\\nQ" with spacing 3, Q lands at 50 + 12 + 3 + 3 = 68. Once the capacity is used up,
  // further glyphs are dropped and not measured, yet a space still widens the line: "W X Y" at
  // capacity 3 measures 12 + 5 + 9 + 5 = 31.
  const LayoutCase cases[] = {
      {"empty", u"", Format(0, 0), 8, {}, 0, 0},
      {"two lines",
       u"PQ\\nR",
       Format(4, 0),
       8,
       {{0, u'P', 100, 50}, {1, u'Q', 110, 50}, {2, u'R', 100, 66}},
       30,
       24},
      {"letter spacing", u"PQ", Format(0, 2), 8, {{0, u'P', 100, 50}, {1, u'Q', 112, 50}}, 34, 12},
      {"space", u"P Q", Format(0, 0), 8, {{0, u'P', 100, 50}, {2, u'Q', 115, 50}}, 35, 12},
      {"separator at the end", u"PQ\\n", Format(4, 0), 8, {{0, u'P', 100, 50}, {1, u'Q', 110, 50}}, 30, 12},
      {"empty line", u"P\\n\\nQ", Format(3, 0), 8, {{0, u'P', 100, 50}, {1, u'Q', 100, 68}}, 20, 24},
      {"line feed is a character",
       u"P\nQ",
       Format(0, 0),
       8,
       {{0, u'P', 100, 50}, {1, u'P', 110, 50}, {2, u'Q', 120, 50}},
       40,
       12},
      {"backslash alone",
       u"P\\Q",
       Format(0, 0),
       8,
       {{0, u'P', 100, 50}, {1, u'P', 110, 50}, {2, u'Q', 120, 50}},
       40,
       12},
      {"capacity",
       u"WXYZ",
       Format(0, 0),
       3,
       {{0, u'W', 100, 50}, {1, u'X', 112, 50}, {2, u'Y', 121, 50}},
       32,
       12},
      {"spaces count toward the capacity",
       u"W X Y",
       Format(0, 0),
       3,
       {{0, u'W', 100, 50}, {2, u'X', 117, 50}},
       31,
       12},
      {"capacity across lines",
       u"WX\\nYZ",
       Format(0, 0),
       3,
       {{0, u'W', 100, 50}, {1, u'X', 112, 50}, {2, u'Y', 100, 62}},
       21,
       24},
      {"fixed pitch",
       u"PQ\\nR",
       fixed,
       8,
       {{0, u'P', 100, 50}, {1, u'Q', 118, 50}, {2, u'R', 100, 65}},
       36,
       28},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto text = MakeText(c.capacity, c.format, 100, 50);
    text->SetText(GWideString(c.text.c_str()));
    ExpectGlyphs(*text, *font, c.placed);
    EXPECT_EQ(text->GetWidth(), c.width);
    EXPECT_EQ(text->GetHeight(), c.height);
  }
}

struct AlignCase {
  int alignment;
  bool vertical;
  std::vector<Placed> placed;
  // The laid out area with a margin of 3 on each side. For left top, x runs from 120 - 3 = 117 to
  // 120 + 40 + 3 = 163, and y from 10 - 3 = 7 to 10 + 12 + 3 = 25.
  GRect bounds;
};

// Across, the whole line shifts by its width: centred, P starts at 120 - 40 / 2 = 100. In vertical
// text each glyph is placed by its own width, so with right alignment P starts at 120 - 10 = 110
// and Q at 120 - 20 = 100, while the column moves up or down by its full height of 34.
TEST_F(TextTest, AlignsTheLineAroundThePen) {
  // "PQ" with letter spacing 5 is 40 pixels wide across and, vertically,
  // 34 high and 20 wide; the pen is at (120, 10).
  const AlignCase cases[] = {
      {alLeftTop, false, {{0, u'P', 120, 10}, {1, u'Q', 135, 10}}, GRect(117, 7, 163, 25)},
      {alCentre, false, {{0, u'P', 100, 4}, {1, u'Q', 115, 4}}, GRect(97, 1, 143, 19)},
      {alRightTop, false, {{0, u'P', 80, 10}, {1, u'Q', 95, 10}}, GRect(77, 7, 123, 25)},
      {alLeftBottom, false, {{0, u'P', 120, -2}, {1, u'Q', 135, -2}}, GRect(117, -5, 163, 13)},
      {alRightBottom, false, {{0, u'P', 80, -2}, {1, u'Q', 95, -2}}, GRect(77, -5, 123, 13)},
      {alLeftTop, true, {{0, u'P', 120, 10}, {1, u'Q', 120, 27}}, GRect(117, 7, 143, 47)},
      {alCentre, true, {{0, u'P', 115, -7}, {1, u'Q', 110, 10}}, GRect(107, -10, 133, 30)},
      {alRightTop, true, {{0, u'P', 110, 10}, {1, u'Q', 100, 27}}, GRect(97, 7, 123, 47)},
      {alRightBottom, true, {{0, u'P', 110, -24}, {1, u'Q', 100, -7}}, GRect(97, -27, 123, 13)},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE("alignment " + std::to_string(c.alignment) + (c.vertical ? " vertical" : ""));
    GBmpTextFormat format = Format(0, 5, c.alignment);
    format.vertical = c.vertical ? 1 : 0;
    auto text = MakeText(4, format, 120, 10);
    text->SetText(GWideString(u"PQ"));
    ExpectGlyphs(*text, *font, c.placed);
    EXPECT_EQ(text->GetBounds(), c.bounds);
  }
}

// A sprite's position is a pixel of its image, a text's pen the edge between
// two pixels: aligned right or bottom at the same place, the text ends one
// pixel before the sprite; aligned left or top, both start on it.
TEST_F(TextTest, RightAndBottomEdgesOfTextAndSpritesAtOnePlace) {
  const int frame = font->GetGlyphImage(u'P');
  ASSERT_EQ(store->GetImage(frame)->width, 10);
  ASSERT_EQ(store->GetImage(frame)->height, kGlyphHeight);
  struct Case {
    GAlignment alignment;
    // Edges are inclusive: 60 to 69 is the 10 pixel width of P, and 30 to 41 its 12 rows.
    GRect text, sprite;  // the area drawn, for a pen or position at (60, 30)
  };
  const Case cases[] = {
      {alLeftTop, GRect(60, 30, 69, 41), GRect(60, 30, 69, 41)},
      {alRightTop, GRect(50, 30, 59, 41), GRect(51, 30, 60, 41)},
      {alLeftBottom, GRect(60, 18, 69, 29), GRect(60, 19, 69, 30)},
      {alRightBottom, GRect(50, 18, 59, 29), GRect(51, 19, 60, 30)},
  };
  auto surface = layertest::MakeSurface(120, 80, 0);
  std::unique_ptr<GSpriteList> list(GSpriteList::Create(8));
  std::unique_ptr<GDirtyRectList> dirty(GDirtyRectList::Create(100));
  GSpriteLayer layer;
  layer.AttachSurface(surface.get(), store.get(), list.get(), dirty.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    auto text = MakeText(1, Format(0, 0, c.alignment), 60, 30);
    text->SetText(GWideString(u"P"));
    GSprite sprite;
    sprite.frame = GFixed::FromInt(frame);
    sprite.SetPosition(Px(60), Px(30));
    sprite.alignment = c.alignment;
    sprite.visible = 1;
    text->AddToLayer(&layer);
    layer.AddSprite(&sprite);
    GRect all(0, 0, 119, 79);
    layer.Render(all, 1, 0);
    // Rendering is what brings the screen rectangles up to date, so they are read only after the
    // pass.
    EXPECT_EQ(text->GetGlyphSprite(0)->screenRect, c.text);
    EXPECT_EQ(sprite.screenRect, c.sprite);
    // The sprite and the text end with this loop body while the layer lives on, so both are taken
    // out first.
    layer.RemoveSprite(&sprite);
    text->RemoveFromLayer(&layer);
  }
}

TEST_F(TextTest, JustifiedTextFillsItsBoxAndStaysThere) {
  auto text = MakeText(8, Format(0, 0, 5), 0, 0);
  text->SetBounds(GRect(20, 30, 120, 50));
  // Repeating the same SetText shows that laying out again neither moves nor shrinks the box.
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    // "P Q R" is 47 pixels; each space advances by half the 53 left over.
    text->SetText(GWideString(u"P Q R"));
    // Half of 53 is rounded down to 26 and replaces the usual 5 of a space: Q starts at 20 + 10 +
    // 26 = 56 and R at 56 + 20 + 26 = 102.
    ExpectGlyphs(*text, *font, {{0, u'P', 20, 30}, {2, u'Q', 56, 30}, {4, u'R', 102, 30}});
    EXPECT_EQ(text->GetBounds(), GRect(20, 30, 120, 50));
  }
}

TEST_F(TextTest, MovesGlyphsAndBoundsWithThePosition) {
  auto text = MakeText(4, Format(0, 0), 100, 50);
  text->SetText(GWideString(u"PQ"));
  // Fixed point values have 8 fractional bits, so this is x = 110.5. Moving shifts the existing
  // sprites without a new layout and keeps the half pixel: Q, 10 further on, is at 120.5.
  text->SetPosition(GFixed::FromRaw(110 * 256 + 128), Px(45));
  EXPECT_EQ(text->GetGlyphSprite(1)->x.raw, 120 * 256 + 128);
  EXPECT_EQ(text->GetGlyphSprite(1)->y.ToInt(), 45);
  // The bounds are taken from whole pixels: 110 - 3 = 107 and 110 + 30 + 3 = 143.
  EXPECT_EQ(text->GetBounds(), GRect(107, 42, 143, 60));
  EXPECT_EQ(text->GetPosition().x.raw, 110 * 256 + 128);
  // A new layout starts from the whole pixel of the new position.
  text->SetText(GWideString(u"PQ"));
  ExpectGlyphs(*text, *font, {{0, u'P', 110, 45}, {1, u'Q', 120, 45}});
}

TEST_F(TextTest, MeasuresAnotherTextAndKeepsItsOwn) {
  auto text = MakeText(4, Format(2, 1), 0, 0);
  text->SetText(GWideString(u"PQ"));
  const GPoint16 size = text->GetSize(GWideString(u"RW\\nX"));
  // The first line is the wider: 7 + 1 + 12 + 1 = 21, against 9 + 1 for X. The measuring must
  // leave the text's own sprites, string and width as they were.
  EXPECT_EQ(size.x, 21);
  EXPECT_EQ(size.y, 24);
  EXPECT_TRUE(text->GetText() == GWideString(u"PQ"));
  ExpectGlyphs(*text, *font, {{0, u'P', 0, 0}, {1, u'Q', 11, 0}});
  EXPECT_EQ(text->GetWidth(), 32);
  text->SetNumber(-42);
  EXPECT_TRUE(text->GetText() == GWideString("-42"));
}

TEST_F(TextTest, VisibilityFollowsTheGlyphs) {
  std::unique_ptr<GBmpTextSprite> text(GBmpTextSprite::Create(font.get(), 5));
  EXPECT_TRUE(text->IsHidden());
  text->SetText(GWideString(u"P Q"));
  // Laying out a hidden text shows nothing; the glyphs appear only with SetVisible.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text->GetGlyphSprite(i)->visible, 0);
  text->SetVisible(1);
  // Sprite 1 stands for the space and stays hidden even when the text is shown, as do the two
  // unused sprites.
  const int want[] = {1, 0, 1, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text->GetGlyphSprite(i)->visible, want[i]) << i;
  text->SetVisible(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(text->GetGlyphSprite(i)->visible, 0);
  EXPECT_EQ(GBmpTextSprite::Create(nullptr, 5), nullptr);
}

TEST_F(TextTest, AlphaSwitchesToTheAlphaDrawModesForGood) {
  std::unique_ptr<GBmpTextSprite> text(GBmpTextSprite::Create(font.get(), 3));
  // Without alpha the draw mode follows the font: 12 for the table strip, 2 for the colour strip.
  // After SetAlpha they become 10 and 3, and a later change of font picks the alpha mode of the
  // new one.
  EXPECT_EQ(text->GetGlyphSprite(0)->drawMode, 12);
  text->SetFont(colourFont.get());
  EXPECT_EQ(text->GetGlyphSprite(0)->drawMode, 2);
  text->SetFont(font.get());
  text->SetAlpha(128);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text->GetGlyphSprite(i)->drawMode, 10);
    EXPECT_EQ(text->GetGlyphSprite(i)->alpha, 128);
  }
  text->SetFont(colourFont.get());
  EXPECT_EQ(text->GetGlyphSprite(2)->drawMode, 3);
  EXPECT_EQ(text->GetAlpha(), 128);
  text->SetFont(nullptr);
  // A null font is ignored and the current one stays.
  EXPECT_EQ(text->GetFont(), colourFont.get());
}

// A text on a filled layer, changed step by step; after every pass the
// back buffer equals a full redraw of a text set up the same way from new.
TEST_F(TextTest, IncrementalRedrawEqualsFullRedraw) {
  constexpr int kW = 160, kH = 70;
  // Pixels count as text when they differ from this colour, so the glyphs must not be drawn wholly
  // in it.
  constexpr uint32_t kFill = 0x203040;
  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture; what they need comes through the
    // arguments. That lets the same step run on both the long-lived text and the fresh one.
    void (*apply)(GBmpTextSprite&, TextTest&);
  };
  const Step steps[] = {
      {"first text", [](GBmpTextSprite& t, TextTest&) { t.SetText(GWideString(u"PQR WXYZ\\nZYX")); }},
      {"shorter text", [](GBmpTextSprite& t, TextTest&) { t.SetText(GWideString(u"QQ")); }},
      {"move", [](GBmpTextSprite& t, TextTest&) { t.SetPosition(Px(70), Px(30)); }},
      {"colour", [](GBmpTextSprite& t, TextTest&) { t.SetColour(0xC02010); }},
      {"centred", [](GBmpTextSprite& t, TextTest&) { t.SetFormat(Format(2, 1, 1)); }},
      {"alpha", [](GBmpTextSprite& t, TextTest&) { t.SetAlpha(100); }},
      {"other font", [](GBmpTextSprite& t, TextTest& f) { t.SetFont(f.colourFont.get()); }},
      {"hidden", [](GBmpTextSprite& t, TextTest&) { t.SetVisible(0); }},
      {"shown, past the edge",
       [](GBmpTextSprite& t, TextTest&) {
         t.SetVisible(1);
         // Part of the text has to remain on the surface, since the last check expects covered
         // pixels whenever a glyph is visible.
         t.SetPosition(Px(-5), Px(62));
       }},
  };
  auto surface = layertest::MakeSurface(kW, kH, 0);
  std::unique_ptr<GSpriteList> list(GSpriteList::Create(64));
  std::unique_ptr<GDirtyRectList> dirty(GDirtyRectList::Create(1000));
  GSpriteLayer layer;
  layer.AttachSurface(surface.get(), store.get(), list.get(), dirty.get());
  layer.fill = 1;
  layer.fillColour = kFill;
  auto text = MakeText(16, Format(0, 0), 10, 10);
  text->AddToLayer(&layer);
  GRect rect(0, 0, kW - 1, kH - 1);
  // The first pass redraws everything, giving the later incremental passes a complete picture to
  // build on.
  layer.Render(rect, 1, 0);
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    SCOPED_TRACE(steps[i].what);
    steps[i].apply(*text, *this);
    layer.Render(rect, 0, 0);
    // The same text made afresh, with every step so far, in a fresh layer.
    auto fresh = MakeText(16, Format(0, 0), 10, 10);
    // Steps build on each other, so the fresh text replays them from the first; it must also start
    // with the same capacity, format and position as the long-lived one.
    for (size_t j = 0; j <= i; ++j) steps[j].apply(*fresh, *this);
    auto freshSurface = layertest::MakeSurface(kW, kH, 0);
    std::unique_ptr<GSpriteList> freshList(GSpriteList::Create(64));
    GSpriteLayer freshLayer;
    freshLayer.AttachSurface(freshSurface.get(), store.get(), freshList.get(), dirty.get());
    freshLayer.fill = 1;
    freshLayer.fillColour = kFill;
    fresh->AddToLayer(&freshLayer);
    GRect all(0, 0, kW - 1, kH - 1);
    freshLayer.Render(all, 1, 0);
    ASSERT_EQ(layertest::Pixels(*surface), layertest::Pixels(*freshSurface));
    fresh->RemoveFromLayer(&freshLayer);
    // Text shows wherever a glyph is visible, and the fill everywhere else.
    int drawn = 0;
    for (int g = 0; g < text->GetCapacity(); ++g) drawn += text->GetGlyphSprite(g)->visible;
    int covered = 0;
    for (int py = 0; py < kH; ++py) {
      for (int px = 0; px < kW; ++px) covered += layertest::PixelAt(*surface, px, py) != kFill;
    }
    // Holds both ways: the hidden step must leave nothing but fill, which catches glyphs not
    // erased.
    EXPECT_EQ(covered > 0, drawn > 0);
  }
  text->RemoveFromLayer(&layer);
}

}  // namespace
