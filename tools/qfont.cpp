// Renders the game's bitmap fonts from TrueType faces with FreeType, and
// writes the fonts configuration that the font manager reads them through.
//
//   qfont RECIPE FOLDER [--plain] [--sample TEXT OUT.png]
//
// RECIPE holds one setting per line; blank lines and lines starting with #
// are skipped:
//
//   dir FOLDER        the strips' folder, relative to the configuration ("CurrentDir")
//   current NAME      the current font ("CurrentFontName"); none: the first
//   font NAME FACE PIXELS [index=N] [chars=RANGES] [base=CODE] [colour=RRGGBB]
//        [glyphs=RANGES] [outline=N]
//   strip NAME [chars=RANGES] [base=CODE]
//
// A font's glyphs are the characters of RANGES (like "33-126,0xC0-0xFF";
// default 33-126) rendered at PIXELS pixels per em, side by side in one
// strip, each followed by a marker column: black and opaque in the strip's
// second row, which is the glyphs' empty top row. Below it lies a cell of
// the face's line height with the baseline at its ascender; a glyph is as
// wide as its advance (rounded up) or its ink, whichever is wider. Glyph
// pixels have the colour (default black) and the coverage as alpha. With
// glyphs=RANGES the i-th character is drawn with the face's picture of the
// i-th character of those ranges instead of its own (a gauge font whose 'a'
// draws a filled cell: chars=0x61 glyphs=0x25CF).
//
// With outline=N (1 to 4) every glyph gets a ring N pixels wide around its
// strokes, opaque, with a soft outer edge: the strokes are the glyph's
// coverage cut at half, in the colour; the ring is white, which the packer
// stores as value 255. A text sprite draws value 255 in black whatever the
// text colour (its colour ramp ends short of that entry), so such a font
// shows its text colour inside a black outline over any background. The
// cell grows by the ring on every side.
//
// With index=N the strip is written as FOLDER/<dir>/Data<N>.dat, a 32-bit
// TGA that the manager loads as a font of its own colours. Without it the
// strip is written as FOLDER/<NAME>.png, for the packer to store as type 12
// under the font's name: such a font takes the text colour. FOLDER/fonts.xml
// names every font in recipe order, with a "CodePage" that maps the
// characters to their glyphs ("BaseSymbol": the character of code CODE), and
// is scrambled as the game reads it unless --plain is given.
//
// A strip line names a font whose strip is drawn and packed elsewhere under
// NAME: only its entry is written, mapping the characters of RANGES to its
// glyphs in order.
//
// --sample reads everything back with the engine (strips without an index
// packed as the packer would) and draws TEXT in every font, one line each,
// into OUT.png. Exit status: 0 done, 1 failed, 2 wrong arguments.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/font/GBmpTextSprite.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/ResourceWriter.h"
#include "tools/lib/RgbaImage.h"

namespace {

constexpr uint8_t kScrambleStart = 219;

struct FontRecipe {
  std::string name, face;
  int pixels = 0;
  int index = -1;
  std::u16string chars;
  std::u16string glyphs;  // the face's characters drawn for `chars`; empty: the same
  int base = -1;
  uint32_t colour = 0;
  int outline = 0;              // width of the ring round the strokes; 0: none
  bool drawnElsewhere = false;  // a strip line: no strip of ours
};

struct Recipe {
  std::string dir, current;
  std::vector<FontRecipe> fonts;
};

int Usage() {
  std::fprintf(stderr, "usage: qfont RECIPE FOLDER [--plain] [--sample TEXT OUT.png]\n");
  return 2;
}

bool ParseNumber(const std::string& text, long low, long high, long* value) {
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 0);
  return !text.empty() && *end == '\0' && *value >= low && *value <= high;
}

// "33-126,0xC0-0xFF": code units of single characters; the space, control
// characters and surrogate halves never have glyphs.
bool ParseRanges(const std::string& text, std::u16string* chars, std::string* error) {
  std::istringstream parts(text);
  for (std::string part; std::getline(parts, part, ',');) {
    const size_t dash = part.find('-', 1);
    long first = 0, last = 0;
    bool ok;
    if (dash == std::string::npos) {
      ok = ParseNumber(part, 33, 0xFFFD, &first);
      last = first;
    } else {
      ok = ParseNumber(part.substr(0, dash), 33, 0xFFFD, &first) &&
           ParseNumber(part.substr(dash + 1), first, 0xFFFD, &last);
    }
    if (!ok || (first <= 0xDFFF && last >= 0xD800)) {
      *error = "bad character range " + part;
      return false;
    }
    for (long c = first; c <= last; ++c) chars->push_back(static_cast<char16_t>(c));
  }
  return true;
}

