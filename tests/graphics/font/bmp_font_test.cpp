// Character maps and the glyph cutter of bitmap fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GCharMap.h"
#include "graphics/font/GFallbackFaces.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "tests/graphics/FontStrips.h"

namespace {

using StripPtr = fontstrip::ImagePtr;
using fontstrip::MakeStrip;

// A code and the position IndexOf must give. Position 0 is ambiguous: it is the first glyph, and
// also the answer for an unknown code when no base symbol applies.
struct Lookup {
  char16_t code;
  int position;
};

struct MapCase {
  const char* what;
  const char* codePage;  // attributes of a "CodePage" element; null: the default map
  std::vector<Lookup> lookups;
  // The highest position held plus one, not the number of symbols: "z" alone at 32766 makes 32767
  // entries.
  int entryCount;
};

// Builds a map the way a configuration does, from the attributes of a parsed element. The dataset
// dies on return, so the map must be usable without it.
std::unique_ptr<GCharMap> MapOf(const char* attributes) {
  if (attributes == nullptr) return std::make_unique<GCharMap>();
  GXmlDataset doc;
  // A non-fatal check, since the fatal ones can only be used in functions that return nothing.
  EXPECT_EQ(doc.LoadFromText(GWideString((std::string("<CodePage ") + attributes + "/>").c_str())), 1);
  return std::unique_ptr<GCharMap>(GCharMap::FromDataset(doc.Child("CodePage")));
}

TEST(CharMap, MapsCodesToGlyphPositions) {
  // The default map covers the codes 33 to 127 at positions 0 to 94, so "A", code 65, is at 32.
  // With Indexes "1 1 0" both a and b claim position 1: b keeps it, and a is then unknown and
  // gives 0.
  const MapCase cases[] = {
      {"default map", nullptr, {{u'A', 32}, {u'!', 0}, {127, 94}, {u' ', 0}, {128, 0}, {0xE9, 0}}, 95},
      {"symbols in order", R"(Symbols="abc")", {{u'a', 0}, {u'b', 1}, {u'c', 2}, {u'd', 0}}, 3},
      {"symbols at given positions",
       R"(Symbols="abc" Indexes="2, 0,1")",
       {{u'a', 2}, {u'b', 0}, {u'c', 1}},
       3},
      {"base symbol among the symbols",
       R"(Symbols="ab?" BaseSymbol="?")",
       {{u'?', 2}, {u'x', 2}, {u' ', 2}, {u'a', 0}},
       3},
      {"base symbol not among the symbols", R"(Symbols="abc" BaseSymbol="#")", {{u'#', 0}, {u'c', 2}}, 3},
      {"later symbol at one position wins",
       R"(Symbols="abc" Indexes="1 1 0")",
       {{u'b', 1}, {u'a', 0}, {u'c', 0}},
       2},
      {"UTF-16 symbols", "Symbols=\"\xD0\x96\xE2\x82\xAC\"", {{0x416, 0}, {0x20AC, 1}, {0x16, 0}}, 2},
      // Positions the table cannot hold are dropped, never wrapped.
      {"positions outside the table",
       R"(Symbols="abcd" Indexes="-1 32767 40000 3")",
       {{u'a', 0}, {u'b', 0}, {u'c', 0}, {u'd', 3}},
       4},
      {"highest position kept", R"(Symbols="z" Indexes="32766")", {{u'z', 32766}}, 32767},
      {"more positions than symbols", R"(Symbols="a" Indexes="5 9")", {{u'a', 5}}, 6},
      // A map left without entries becomes the default map when first used.
      {"no usable position", R"(Symbols="ab" Indexes="-4 -5")", {{u'A', 32}, {u'a', 64}}, 95},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<GCharMap> map = MapOf(c.codePage);
    ASSERT_NE(map, nullptr);
    // The lookups run before the count is read, so in the case without a usable position the count
    // of 95 is that of a map already in use.
    for (const Lookup& l : c.lookups) EXPECT_EQ(map->IndexOf(l.code), l.position) << "code " << int(l.code);
    EXPECT_EQ(map->GetEntryCount(), c.entryCount);
  }
}

TEST(CharMap, BaseSymbolOfAnEmptyMapComesFromTheDefaultMap) {
  // The only position is unusable, so "a" is dropped and the map has no entries of its own.
  const int positions[] = {-1};
  std::unique_ptr<GCharMap> map(GCharMap::Build(positions, 1, GWideString("a"), GWideString("B")));
  // "B" is not among the map's symbols, but the default map has it: 66 - 33 = 33. Unknown codes
  // such as 0x100 then take that position.
  EXPECT_EQ(map->GetDefaultIndex(), u'B' - 33);
  EXPECT_EQ(map->IndexOf(0x100), u'B' - 33);
}

// The glyphs of a strip are the spans between markers: their sizes and
// every pixel and plane byte, rows 1 to the last of the strip.
void ExpectGlyphsCut(const GImage& strip, const GBmpFont& font, GBitmapStore& store,
                     const std::vector<std::pair<int, int>>& spans) {
  // Checked first because the loop below takes one glyph for each span. A fatal failure leaves
  // this helper only; the calling test goes on.
  ASSERT_EQ(font.GetGlyphCount(), static_cast<int>(spans.size()));
  const bool table = strip.type == 12;
  // A type 12 strip holds one byte for each pixel, the other strips passed here three.
  const int bytes = table ? 1 : 3;
  GCharMap* map = font.GetCharMap();
  for (size_t g = 0; g < spans.size(); ++g) {
    SCOPED_TRACE("glyph " + std::to_string(g));
    // Glyph g is reached through the code 33 + g, which holds only for a font made with the
    // default map; the next check confirms it.
    const int16_t index = font.GetGlyphImage(static_cast<char16_t>(33 + g));
    ASSERT_EQ(map->IndexOf(static_cast<char16_t>(33 + g)), static_cast<int>(g));
    const GImage* glyph = store.GetImage(index);
    ASSERT_NE(glyph, nullptr);
    // Both ends of a span belong to the glyph: {6, 10} is 5 columns wide.
    const int first = spans[g].first, width = spans[g].second - first + 1;
    ASSERT_EQ(glyph->width, width);
    ASSERT_EQ(glyph->height, strip.height - 1);
    EXPECT_EQ(glyph->type, strip.type);
    EXPECT_EQ(glyph->colourKey, strip.colourKey);
    ASSERT_NE(glyph->GetPlane(), nullptr);
    for (int row = 0; row < glyph->height; ++row) {
      for (int c = 0; c < width; ++c) {
        // Glyph row 0 comes from strip row 1. In a strip 12 columns wide, the top left pixel of
        // the glyph {4, 4} is strip pixel 12 + 4 = 16.
        const size_t from = static_cast<size_t>(row + 1) * strip.width + first + c;
        const size_t to = static_cast<size_t>(row) * width + c;
        for (int b = 0; b < bytes; ++b) {
          ASSERT_EQ(glyph->GetPixels()[to * bytes + b], strip.GetPixels()[from * bytes + b])
              << row << "," << c;
        }
        // The plane has one byte for each pixel whatever the type, so it is compared outside the
        // loop over the pixel bytes.
        ASSERT_EQ(glyph->GetPlane()[to], strip.GetPlane()[from]) << row << "," << c;
      }
    }
  }
}

struct CutCase {
  const char* what;
  uint8_t type;
  // Zero has the cutter look for markers in row 1, any other value in row 0.
  int markerRowFlag;
};

TEST(BmpFont, CutsGlyphsBetweenMarkers) {
  const CutCase cases[] = {{"24-bit with plane", 2, 0},
                           {"colour table", 12, 0},
                           {"markers in row 0", 2, 1},
                           {"colour table, row 0", 12, 1}};
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The store and the map are declared before the font, so they outlive it: the font frees its
    // slots in the store when it is deleted.
    std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(16));
    GCharMap map;
    // The last argument is the row MakeStrip puts the markers in, so it must be the opposite of
    // the flag given to the cutter.
    StripPtr strip = MakeStrip(c.type, {3, 1, 5}, 10, c.markerRowFlag ? 0 : 1);
    std::unique_ptr<GBmpFont> font(GBmpFont::Create(strip.get(), store.get(), &map, c.markerRowFlag));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetStripType(), c.type);
    // A marker follows each glyph: widths 3, 1 and 5 put markers in columns 3, 5 and 11, which
    // leaves these spans.
    ExpectGlyphsCut(*strip, *font, *store, {{0, 2}, {4, 4}, {6, 10}});
  }
}

