// qfont's strips and fonts configuration read back through the engine: the
// packer and the store for colour-table strips, the resource loaders for
// TGA strips, and the font manager for the configuration.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test_msgbox.h"
#include "tests/TempFolder.h"
#include "tools/lib/RgbaImage.h"

namespace {

// The trailing slash matters, as face file names are appended directly.
const std::string kFaces = "/usr/share/fonts/truetype/dejavu/";

// The tool is a parameter because the tests chain two of them: qfont draws strips as pictures and
// qpack puts them into the pack that the store opens.
int RunFontTool(const std::string& tool, const std::string& args) {
  const std::string command =
      std::string(QUORVEL_BINARY_DIR) + "/tools/" + tool + " " + args + " >out.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct FontCase {
  const char* name;
  const char* face;
  int pixels;
  // In the order of the recipe's chars= list, which need not be code order: Bold starts with 63
  // and goes on with 48-57.
  std::u16string chars;
  uint8_t type;     // 12: packed by name, 2: a TGA resource file
  uint32_t colour;  // of a TGA font's glyphs
};

// The glyph row of the baseline at which the glyph's plane is exactly
// FreeType's coverage of the loaded glyph (255 - coverage, 255 elsewhere,
// its top row clear), or -1.
int BaselineOf(const GImage& glyph, const FT_GlyphSlotRec& slot) {
  const FT_Bitmap& bitmap = slot.bitmap;
  // Baselines are tried from the top and the first match wins. A glyph without ink expects 255
  // everywhere and so matches at 0, which says nothing about the font's real baseline.
  for (int b = 0; b < glyph.height; ++b) {
    std::vector<int> want(static_cast<size_t>(glyph.width) * glyph.height, 255);
    bool inside = true;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int v = bitmap.buffer[r * bitmap.pitch + col];
        // bitmap_top counts upwards from the baseline to the bitmap's first row: with b = 12 and
        // bitmap_top = 9, row 0 of the bitmap belongs in row 3 of the glyph.
        const int x = slot.bitmap_left + static_cast<int>(col), y = b - slot.bitmap_top + static_cast<int>(r);
        // Ink left of column 0 is dropped, so a glyph with a negative left offset still matches
        // when the strip cuts it off there.
        if (v == 0 || x < 0) continue;
        // Ink in row 0 or beyond the right or bottom edge rules this baseline out, rather than
        // being cut off.
        if (y < 1 || y >= glyph.height || x >= glyph.width) {
          inside = false;
        } else {
          want[static_cast<size_t>(y) * glyph.width + x] = 255 - v;
        }
      }
    }
    bool same = inside;
    for (size_t i = 0; i < want.size() && same; ++i) same = glyph.GetPlane()[i] == want[i];
    if (same) return b;
  }
  return -1;
}