bool ParseOption(const std::string& option, FontRecipe* font, std::string* error) {
  const size_t equals = option.find('=');
  const std::string key = option.substr(0, equals),
                    value = equals == std::string::npos ? "" : option.substr(equals + 1);
  long number = 0;
  bool ok = false;
  if (key == "index") {
    ok = ParseNumber(value, 0, 0x7FFFFFFF, &number);
    font->index = static_cast<int>(number);
  } else if (key == "chars") {
    font->chars.clear();
    return ParseRanges(value, &font->chars, error);
  } else if (key == "glyphs") {
    font->glyphs.clear();
    return ParseRanges(value, &font->glyphs, error);
  } else if (key == "base") {
    ok = ParseNumber(value, 33, 0xFFFD, &number);
    font->base = static_cast<int>(number);
  } else if (key == "outline") {
    ok = ParseNumber(value, 1, 4, &number);
    font->outline = static_cast<int>(number);
  } else if (key == "colour") {
    ok = ParseNumber("0x" + value, 0, 0xFFFFFF, &number);
    font->colour = static_cast<uint32_t>(number);
  }
  if (!ok) *error = "bad option " + option;
  return ok;
}

bool ParseFont(std::istringstream& fields, FontRecipe* font, std::string* error) {
  std::string pixels;
  long number = 0;
  if (!(fields >> font->name >> font->face >> pixels) || !ParseNumber(pixels, 4, 512, &number)) {
    *error = "expected font NAME FACE PIXELS (4 to 512)";
    return false;
  }
  font->pixels = static_cast<int>(number);
  ParseRanges("33-126", &font->chars, error);
  for (std::string option; fields >> option;) {
    if (!ParseOption(option, font, error)) return false;
  }
  if (!font->glyphs.empty() && font->glyphs.size() != font->chars.size()) {
    *error = "glyphs and chars differ in length";
    return false;
  }
  if (font->base >= 0 && font->chars.find(static_cast<char16_t>(font->base)) == std::u16string::npos) {
    *error = "the base character is not among the font's characters";
    return false;
  }
  return true;
}

bool ParseStrip(std::istringstream& fields, FontRecipe* font, std::string* error) {
  font->drawnElsewhere = true;
  if (!(fields >> font->name)) {
    *error = "expected strip NAME";
    return false;
  }
  ParseRanges("33-126", &font->chars, error);
  for (std::string option; fields >> option;) {
    if (option.rfind("chars=", 0) != 0 && option.rfind("base=", 0) != 0) {
      *error = "bad option " + option;
      return false;
    }
    if (!ParseOption(option, font, error)) return false;
  }
  if (font->base >= 0 && font->chars.find(static_cast<char16_t>(font->base)) == std::u16string::npos) {
    *error = "the base character is not among the font's characters";
    return false;
  }
  return true;
}

bool ParseLine(const std::string& line, Recipe* recipe, std::string* error) {
  std::istringstream fields(line);
  std::string keyword, extra;
  fields >> keyword;
  bool ok = true;
  if (keyword == "dir") {
    ok = static_cast<bool>(fields >> recipe->dir);
  } else if (keyword == "current") {
    ok = static_cast<bool>(fields >> recipe->current);
  } else if (keyword == "font") {
    recipe->fonts.emplace_back();
    return ParseFont(fields, &recipe->fonts.back(), error);
  } else if (keyword == "strip") {
    recipe->fonts.emplace_back();
    return ParseStrip(fields, &recipe->fonts.back(), error);
  } else {
    ok = false;
  }
  if (!ok || fields >> extra) *error = "expected dir FOLDER, current NAME, font ... or strip ...";
  return ok && extra.empty();
}

bool ParseRecipe(const std::string& path, Recipe* recipe) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "qfont: cannot read %s\n", path.c_str());
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    std::string error;
    if (!ParseLine(line, recipe, &error)) {
      std::fprintf(stderr, "qfont: %s:%d: %s\n", path.c_str(), number, error.c_str());
      return false;
    }
  }
  return true;
}

// One glyph rendered by FreeType: its width in the strip and its coverage
// at (column, row of the cell).
struct Glyph {
  int width = 1;
  int left = 0, top = 0;  // where the bitmap's first pixel lies from the pen on the baseline, up
  FT_Bitmap bitmap{};
  std::vector<uint8_t> pixels;  // the bitmap's rows, kept past the next load
};