TEST(BmpFont, AdjacentMarkersAndColumnsAfterTheLastMarker) {
  // Markers at columns 2, 5, 6 and 8 of a 10-column strip: the marker at 6
  // follows another and becomes the first column of the third glyph, and
  // column 9 belongs to no glyph.
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(16));
  GCharMap map;
  StripPtr strip = MakeStrip(2, {9}, 10);
  // Markers are looked for in row 1 when the flag is 0, so only that row is rewritten.
  uint8_t* row1 = strip->GetPixels() + strip->width * 3;
  for (int c = 0; c < 10; ++c) {
    const bool marker = c == 2 || c == 5 || c == 6 || c == 8;
    // A marker has all three bytes zero. The other columns get 40 to 49, which also wipes out the
    // marker MakeStrip had put in column 9.
    for (int b = 0; b < 3; ++b) row1[c * 3 + b] = marker ? 0 : static_cast<uint8_t>(40 + c);
  }
  std::unique_ptr<GBmpFont> font(GBmpFont::Create(strip.get(), store.get(), &map, 0));
  ASSERT_NE(font, nullptr);
  ExpectGlyphsCut(*strip, *font, *store, {{0, 1}, {3, 4}, {6, 7}});
  // Codes past the third glyph fall back to the default glyph.
  EXPECT_EQ(font->GetGlyphImage(u'A'), font->GetGlyphImage(u'!'));
}