// Checks every glyph of the font against FreeType: the i-th character
// draws the i-th glyph, whose plane holds 255 - coverage at the glyph's
// offsets from a baseline shared by the whole font, and nothing else.
void ExpectGlyphsOf(const FontCase& c, GBmpFont& font, GBitmapStore& store) {
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, (kFaces + c.face).c_str(), 0, &face), 0);
  // A width of 0 makes FreeType use the height for both.
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, c.pixels), 0);
  // With the strictly rising indexes checked below, the equal count means that each character has
  // a glyph of its own.
  ASSERT_EQ(font.GetGlyphCount(), static_cast<int>(c.chars.size()));
  EXPECT_EQ(font.GetStripType(), c.type);
  int baseline = -1;
  int previous = -1;
  for (char16_t code : c.chars) {
    SCOPED_TRACE(static_cast<int>(code));
    const int index = font.GetGlyphImage(code);
    // The index counts in the store, not in the font. Requiring it to rise also catches a
    // character that falls back to the question mark's glyph, since two characters would then
    // share one index.
    ASSERT_GT(index, previous);  // glyphs in character order
    previous = index;
    const GImage* glyph = store.GetImage(index);
    ASSERT_NE(glyph, nullptr);
    ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot slot = face->glyph;
    // The advance is in 1/64 pixel and is rounded up: 10.25 pixels are 656, and (656 + 63) >> 6
    // gives 11.
    const int advance = static_cast<int>((slot->advance.x + 63) >> 6);
    // A glyph is as wide as its advance, or wider where its ink reaches past that, and at least 1
    // pixel so that a strip cell is never empty.
    EXPECT_EQ(glyph->width, std::max({advance, slot->bitmap_left + static_cast<int>(slot->bitmap.width), 1}));
    const int fit = BaselineOf(*glyph, *slot);
    ASSERT_GE(fit, 0) << "the glyph is not FreeType's coverage at any baseline";
    // Only a glyph with ink can set or check the shared baseline. The first such glyph sets it and
    // the later ones must agree.
    if (slot->bitmap.rows > 0) {
      if (baseline < 0) baseline = fit;
      EXPECT_EQ(fit, baseline);
    }
    // The colour is checked only for TGA fonts, and only where the plane is not 255, as pixels
    // without coverage may hold anything. Pixels are stored low byte first: 0xC03020 is 0x20,
    // 0x30, 0xC0.
    if (c.type == 2) {
      for (int i = 0; i < glyph->width * glyph->height; ++i) {
        if (glyph->GetPlane()[i] == 255) continue;
        const uint8_t* p = glyph->GetPixels() + i * 3;
        ASSERT_EQ(p[0] | p[1] << 8 | p[2] << 16, static_cast<int>(c.colour));
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(Qfont, StripsReadBackGlyphForGlyph) {
  quorvel_test::TempFolder temp;
  const FontCase cases[] = {
      {"Main", "DejaVuSans.ttf", 17, u"!\"#&<>?@AHQgjpqy|\u00c5\u00e9", 12, 0},
      {"Bold", "DejaVuSans-Bold.ttf", 12, u"?0123456789\u0416\u0436\u20ac", 2, 0xC03020},
  };
  // Main gives neither index nor colour and is expected as type 12, while Bold gives both and is
  // expected as type 2. The base=63 of Main is its question mark. Bold is named as current before
  // its own line comes.
  temp.Write("fonts.src",
             "dir strips\n"
             "current Bold\n"
             "font Main " +
                 kFaces +
                 "DejaVuSans.ttf 17 chars=33-35,38,60,62-65,72,81,103,106,112,113,121,124,0xC5,0xE9 base=63\n"
                 "font Bold " +
                 kFaces + "DejaVuSans-Bold.ttf 12 index=7 colour=C03020 chars=63,48-57,0x416,0x436,0x20AC\n");
  ASSERT_EQ(RunFontTool("qfont", "fonts.src out"), 0) << temp.Read("out.txt");
  // The order is fixed: qfont must have drawn Main.png before qpack reads it, and the pack must be
  // complete before the store opens it. Bold is not listed here, as its strip is a resource file
  // and not part of the pack.
  temp.Write("pack.list", "Main 12 out/Main.png\n");
  std::filesystem::create_directory(temp.path() / "pack");
  ASSERT_EQ(RunFontTool("qpack", "pack.list pack"), 0) << temp.Read("out.txt");
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create("pack", 500, 0));
  ASSERT_NE(store, nullptr);
  std::unique_ptr<GBmpFontManager> manager(GBmpFontManager::Create(store.get()));
  // Cleared first, so that a box found after Load can only come from Load.
  w32test::ResetMessageBoxes();
  ASSERT_EQ(manager->Load(GWideString("fonts.xml"), GWideString("out/")), 1);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
  ASSERT_EQ(manager->GetFontCount(), 2);
  EXPECT_EQ(manager->GetCurrentFont(), manager->FindFont(GWideString("Bold")));
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    GBmpFont* font = manager->FindFont(GWideString(c.name));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->GetName() == GWideString(c.name));
    ExpectGlyphsOf(c, *font, *store);
    // A character that neither the font nor any installed face has draws
    // its question mark.
    EXPECT_EQ(font->GetGlyphImage(u'\ufdd0'), font->GetGlyphImage(u'?'));
  }
}

// The sample draws a line in each font: the colour-table font in the
// sample's text colour, the TGA font in its own, both where glyphs are opaque.
TEST(Qfont, SampleShowsEveryFontInItsColour) {
  quorvel_test::TempFolder temp;
  // Ink has no colour of its own and takes the sample's text colour, while Red brings its own.
  temp.Write("fonts.src", "font Ink " + kFaces + "DejaVuSans.ttf 20\n" + "font Red " + kFaces +
                              "DejaVuSans.ttf 20 index=1 colour=D01010\n");
  ASSERT_EQ(RunFontTool("qfont", "fonts.src out --sample HHHH sample.png"), 0) << temp.Read("out.txt");
  RgbaImage picture;
  std::string error;
  ASSERT_TRUE(ReadPng("sample.png", &picture, &error)) << error;
  // The first row from the top that holds each font's exact colour, or -1. Blended edge pixels do
  // not match, so only full coverage counts.
  int lineOf[2] = {-1, -1};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      // The picture has red in the first byte, the reverse of the strip pixels in GImage.
      const uint32_t colour = p[0] << 16 | p[1] << 8 | p[2];
      if (colour == 0x1E3C8C && lineOf[0] < 0) lineOf[0] = y;
      if (colour == 0xD01010 && lineOf[1] < 0) lineOf[1] = y;
    }
  }
  EXPECT_GE(lineOf[0], 0);
  // Red is second in the recipe, so its line must start below that of Ink.
  EXPECT_GT(lineOf[1], lineOf[0]);
}