bool RenderGlyph(FT_Face face, char16_t code, Glyph* glyph, std::string* error) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  if (FT_Get_Char_Index(face, code) == 0) {
    *error = std::string("the face has no glyph for ") + name;
    return false;
  }
  if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0 || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    *error = std::string("cannot render ") + name;
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  glyph->bitmap = slot->bitmap;
  glyph->left = slot->bitmap_left;
  glyph->top = slot->bitmap_top;
  const int advance = static_cast<int>((slot->advance.x + 63) >> 6);
  glyph->width = std::max({advance, glyph->left + static_cast<int>(slot->bitmap.width), 1});
  for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
    const uint8_t* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(r) * slot->bitmap.pitch;
    glyph->pixels.insert(glyph->pixels.end(), row, row + slot->bitmap.width);
  }
  return true;
}

void SetPixel(RgbaImage* strip, int x, int y, uint32_t colour, uint8_t alpha) {
  uint8_t* p = strip->At(x, y);
  p[0] = static_cast<uint8_t>(colour >> 16);
  p[1] = static_cast<uint8_t>(colour >> 8);
  p[2] = static_cast<uint8_t>(colour);
  p[3] = alpha;
}

// Draws the glyph's coverage into its columns from `x` on, with the
// baseline `ascent` rows below the marker row.
void PlaceGlyph(const Glyph& glyph, int x, int ascent, uint32_t colour, RgbaImage* strip) {
  const unsigned width = glyph.bitmap.width;
  for (unsigned r = 0; r < glyph.bitmap.rows; ++r) {
    for (unsigned c = 0; c < width; ++c) {
      const int gx = glyph.left + static_cast<int>(c), y = 2 + ascent - glyph.top + static_cast<int>(r);
      const uint8_t coverage = glyph.pixels[r * width + c];
      if (coverage == 0 || gx < 0) continue;
      SetPixel(strip, x + gx, y, colour, coverage);
    }
  }
}

// As PlaceGlyph, with the strokes cut at half coverage and a white ring
// `outline` pixels wide around them, whose last pixel fades out. The glyph's
// columns and the cell's rows already make room for the ring.
void PlaceOutlinedGlyph(const Glyph& glyph, int x, int ascent, int outline, uint32_t colour, RgbaImage* strip) {
  const int width = static_cast<int>(glyph.bitmap.width), rows = static_cast<int>(glyph.bitmap.rows);
  const auto stroke = [&](int c, int r) {
    return c >= 0 && r >= 0 && c < width && r < rows && glyph.pixels[static_cast<size_t>(r) * width + c] >= 128;
  };
  const int reach = outline + 1;
  for (int r = -reach; r < rows + reach; ++r) {
    for (int c = -reach; c < width + reach; ++c) {
      const int gx = glyph.left + c, y = 2 + ascent - glyph.top + r;
      if (gx < 0 || y < 2 || y >= strip->height) continue;
      if (stroke(c, r)) {
        SetPixel(strip, x + gx, y, colour, 255);
        continue;
      }
      double nearest = reach;
      for (int dr = -reach; dr <= reach; ++dr)
        for (int dc = -reach; dc <= reach; ++dc)
          if (stroke(c + dc, r + dr)) nearest = std::min(nearest, std::sqrt(double(dr * dr + dc * dc)));
      if (nearest >= reach) continue;
      const double opacity = nearest <= outline ? 1.0 : reach - nearest;
      SetPixel(strip, x + gx, y, 0xFFFFFF, static_cast<uint8_t>(std::lround(255 * opacity)));
    }
  }
}