TEST(BmpFont, GlyphPositionsPastTheCutGlyphsDrawTheDefaultGlyph) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(16));
  StripPtr strip = MakeStrip(12, {2, 2, 2}, 5);
  // The symbols "abcd" take these positions in turn, so d points to 7 while the strip has only the
  // glyphs 0 to 2.
  const int positions[] = {0, 1, 2, 7};
  struct Case {
    const char* base;
    char16_t code;
    int glyph;
  } cases[] = {{"c", u'd', 2}, {"c", u'x', 2}, {"d", u'd', 0}, {"d", u'x', 0}, {"", u'b', 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("base ") + c.base + ", code " + char(c.code));
    std::unique_ptr<GCharMap> map(GCharMap::Build(positions, 4, GWideString("abcd"), GWideString(c.base)));
    std::unique_ptr<GBmpFont> font(GBmpFont::Create(strip.get(), store.get(), map.get(), 0));
    ASSERT_NE(font, nullptr);
    // The reference map leaves d out, so all of its positions have glyphs and 'a' + n surely gives
    // glyph n.
    std::unique_ptr<GCharMap> plain(GCharMap::Build(positions, 3, GWideString("abc"), GWideString("")));
    std::unique_ptr<GBmpFont> reference(GBmpFont::Create(strip.get(), store.get(), plain.get(), 0));
    // Two fonts of one strip hold their own copies; compare the glyphs' bytes.
    const GImage* got = store->GetImage(font->GetGlyphImage(c.code));
    const GImage* want = store->GetImage(reference->GetGlyphImage(static_cast<char16_t>(u'a' + c.glyph)));
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    // The size of one glyph's plane: 2 columns by 4 rows, the strip's 5 rows without row 0.
    EXPECT_EQ(0, std::memcmp(got->GetPlane(), want->GetPlane(), GImage::PlaneBlockSize(2, 4)));
  }
}