// A strip drawn elsewhere (here: by an earlier recipe) and packed with its
// own colours is listed under its name with the characters given, in order.
TEST(Qfont, StripDrawnElsewhereIsListedForItsCharacters) {
  quorvel_test::TempFolder temp;
  // Two circles, an outline and a filled one, stand in for foreign artwork. Their own codes play
  // no part later, as the second recipe gives the glyphs to other characters.
  temp.Write("draw.src", "font Cells " + kFaces + "DejaVuSans.ttf 20 chars=0x25CB,0x25CF\n");
  ASSERT_EQ(RunFontTool("qfont", "draw.src drawn --plain"), 0) << temp.Read("out.txt");
  temp.Write("pack.list", "Cells 2 drawn/Cells.png\n");
  std::filesystem::create_directory(temp.path() / "pack");
  ASSERT_EQ(RunFontTool("qpack", "pack.list pack"), 0) << temp.Read("out.txt");
  // The first glyph goes to 0x30, the digit 0, and the second to 0x61, the letter a. The base 48
  // is that same digit 0.
  temp.Write("fonts.src", "strip Cells chars=0x30,0x61 base=48\n");
  ASSERT_EQ(RunFontTool("qfont", "fonts.src out"), 0) << temp.Read("out.txt");
  // A strip line only lists the font and draws no picture for it.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "out/Cells.png"));
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create("pack", 500, 0));
  ASSERT_NE(store, nullptr);
  std::unique_ptr<GBmpFontManager> manager(GBmpFontManager::Create(store.get()));
  w32test::ResetMessageBoxes();
  ASSERT_EQ(manager->Load(GWideString("fonts.xml"), GWideString("out/")), 1);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
  GBmpFont* font = manager->FindFont(GWideString("Cells"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetStripType(), 2);
  ASSERT_EQ(font->GetGlyphCount(), 2);
  const int empty = font->GetGlyphImage(u'0'), filled = font->GetGlyphImage(u'a');
  EXPECT_EQ(filled, empty + 1);
  EXPECT_EQ(font->GetGlyphImage(u'x'), empty);  // the base character
  // A sample is refused when the recipe has only a strip drawn elsewhere.
  EXPECT_EQ(RunFontTool("qfont", "fonts.src out2 --sample 0a sample.png"), 1);
}

TEST(Qfont, RefusesRecipesItCannotRender) {
  quorvel_test::TempFolder temp;
  const std::string face = kFaces + "DejaVuSans.ttf";
  // Faults in the recipe are reported with file and line, counted from 1 with blank lines
  // included. Faults found in the face itself are reported with the font's name instead.
  struct Case {
    std::string recipe;
    const char* error;
  } cases[] = {
      {"font A " + face + " 3", "fonts.src:1: expected font NAME FACE PIXELS (4 to 512)"},
      {"font A " + face + " 12 chars=32-40", "fonts.src:1: bad character range 32-40"},
      {"font A " + face + " 12 chars=0xD800", "fonts.src:1: bad character range 0xD800"},
      {"font A " + face + " 12 chars=50-40", "fonts.src:1: bad character range 50-40"},
      {"\nfont A " + face + " 12 chars=65 base=66",
       "fonts.src:2: the base character is not among the font's characters"},
      {"font A " + face + " 12 size=3", "fonts.src:1: bad option size=3"},
      {"font A " + face + " 12 chars=97,48 glyphs=0x25CF", "fonts.src:1: glyphs and chars differ in length"},
      {"colour red", "fonts.src:1: expected dir FOLDER, current NAME, font ... or strip ..."},
      {"strip", "fonts.src:1: expected strip NAME"},
      {"strip Cells index=3", "fonts.src:1: bad option index=3"},
      {"font A /no/such.ttf 12", "font A: cannot open /no/such.ttf at 12 pixels"},
      {"font A " + face + " 12 chars=0xE000", "font A: the face has no glyph for U+E000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipe);
    temp.Write("fonts.src", c.recipe + "\n");
    EXPECT_EQ(RunFontTool("qfont", "fonts.src out"), 1);
    EXPECT_EQ(temp.Read("out.txt"), std::string("qfont: ") + c.error + "\n");
  }
  // Leaving out the output folder is a usage error with exit code 2, while refused recipes give 1.
  EXPECT_EQ(RunFontTool("qfont", "fonts.src"), 2);
}

}  // namespace
