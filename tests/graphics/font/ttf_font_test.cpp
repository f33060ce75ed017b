// TrueType text: faces found as named or in the Windows fonts folder,
// measuring, and rendering compared with FreeType's own glyph bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font/GFallbackFaces.h"
#include "graphics/font/GTtfFont.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "tests/TempFolder.h"

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// What FreeType itself gives for a text: the line's width and height as the
// renderer measures them, and the coverage each pixel of a w x h image gets
// when the text is drawn at (x, y), later glyphs over earlier ones.
struct Reference {
  int width = 0, height = 0;
  std::vector<int> coverage;  // -1 where no glyph covers the pixel
};

// With `fallback`, the characters DejaVu lacks come from that face, on
// DejaVu's baseline.
Reference Rasterise(const std::u16string& text, int size, int x, int y, int w, int h,
                    FT_Face fallback = nullptr) {
  Reference out;
  out.coverage.assign(static_cast<size_t>(w) * h, -1);
  FT_Library library;
  FT_Face face;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, kDejaVu, 0, &face), 0);
  EXPECT_EQ(FT_Set_Char_Size(face, size * 64, size * 64, 96, 96), 0);
  const long ascender = face->size->metrics.ascender >> 6;
  long pen = 0;
  for (char16_t c : text) {
    FT_Face from = face;
    if (fallback != nullptr && FT_Get_Char_Index(face, c) == 0) {
      from = fallback;
      EXPECT_EQ(FT_Set_Char_Size(fallback, size * 64, size * 64, 96, 96), 0);
    }
    EXPECT_EQ(FT_Load_Char(from, c, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot g = from->glyph;
    out.height = std::max<int>(out.height, ascender - g->bitmap_top + g->bitmap.rows);
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
      for (unsigned c2 = 0; c2 < g->bitmap.width; ++c2) {
        const int v = g->bitmap.buffer[r * g->bitmap.pitch + c2];
        const long px = x + pen + g->bitmap_left + c2, py = y + ascender - g->bitmap_top + r;
        if (v != 0 && px >= 0 && px < w && py >= 0 && py < h) out.coverage[py * w + px] = v;
      }
    }
    pen += g->advance.x >> 6;
  }
  out.width = static_cast<int>(pen);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out;
}

// Covered pixels hold the colour and 255 - coverage; the others are as
// `untouched` (plane byte, then blue, green, red) says.
void ExpectRendered(const GImage& image, const Reference& want, uint32_t colour, const uint8_t untouched[4]) {
  int covered = 0;
  for (int i = 0; i < image.width * image.height; ++i) {
    const uint8_t* p = image.GetPixels() + i * 3;
    const int v = want.coverage[i];
    const uint8_t expected[4] = {static_cast<uint8_t>(v < 0 ? untouched[0] : 255 - v),
                                 static_cast<uint8_t>(v < 0 ? untouched[1] : colour & 255),
                                 static_cast<uint8_t>(v < 0 ? untouched[2] : (colour >> 8) & 255),
                                 static_cast<uint8_t>(v < 0 ? untouched[3] : (colour >> 16) & 255)};
    covered += v >= 0;
    ASSERT_EQ(image.GetPlane()[i], expected[0]) << "pixel " << i % image.width << "," << i / image.width;
    ASSERT_EQ(p[0], expected[1]) << i;
    ASSERT_EQ(p[1], expected[2]) << i;
    ASSERT_EQ(p[2], expected[3]) << i;
  }
  EXPECT_GT(covered, 0);
}

TEST(TtfFont, RendersIntoANewSlotWithFreeTypesMetrics) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  GTtfFont font(store.get());
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  struct Case {
    std::u16string text;
    int size;
  } cases[] = {{u"Quorvel", 18}, {u"gyp\u00c5j", 11}, {u"W", 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Reference want = Rasterise(c.text, c.size, 0, 0, 1, 1);
    int16_t w = -1, h = -1;
    font.MeasureText(GWideString(c.text.c_str()), static_cast<int16_t>(c.size), &w, &h);
    EXPECT_EQ(w, want.width);
    EXPECT_EQ(h, want.height);
    const int16_t index =
        font.RenderText(GWideString(c.text.c_str()), nullptr, static_cast<int16_t>(c.size), 0x3366CC, 0, 0);
    ASSERT_GE(index, store->GetFixedCount());
    const GImage* image = store->GetImage(index);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, 2);
    ASSERT_EQ(image->width, want.width);
    ASSERT_EQ(image->height, want.height);
    const uint8_t clear[4] = {255, 0, 0, 0};
    ExpectRendered(*image, Rasterise(c.text, c.size, 0, 0, image->width, image->height), 0x3366CC, clear);
    store->FreeSlot(index - store->GetFixedCount());
  }
}