TEST(BmpFont, RefusesStripsItCannotCut) {
  struct Case {
    const char* what;
    uint8_t type;
    int height;
    bool plane;
  } cases[] = {
      {"plane only", 14, 8, true}, {"palette", 16, 8, false}, {"palette with plane", 20, 8, true},
      {"one row", 2, 1, true},     {"type 10", 10, 8, true},  {"type 12 without a plane", 12, 8, false}};
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(16));
  GCharMap map;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GMemBlock* plane = c.plane ? GMemBlock::Create(GImage::PlaneBlockSize(12, c.height), nullptr) : nullptr;
    StripPtr strip(GImage::Create(12, static_cast<int16_t>(c.height), 0, c.type, nullptr, plane));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(GBmpFont::Create(strip.get(), store.get(), &map, 0), nullptr);
    // A refused strip must leave nothing behind. The store is shared by the cases, so a slot left
    // in use would show up in the later ones as well.
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(store->GetSlots()->GetImage(slot), nullptr);
  }
  EXPECT_EQ(GBmpFont::Create(nullptr, store.get(), &map, 0), nullptr);
}

TEST(BmpFont, FreesItsSlotsAndRefusesWhenTheStoreIsFull) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  GCharMap map;
  StripPtr five = MakeStrip(12, {1, 2, 3, 4, 5}, 6);
  // Five glyphs do not fit into 4 slots. The font is refused as a whole, and the slots already
  // filled are given back.
  EXPECT_EQ(GBmpFont::Create(five.get(), store.get(), &map, 0), nullptr);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(store->GetSlots()->GetImage(slot), nullptr);
  // Four glyphs fit exactly, which also shows that the slots of the refused font can be used
  // again.
  StripPtr four = MakeStrip(2, {1, 2, 3, 4}, 6);
  // A plain pointer, because the font is deleted by hand so that the slots can be checked while
  // the store still exists.
  GBmpFont* font = GBmpFont::Create(four.get(), store.get(), &map, 0);
  ASSERT_NE(font, nullptr);
  for (int slot = 0; slot < 4; ++slot) EXPECT_NE(store->GetSlots()->GetImage(slot), nullptr);
  delete font;
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(store->GetSlots()->GetImage(slot), nullptr);
}

TEST(BmpFont, StripWithoutMarkersHasNoGlyphs) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  GCharMap map;
  StripPtr strip = MakeStrip(2, {6}, 4);
  // Row 1, column 6 is where MakeStrip put the marker after the 6-column glyph. One byte that is
  // not zero is enough to make it an ordinary pixel.
  strip->GetPixels()[strip->width * 3 + 6 * 3] = 1;  // the only marker goes
  std::unique_ptr<GBmpFont> font(GBmpFont::Create(strip.get(), store.get(), &map, 0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyphCount(), 0);
  // The font exists but has not even a default glyph to fall back on, so callers get -1 instead of
  // a slot.
  EXPECT_EQ(font->GetGlyphImage(u'A'), -1);
}

// The ink rows of an image's plane: the first and the last (-1 for none).
std::pair<int, int> InkRows(const GImage& image) {
  int top = -1, bottom = -1;
  for (int row = 0; row < image.height; ++row) {
    for (int col = 0; col < image.width; ++col) {
      // Low plane values are ink and 255 is empty, so anything from 128 up counts as background.
      if (image.GetPlane()[static_cast<size_t>(row) * image.width + col] >= 128) continue;
      // The top is set once, at the first ink found, while the bottom moves down with each later
      // row that has ink.
      if (top < 0) top = row;
      bottom = row;
    }
  }
  return {top, bottom};
}