bool RenderStrip(FT_Library library, const FontRecipe& font, RgbaImage* strip, std::string* error) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, font.face.c_str(), 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, font.pixels) != 0) {
    if (face != nullptr) FT_Done_Face(face);
    *error = "cannot open " + font.face + " at " + std::to_string(font.pixels) + " pixels";
    return false;
  }
  // The cell holds the face's line and any ink that reaches beyond it, such
  // as accents over capitals.
  int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  std::vector<Glyph> glyphs(font.chars.size());
  bool ok = true;
  for (size_t i = 0; i < glyphs.size() && ok; ++i) {
    ok = RenderGlyph(face, font.glyphs.empty() ? font.chars[i] : font.glyphs[i], &glyphs[i], error);
    ascent = std::max(ascent, glyphs[i].top);
    descent = std::max(descent, static_cast<int>(glyphs[i].bitmap.rows) - glyphs[i].top);
  }
  FT_Done_Face(face);
  if (!ok) return false;
  // The ring takes room on every side of each glyph (its soft edge stays
  // within `outline` pixels across and down of the strokes).
  const int ring = font.outline;
  for (Glyph& g : glyphs) {
    g.left += ring;
    g.width += 2 * ring;
  }
  ascent += ring;
  descent += ring;
  strip->width = 0;
  for (const Glyph& g : glyphs) strip->width += g.width + 1;
  strip->height = 2 + ascent + descent;
  // White and clear: no pixel of the marker row but the markers is black
  // or opaque.
  strip->rgba.assign(static_cast<size_t>(strip->width) * strip->height * 4, 255);
  for (size_t i = 3; i < strip->rgba.size(); i += 4) strip->rgba[i] = 0;
  int x = 0;
  for (const Glyph& g : glyphs) {
    if (font.outline > 0)
      PlaceOutlinedGlyph(g, x, ascent, font.outline, font.colour, strip);
    else
      PlaceGlyph(g, x, ascent, font.colour, strip);
    x += g.width;
    SetPixel(strip, x++, 1, 0, 255);
  }
  return true;
}

bool WriteConfig(const Recipe& recipe, const std::string& path, uint8_t key) {
  GXmlDataset doc;
  if (!doc.LoadFromText(GWideString("<?xml version=\"1.0\" encoding=\"utf-8\"?><FontManager/>")))
    return false;
  GXmlDataset* manager = doc.Child("FontManager");
  manager->SetAttributeString("CurrentDir", GWideString(recipe.dir.c_str()));
  if (!recipe.current.empty())
    manager->SetAttributeString("CurrentFontName", GWideString(recipe.current.c_str()));
  for (const FontRecipe& font : recipe.fonts) {
    GXmlDataset* entry = manager->AddChild(GWideString("Font"));
    entry->SetAttributeString("FontName", GWideString(font.name.c_str()));
    if (font.index >= 0) entry->SetAttributeInt("FontIndex", font.index);
    GXmlDataset* page = entry->AddChild(GWideString("CodePage"));
    page->SetAttributeString("Symbols", GWideString(font.chars.c_str()));
    if (font.base >= 0) page->SetAttributeString("BaseSymbol", GWideString(static_cast<char16_t>(font.base)));
  }
  return doc.Save(path.c_str(), key) == 1;
}

// Where a strip goes: a resource file of the strips' folder, or a picture
// for the packer.
std::string StripPath(const Recipe& recipe, const FontRecipe& font, const std::string& folder) {
  if (font.index < 0) return folder + "/" + font.name + ".png";
  const std::string dir = recipe.dir.empty() ? folder : folder + "/" + recipe.dir;
  return dir + "/Data" + std::to_string(font.index) + ".dat";
}

bool WriteFonts(const Recipe& recipe, const std::string& folder, uint8_t key) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  bool ok = true;
  for (const FontRecipe& font : recipe.fonts) {
    if (font.drawnElsewhere) continue;
    RgbaImage strip;
    std::string error;
    const std::string path = StripPath(recipe, font, folder);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!RenderStrip(library, font, &strip, &error)) {
      std::fprintf(stderr, "qfont: font %s: %s\n", font.name.c_str(), error.c_str());
      ok = false;
      break;
    }
    const bool written = font.index >= 0 ? WriteFileBytes(path, MakeTga(strip, 32)) : WritePng(path, strip);
    if (!written) {
      std::fprintf(stderr, "qfont: cannot write %s\n", path.c_str());
      ok = false;
      break;
    }
    std::printf("%s: %zu glyphs, %dx%d, %s\n", font.name.c_str(), font.chars.size(), strip.width,
                strip.height, path.c_str());
  }
  FT_Done_FreeType(library);
  if (ok && !WriteConfig(recipe, folder + "/fonts.xml", key)) {
    std::fprintf(stderr, "qfont: cannot write %s/fonts.xml\n", folder.c_str());
    ok = false;
  }
  return ok;
}

