#include "graphics/font/GTtfFont.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/font/GFallbackFaces.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "host/files/w32file.h"
#include "host/shell/w32shell.h"

FT_Library GTtfFont::library = nullptr;
int GTtfFont::instanceCount = 0;

namespace {

constexpr size_t kPathSize = host::kPathBytes;  // paths in the Windows folder, inside the game folder
constexpr int kDpi = 96;
// No text of the game comes near this many pixels; a damaged face that
// advances this far makes no image.
constexpr int16_t kMaxTextSide = 4096;

// A measured side as an image side: a damaged face may advance backwards or
// beyond what 16 bits hold.
int16_t Side(long pixels) { return static_cast<int16_t>(std::clamp<long>(pixels, 0, INT16_MAX)); }

// Whether a loaded glyph's outline spans at most eight times the size's
// em square: real glyphs stay within a few ems, a damaged face may describe
// glyphs of any size, and rendering one costs its whole bitmap.
bool FitsText(const FT_GlyphSlotRec& glyph) {
  if (glyph.format != FT_GLYPH_FORMAT_OUTLINE) return true;
  const long em = std::max<long>(glyph.face->size->metrics.x_ppem, glyph.face->size->metrics.y_ppem);
  const long limit = std::min<long>(kMaxTextSide, 8 * std::max<long>(em, 8));
  FT_BBox box;
  FT_Outline_Get_CBox(&glyph.outline, &box);
  return (box.xMax - box.xMin) / 64 <= limit && (box.yMax - box.yMin) / 64 <= limit;
}

// The coverage of column `column` in one bitmap row: grey rows hold a byte
// per pixel, one-bit rows a bit per pixel, the first in the top bit.
uint8_t CoverageAt(const FT_Bitmap& bitmap, const uint8_t* row, int column) {
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
  return row[column];
}

// The start of bitmap row r, top row first, whichever way the rows run.
const uint8_t* BitmapRow(const FT_Bitmap& bitmap, int r) {
  const int pitch = bitmap.pitch;
  const int from = pitch >= 0 ? r : static_cast<int>(bitmap.rows) - 1 - r;
  return bitmap.buffer + static_cast<ptrdiff_t>(from) * (pitch >= 0 ? pitch : -pitch);
}

}  // namespace

GTtfFont::GTtfFont(GBitmapStore* store) : imageStore(store) {
  ++instanceCount;
  if (library == nullptr) lastError = FT_Init_FreeType(&library);
}

GTtfFont::~GTtfFont() {
  if (face != nullptr) FT_Done_Face(face);
  --instanceCount;
  if (instanceCount == 0 && library != nullptr) {
    FT_Done_FreeType(library);
    library = nullptr;
  }
}

FT_Error GTtfFont::OpenFace(const char* path, int faceIndex) {
  // FreeType opens the file itself, so it gets the path the file functions
  // would open: separators turned and the case matched.
  const std::string resolved = host::ResolvePath(path);
  return FT_New_Face(library, resolved.c_str(), faceIndex, &face);
}

int GTtfFont::LoadFace(const char* fileName, int faceIndex) {
  if (library == nullptr || fileName == nullptr) return 0;
  if (face != nullptr) {
    FT_Done_Face(face);
    face = nullptr;
  }
  lastError = OpenFace(fileName, faceIndex);
  if (lastError == 0) return 1;
  char windows[kPathSize];
  const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  char path[kPathSize];
  if (length == 0 || length >= sizeof windows) return 0;
  const int n = std::snprintf(path, sizeof path, "%s\\Fonts\\%s", windows, fileName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return 0;
  lastError = OpenFace(path, faceIndex);
  return lastError == 0 ? 1 : 0;
}

bool GTtfFont::SetSize(int16_t size) {
  pointSize = size;
  lastError = FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(size) * 64, 0, kDpi, kDpi);
  return lastError == 0;
}

int GTtfFont::LoadGlyph(char16_t code) {
  if (face == nullptr) return 0;
  FT_Face from = face;
  FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0 && code > u' ') {
    FT_Face fallback = GFallbackFaces::Instance().FaceFor(code);
    if (fallback != nullptr &&
        FT_Set_Char_Size(fallback, static_cast<FT_F26Dot6>(pointSize) * 64, 0, kDpi, kDpi) == 0) {
      from = fallback;
      index = FT_Get_Char_Index(fallback, code);
    }
  }
  FT_Error error = FT_Load_Glyph(from, index, FT_LOAD_DEFAULT);
  if (error == 0 && !FitsText(*from->glyph)) error = FT_Err_Invalid_Outline;
  if (error == 0 && style.renderMode == 1) error = FT_Render_Glyph(from->glyph, FT_RENDER_MODE_NORMAL);
  if (error != 0) {
    lastError = error;
    return 0;
  }
  glyph = from->glyph;
  return 1;
}