TEST(TtfFont, DrawsIntoAGivenImageClippedAndLeavesUncoveredPixels) {
  GTtfFont font;
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  struct Case {
    const char* what;
    int x, y;
  } cases[] = {{"inside", 2, 1},
               {"cut at the left and top", -7, -6},
               {"cut at the right and bottom", 30, 9},
               {"outside", 200, 300}};
  const uint8_t fill[4] = {77, 11, 22, 33};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<GImage> image(GImage::Create(40, 20, 0, 2, nullptr, nullptr));
    for (int i = 0; i < 40 * 20; ++i) {
      image->GetPlane()[i] = fill[0];
      for (int b = 0; b < 3; ++b) image->GetPixels()[i * 3 + b] = fill[1 + b];
    }
    EXPECT_EQ(font.RenderText(GWideString("Ag"), image.get(), 16, 0xFFEE01, c.x, c.y), -1);
    const Reference want = Rasterise(u"Ag", 16, c.x, c.y, 40, 20);
    if (c.x >= 40) {
      for (int i = 0; i < 40 * 20; ++i) ASSERT_EQ(image->GetPlane()[i], fill[0]);
    } else {
      ExpectRendered(*image, want, 0xFFEE01, fill);
    }
  }
}

TEST(TtfFont, ImagesWithoutAPlaneAreNotDrawnInto) {
  GTtfFont font;
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  std::unique_ptr<GImage> image(GImage::Create(30, 20, 0, 0, nullptr, nullptr));
  EXPECT_EQ(font.RenderText(GWideString("Ag"), image.get(), 16, 0xFFFFFF, 0, 0), -1);
  for (int i = 0; i < 30 * 20 * 3; ++i) ASSERT_EQ(image->GetPixels()[i], 0);
}

TEST(TtfFont, GlyphBitmapsOfEveryLayout) {
  // A 3 x 2 glyph as grey bytes with row padding, as one-bit rows, and as
  // grey rows stored bottom row first.
  uint8_t grey[] = {10, 0, 30, 99, 99, 0, 50, 60, 99, 99};
  uint8_t mono[] = {0xA0, 0xFF, 0x60, 0xFF};
  uint8_t upward[] = {0, 50, 60, 10, 0, 30};
  struct Case {
    const char* what;
    uint8_t* buffer;
    int pitch;
    unsigned char mode;
    int want[6];
  } cases[] = {{"grey, padded rows", grey, 5, FT_PIXEL_MODE_GRAY, {10, 0, 30, 0, 50, 60}},
               {"one bit", mono, 2, FT_PIXEL_MODE_MONO, {255, 0, 255, 0, 255, 255}},
               {"grey, rows upward", upward, -3, FT_PIXEL_MODE_GRAY, {10, 0, 30, 0, 50, 60}}};
  GTtfFont font;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FT_Bitmap bitmap{};
    bitmap.rows = 2;
    bitmap.width = 3;
    bitmap.pitch = c.pitch;
    bitmap.buffer = c.buffer;
    bitmap.pixel_mode = c.mode;
    std::unique_ptr<GImage> image(GImage::Create(4, 3, 0, 2, nullptr, nullptr));
    font.DrawGlyph(image.get(), bitmap, 1, 1, 0x010203);
    for (int r = 0; r < 2; ++r) {
      for (int col = 0; col < 3; ++col) {
        const int v = c.want[r * 3 + col];
        EXPECT_EQ(image->GetPlane()[(r + 1) * 4 + col + 1], v == 0 ? 255 : 255 - v) << r << "," << col;
      }
    }
    EXPECT_EQ(image->GetPlane()[0], 255);
  }
}