// A store holding the strips without an index packed as type 12, as the
// game's store would hold them.
GBitmapStore* SampleStore(const Recipe& recipe, const std::string& folder, const std::string& packFolder) {
  PackWriter pack;
  for (const FontRecipe& font : recipe.fonts) {
    RgbaImage strip;
    std::string error;
    if (font.index >= 0) continue;
    if (font.drawnElsewhere) {
      std::fprintf(stderr, "qfont: font %s: the sample needs its strip, which is drawn elsewhere\n",
                   font.name.c_str());
      return nullptr;
    }
    if (!ReadPng(StripPath(recipe, font, folder), &strip, &error) ||
        !pack.Add(font.name, 12, strip, 0, 0, &error)) {
      std::fprintf(stderr, "qfont: font %s: %s\n", font.name.c_str(), error.c_str());
      return nullptr;
    }
  }
  constexpr int16_t kSlots = 2000;
  if (pack.ImageCount() == 0) return GBitmapStore::CreateEmpty(kSlots);
  std::filesystem::create_directories(packFolder);
  if (!pack.Write(packFolder, 8 << 20)) return nullptr;
  return GBitmapStore::Create(packFolder.c_str(), kSlots, 0);
}

// Draws the text in every font into a white picture, one line each.
bool DrawSample(GBmpFontManager& manager, GBitmapStore* store, const Recipe& recipe, const std::string& text,
                RgbaImage* picture) {
  constexpr int kMargin = 8;
  std::vector<std::unique_ptr<GBmpTextSprite>> lines;
  int width = 0, height = kMargin;
  for (const FontRecipe& font : recipe.fonts) {
    std::unique_ptr<GBmpTextSprite> line(GBmpTextSprite::Create(
        manager.FindFont(GWideString(font.name.c_str())), static_cast<int16_t>(text.size())));
    if (line == nullptr) return false;
    line->SetColour(0x1E3C8C);
    line->SetPosition(GFixed::FromInt(kMargin), GFixed::FromInt(height));
    line->SetText(GWideString(text.c_str()));
    line->SetVisible(1);
    width = std::max(width, line->GetWidth() + 2 * kMargin);
    height += line->GetHeight() + kMargin;
    lines.push_back(std::move(line));
  }
  std::unique_ptr<GDibSurface> surface(
      GDibSurface::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 24));
  std::unique_ptr<GSpriteList> list(GSpriteList::Create(10000));
  std::unique_ptr<GDirtyRectList> dirty(GDirtyRectList::Create(10000));
  if (surface == nullptr || list == nullptr || dirty == nullptr) return false;
  GSpriteLayer layer;
  layer.AttachSurface(surface.get(), store, list.get(), dirty.get());
  layer.fill = 1;
  layer.fillColour = 0xFFFFFF;
  for (auto& line : lines) line->AddToLayer(&layer);
  GRect all(0, 0, width - 1, height - 1);
  layer.Render(all, 1, 0);
  picture->width = width;
  picture->height = height;
  picture->rgba.clear();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = surface->GetBits() + static_cast<size_t>(y) * surface->GetPitch();
    for (int x = 0; x < width; ++x)
      picture->rgba.insert(picture->rgba.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255});
  }
  for (auto& line : lines) line->RemoveFromLayer(&layer);
  return true;
}

bool WriteSample(const Recipe& recipe, const std::string& folder, const std::string& text,
                 const std::string& out) {
  const std::string packFolder = folder + "/.sample-pack";
  std::unique_ptr<GBitmapStore> store(SampleStore(recipe, folder, packFolder));
  std::unique_ptr<GBmpFontManager> manager(GBmpFontManager::Create(store.get()));
  RgbaImage picture;
  const bool ok = manager != nullptr &&
                  manager->Load(GWideString("fonts.xml"), GWideString((folder + "/").c_str())) &&
                  DrawSample(*manager, store.get(), recipe, text, &picture) && WritePng(out, picture);
  manager.reset();
  store.reset();
  std::filesystem::remove_all(packFolder);
  if (!ok) std::fprintf(stderr, "qfont: cannot draw the sample into %s\n", out.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  uint8_t key = kScrambleStart;
  std::string sampleText, sampleOut;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--plain") {
      key = 0;
    } else if (option == "--sample" && i + 2 < argc) {
      sampleText = argv[++i];
      sampleOut = argv[++i];
    } else {
      return Usage();
    }
  }
  Recipe recipe;
  if (!ParseRecipe(argv[1], &recipe)) return 1;
  const std::string folder = argv[2];
  std::filesystem::create_directories(folder);
  if (!WriteFonts(recipe, folder, key)) return 1;
  if (!sampleOut.empty() && !WriteSample(recipe, folder, sampleText, sampleOut)) return 1;
  return 0;
}