// A character the map lacks is drawn from a fallback face, as high as the
// font's glyphs and standing on their baseline, made once; a font with
// colours of its own, and one without an "H" to measure, keep the default
// glyph.
TEST(BmpFont, ACharacterTheMapLacksComesFromAFallbackFace) {
  if (GFallbackFaces::Instance().FaceFor(U'\u738B') == nullptr)
    GTEST_SKIP() << "no installed face has Chinese characters (scripts/setup installs one)";
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(16));
  // The first symbol of each case is glyph 0, the one given ink below, and "?" is glyph 1.
  const int positions[] = {0, 1};
  struct Case {
    const char* what;
    uint8_t type;
    const char* symbols;
    bool drawn;
  } cases[] = {{"takes the text colour", 12, "H?", true},
               {"colours of its own", 2, "H?", false},
               {"no H to measure", 12, "K?", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Glyph 0 has ink in its rows 4 to 15 (strip rows 5 to 16): the baseline
    // is glyph row 16 and capitals are 12 rows high.
    StripPtr strip = MakeStrip(c.type, {8, 8}, 21);
    // Only columns 0 to 7, the first glyph, are rewritten, so just this glyph has a known top and
    // baseline to measure.
    for (int row = 0; row < 21; ++row)
      for (int col = 0; col < 8; ++col)
        strip->GetPlane()[row * strip->width + col] = row >= 5 && row <= 16 ? 0 : 255;
    std::unique_ptr<GCharMap> map(GCharMap::Build(positions, 2, GWideString(c.symbols), GWideString("?")));
    std::unique_ptr<GBmpFont> font(GBmpFont::Create(strip.get(), store.get(), map.get(), 0));
    ASSERT_NE(font, nullptr);
    // The base symbol is "?", so its slot is what a character without a picture of its own must
    // give.
    const int16_t unknown = font->GetGlyphImage(u'?');
    const int16_t wang = font->GetGlyphImage(u'\u738B');
    const int16_t li = font->GetGlyphImage(u'\u674E');
    if (!c.drawn) {
      EXPECT_EQ(wang, unknown);
      EXPECT_EQ(li, unknown);
      continue;
    }
    ASSERT_NE(wang, unknown);
    ASSERT_NE(li, wang);
    // Asking again must give the same slot; a new picture on each call would use up the store.
    EXPECT_EQ(font->GetGlyphImage(u'\u738B'), wang) << "made once";
    for (int16_t index : {wang, li}) {
      const GImage* image = store->GetImage(index);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->type, 12);
      // As high as the font's cut glyphs: 21 strip rows without row 0.
      EXPECT_EQ(image->height, 20);
      EXPECT_GE(image->width, 12) << "about a capital's height wide";
      // An image without ink gives -1 for both rows and fails the first check on the top.
      const auto [top, bottom] = InkRows(*image);
      EXPECT_GE(top, 0);
      // Capitals start at glyph row 4, so the top may be one row lower at most.
      EXPECT_LE(top, 5) << "as high as a capital or a little higher";
      // The last ink row of a capital is 15; the bounds 14 to 18 leave room for the shape of the
      // face.
      EXPECT_GE(bottom, 14) << "down to the baseline";
      EXPECT_LE(bottom, 18);
      for (int i = 0; i < image->width * image->height; ++i)
        ASSERT_EQ(image->GetPixels()[i], 0) << "the text colour";
    }
    const GImage* a = store->GetImage(wang);
    const GImage* b = store->GetImage(li);
    // The widths are compared first because the byte count comes from the first image; both are 20
    // rows high, so with equal widths it fits the second as well.
    EXPECT_TRUE(a->width != b->width ||
                std::memcmp(a->GetPlane(), b->GetPlane(), static_cast<size_t>(a->width) * a->height) != 0)
        << "two characters, two pictures";
  }
  // Each font was deleted at the end of its case, and the glyphs drawn from the fallback face must
  // go with the cut ones.
  for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(store->GetSlots()->GetImage(slot), nullptr) << "all freed";
}

TEST(CopyImageRect, ReadsTheRectangleAsFirstColumnLastRowLastColumnFirstRow) {
  // A 4 x 4 source of distinct bytes; rows 1..2, columns 1..3 land with
  // their last row on destination row 3, from column 2, cut at the
  // destination's width of 4.
  uint8_t source[16], destination[20] = {};
  // Source row r, column c holds 4r + c + 1, so each byte tells where it came from.
  for (int i = 0; i < 16; ++i) source[i] = static_cast<uint8_t>(i + 1);
  // The rectangle covers 6, 7, 8 in row 1 and 10, 11, 12 in row 2. Row 2 lands on destination row
  // 3 and row 1 above it. From column 2 only two columns are left, so 8 and 12 are cut off.
  CopyImageRect(destination, source, 2, 3, 4, 5, 4, 4, GRect(1, 2, 3, 1), 1);
  const uint8_t want[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 0, 0, 10, 11, 0, 0, 0, 0};
  // The whole destination is compared, so a byte written outside the target area fails the test
  // too.
  EXPECT_EQ(0, std::memcmp(destination, want, sizeof want));
}

}  // namespace