TEST(TtfFont, MissingFaceFailsQuietly) {
  quorvel_test::TempFolder folder;
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  GTtfFont font(store.get());
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  // A failed load also drops the face held before.
  EXPECT_EQ(font.LoadFace("no-such-face.ttf", 0), 0);
  EXPECT_NE(font.GetLastError(), 0);
  EXPECT_FALSE(font.HasFace());
  int16_t w = 7, h = 9;
  font.MeasureText(GWideString("abc"), 12, &w, &h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(font.RenderText(GWideString("abc"), nullptr, 12, 0, 0, 0), -1);
  EXPECT_EQ(store->GetSlots()->GetImage(0), nullptr);
  // A file that is no font at all.
  folder.Write("broken.ttf", "not a font");
  EXPECT_EQ(font.LoadFace("broken.ttf", 0), 0);
}

TEST(TtfFont, FindsABareNameInTheWindowsFontsFolder) {
  quorvel_test::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "win" / "Fonts");
  std::filesystem::copy_file(kDejaVu, folder.path() / "win" / "Fonts" / "DejaVuSans.ttf");
  setenv("QUORVEL_WINDOWS_DIR", (folder.path() / "win").c_str(), 1);
  GTtfFont font;
  // The name's case need not match the file's.
  EXPECT_EQ(font.LoadFace("dejavusans.TTF", 0), 1);
  int16_t w = 0, h = 0;
  font.MeasureText(GWideString(""), 12, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(font.LoadFace("missing.ttf", 0), 0);
  unsetenv("QUORVEL_WINDOWS_DIR");
}

TEST(TtfFont, NoFreeSlotGivesNoImage) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(1));
  GTtfFont font(store.get());
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  const int16_t first = font.RenderText(GWideString("a"), nullptr, 12, 0, 0, 0);
  EXPECT_EQ(first, store->GetFixedCount());
  EXPECT_EQ(font.RenderText(GWideString("b"), nullptr, 12, 0, 0, 0), -1);
}

// DejaVu has no Chinese: such characters come from a fallback face that
// has them, each its own picture, where DejaVu would draw one empty box for
// every one of them (as it still does for a private-use character that no
// face has).
TEST(TtfFont, CharactersTheFaceLacksComeFromAFallbackFace) {
  if (GFallbackFaces::Instance().FaceFor(U'\u738B') == nullptr)
    GTEST_SKIP() << "no installed face has Chinese characters (scripts/setup installs one)";
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(8));
  GTtfFont font(store.get());
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  auto planeOf = [&](const char16_t* text) {
    const int16_t index = font.RenderText(GWideString(text), nullptr, 18, 0xFFFFFF, 0, 0);
    const GImage* image = store->GetImage(index);
    EXPECT_NE(image, nullptr);
    if (image == nullptr) return std::string();
    std::string plane(reinterpret_cast<const char*>(image->GetPlane()),
                      static_cast<size_t>(image->width) * image->height);
    plane += "/" + std::to_string(image->width);
    store->FreeSlot(index - store->GetFixedCount());
    return plane;
  };
  const std::string wang = planeOf(u"\u738B"), li = planeOf(u"\u674E");
  const std::string box = planeOf(u"\uE000"), box2 = planeOf(u"\uE001");
  EXPECT_EQ(box, box2) << "what no face has is the face's box";
  EXPECT_NE(wang, li);
  EXPECT_NE(wang, box);
  EXPECT_NE(wang.find('\0'), std::string::npos) << "fully covered pixels";
  int16_t w = 0, h = 0;
  font.MeasureText(GWideString(u"\u738B\u674E"), 18, &w, &h);
  EXPECT_GT(w, 2 * 18) << "two ideographs, each about an em wide";
}

// A character from a fallback face has its ink where that face's own
// rendering puts it, on the text's baseline after the characters before it.
TEST(TtfFont, AFallbackCharacterIsDrawnAsItsFaceDrawsIt) {
  FT_Face fallback = GFallbackFaces::Instance().FaceFor(U'\u738B');
  if (fallback == nullptr)
    GTEST_SKIP() << "no installed face has Chinese characters (scripts/setup installs one)";
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  GTtfFont font(store.get());
  ASSERT_EQ(font.LoadFace(kDejaVu, 0), 1);
  for (const std::u16string text : {u"\u738B", u"Ab\u738B\u674E"}) {
    const int16_t index = font.RenderText(GWideString(text.c_str()), nullptr, 18, 0x3366CC, 0, 0);
    ASSERT_GE(index, store->GetFixedCount());
    const GImage* image = store->GetImage(index);
    ASSERT_NE(image, nullptr);
    const Reference want = Rasterise(text, 18, 0, 0, image->width, image->height, fallback);
    const uint8_t clear[4] = {255, 0, 0, 0};
    ExpectRendered(*image, want, 0x3366CC, clear);
    store->FreeSlot(index - store->GetFixedCount());
  }
}

TEST(TtfFont, FontsShareOneLibrary) {
  auto a = std::make_unique<GTtfFont>();
  auto b = std::make_unique<GTtfFont>();
  a.reset();
  // The library lives on while a font is left.
  EXPECT_EQ(b->LoadFace(kDejaVu, 0), 1);
  b.reset();
  GTtfFont c;
  EXPECT_EQ(c.LoadFace(kDejaVu, 0), 1);
}

}  // namespace