void GTtfFont::MeasureText(GWideString text, int16_t size, int16_t* width, int16_t* height,
                           GTtfTextStyle /*style*/) {
  if (width == nullptr || height == nullptr || library == nullptr || face == nullptr) return;
  if (!SetSize(size)) return;
  long penX = 0;
  long penY = face->size->metrics.ascender >> 6;
  long bottom = 0;
  for (int i = 0; i < text.Length(); ++i) {
    // A glyph that cannot be loaded takes no room.
    if (!LoadGlyph(text.At(i))) continue;
    const FT_GlyphSlot slot = glyph;
    bottom = std::max(bottom, penY - slot->bitmap_top + static_cast<long>(slot->bitmap.rows));
    penX += slot->advance.x >> 6;
    penY += slot->advance.y >> 6;
  }
  *width = Side(penX);
  *height = Side(bottom);
}

int16_t GTtfFont::RenderText(GWideString text, GImage* target, int16_t size, uint32_t colour, int x, int y) {
  return RenderTextStyled(std::move(text), target, GTtfTextStyle(), size, colour, x, y);
}

int16_t GTtfFont::RenderTextStyled(GWideString text, GImage* target, GTtfTextStyle textStyle, int16_t size,
                                   uint32_t colour, int x, int y) {
  if (library == nullptr || face == nullptr) return -1;
  if (!SetSize(size)) return -1;
  int16_t result = -1;
  if (target == nullptr) {
    if (imageStore == nullptr) return -1;
    int16_t width = 0, height = 0;
    MeasureText(text, size, &width, &height);
    if (width > kMaxTextSide || height > kMaxTextSide) return -1;
    // A new image is black and fully transparent until the glyphs cover it.
    const int slot = imageStore->PutImage(width, height, 0, 2, nullptr, nullptr, -1);
    if (slot < 0) return -1;
    result = static_cast<int16_t>(imageStore->GetFixedCount() + slot);
    target = imageStore->GetImage(result);
  }
  face->style_flags &= ~static_cast<FT_Long>(FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC);
  if (textStyle.flags & 1) face->style_flags |= FT_STYLE_FLAG_BOLD;
  if (textStyle.flags & 2) face->style_flags |= FT_STYLE_FLAG_ITALIC;
  long penX = x;
  long penY = y + (face->size->metrics.ascender >> 6);
  const bool drawable = target != nullptr && (target->type == dmPlane || target->type == dmPlaneAlpha);
  for (int i = 0; i < text.Length(); ++i) {
    if (!LoadGlyph(text.At(i))) continue;
    const FT_GlyphSlot slot = glyph;
    if (drawable) {
      DrawGlyph(target, slot->bitmap, static_cast<int>(penX + slot->bitmap_left),
                static_cast<int>(penY - slot->bitmap_top), colour);
    }
    penX += slot->advance.x >> 6;
    penY += slot->advance.y >> 6;
  }
  return result;
}

void GTtfFont::DrawGlyph(GImage* target, const FT_Bitmap& bitmap, int x, int y, uint32_t colour) {
  if (target == nullptr || bitmap.buffer == nullptr) return;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
  uint8_t* pixels = target->GetPixels();
  uint8_t* plane = target->GetPlane();
  if (pixels == nullptr || plane == nullptr) return;
  const int w = target->width, h = target->height;
  const int firstColumn = std::max(0, -x), lastColumn = std::min<int>(bitmap.width, w - x);
  const int firstRow = std::max(0, -y), lastRow = std::min<int>(bitmap.rows, h - y);
  const uint8_t blue = colour & 255, green = (colour >> 8) & 255, red = (colour >> 16) & 255;
  for (int r = firstRow; r < lastRow; ++r) {
    const uint8_t* row = BitmapRow(bitmap, r);
    for (int c = firstColumn; c < lastColumn; ++c) {
      const uint8_t coverage = CoverageAt(bitmap, row, c);
      if (coverage == 0) continue;
      const size_t at = static_cast<size_t>(y + r) * w + (x + c);
      plane[at] = static_cast<uint8_t>(255 - coverage);
      pixels[at * 3] = blue;
      pixels[at * 3 + 1] = green;
      pixels[at * 3 + 2] = red;
    }
  }
}
