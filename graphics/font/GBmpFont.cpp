/*
 * Cuts a strip image into one glyph image per character, keeps the glyphs in a bitmap store and
 * finds the image index for a character code. Create checks the strip and Cut looks for marker
 * columns, calling MakeGlyph for the columns between them. GetGlyphImage maps a code through the
 * character map; for a code the map lacks, a font with table colours can render a glyph from a
 * fallback face, sized by measuring its own H. Fallback results are remembered per code. The font
 * owns its store slots and frees them in its destructor, so the store must outlive it.
 */
#include "graphics/font/GBmpFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/font/GCharMap.h"
#include "graphics/font/GFallbackFaces.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"

namespace {

constexpr uint8_t kTableType = dmTablePlane;  // 8-bit values and a plane

bool CopiesPlane(uint8_t type) { return IsPlaneBlendType(type) || type == kTableType; }

// Strips whose pixels the cutter can read: 24-bit rows, or 8-bit values
// with a plane for dmTablePlane. A plane alone, the other colour-table type
// (dmTablePlaneAlpha, which no loader makes) and the palette types are
// refused.
bool CanCut(const GImage& strip) {
  const uint8_t type = strip.type;
  if (type == dmTablePlaneAlpha || IsPlaneOnlyType(type) || IsIndexedType(type)) return false;
  // One row is left out of the glyphs, so a strip needs at least two rows to give a glyph any
  // height.
  if (strip.width < 1 || strip.height < 2 || strip.GetPixels() == nullptr) return false;
  return !CopiesPlane(type) || strip.GetPlane() != nullptr;
}

}  // namespace

// The rectangle has its lower row number in `bottom` and its higher one in `top`, both inclusive.
// (x, y) is where the column rect.left and the row rect.top land, so the copy extends upward from
// y. Rows are taken as packed, width * bytesPerPixel apart in both images. Whatever falls outside
// either image is skipped.
void CopyImageRect(uint8_t* destination, const uint8_t* source, int x, int y, int destinationWidth,
                   int destinationHeight, int sourceWidth, int sourceHeight, const GRect& rect,
                   int bytesPerPixel) {
  const int firstRow = rect.bottom, lastRow = rect.top;
  const int rows = lastRow - firstRow + 1;
  const int columns = std::min(rect.right - rect.left + 1, destinationWidth - x);
  // Columns that lie inside both rows.
  const int from = std::max({0, -rect.left, -x});
  // `from` and `to` count from the rectangle's left edge: with rect.left = -2 and x = 0 the copy
  // starts at column 2 of the rectangle, which is source column 0.
  const int to = std::min(columns, sourceWidth - rect.left);
  if (to <= from) return;
  for (int i = 0; i < rows; ++i) {
    const int sourceRow = firstRow + i;
    // The last row lands on y: with 10 rows and y = 9 they go to rows 0 to 9.
    const int destinationRow = y + 1 - rows + i;
    if (sourceRow < 0 || sourceRow >= sourceHeight || destinationRow < 0 ||
        destinationRow >= destinationHeight) {
      continue;
    }
    const size_t sourceAt = (static_cast<size_t>(sourceRow) * sourceWidth + rect.left + from) * bytesPerPixel;
    const size_t destinationAt =
        (static_cast<size_t>(destinationRow) * destinationWidth + x + from) * bytesPerPixel;
    std::memcpy(destination + destinationAt, source + sourceAt,
                static_cast<size_t>(to - from) * bytesPerPixel);
  }
}

// Both images must have the same bytes per pixel, since the source's count is used for both.
void CopyPixelRect(GImage* destination, const GImage* source, int x, int y, const GRect& rect) {
  CopyImageRect(destination->GetPixels(), source->GetPixels(), x, y, destination->width, destination->height,
                source->width, source->height, rect, source->GetBytesPerPixel());
}

void CopyPlaneRect(GImage* destination, const GImage* source, int x, int y, const GRect& rect) {
  CopyImageRect(destination->GetPlane(), source->GetPlane(), x, y, destination->width, destination->height,
                source->width, source->height, rect, 1);
}

GBmpFont* GBmpFont::Create(GImage* strip, GBitmapStore* store, GCharMap* charMap, int markerRowFlag) {
  if (strip == nullptr || store == nullptr || !CanCut(*strip)) return nullptr;
  auto* font = new (std::nothrow) GBmpFont;
  if (font == nullptr) return nullptr;
  // Set before Cut, because MakeGlyph and the destructor both work through the store.
  font->store = store;
  font->charMap = charMap;
  font->stripType = strip->type;
  // A nonzero flag selects row 0 for the markers, zero selects row 1. When cutting fails midway,
  // deleting the font also frees the glyphs made so far.
  if (!font->Cut(*strip, markerRowFlag != 0 ? 0 : 1)) {
    delete font;
    return nullptr;
  }
  return font;
}

GBmpFont::~GBmpFont() {
  for (int i = 0; i < glyphSlots.Count(); ++i) store->FreeSlot(*glyphSlots.At(i));
  // A negative entry records a character that could not be made and has no slot to free.
  for (const auto& made : fallbackSlots)
    if (made.second >= 0) store->FreeSlot(made.second);
}

bool GBmpFont::Cut(const GImage& strip, int markerRow) {
  const bool table = strip.type == kTableType;
  // In a table strip the pixels are colour-table values, so the markers are looked for in the
  // plane instead.
  const uint8_t* scanned = table ? strip.GetPlane() : strip.GetPixels();
  const int bytesPerPixel = table ? 1 : strip.GetBytesPerPixel();
  const uint8_t* row = scanned + static_cast<size_t>(markerRow) * strip.width * bytesPerPixel;
  int lastCut = -1;
  for (int c = 0; c < strip.width; ++c) {
    const uint8_t* pixel = row + static_cast<size_t>(c) * bytesPerPixel;
    // A marker is a pixel whose bytes are all zero. Markers at columns 4 and 9 give glyphs from
    // columns 0-3 and 5-8; columns after the last marker give none, and a strip without markers
    // gives a font with no glyphs.
    if (std::any_of(pixel, pixel + bytesPerPixel, [](uint8_t b) { return b != 0; })) continue;
    if (c - lastCut - 1 <= 0) continue;
    if (!MakeGlyph(strip, lastCut + 1, c - 1)) return false;
    lastCut = c;
  }
  return true;
}

bool GBmpFont::MakeGlyph(const GImage& strip, int first, int last) {
  const int width = last - first + 1;
  const int height = strip.height - 1;
  const bool table = strip.type == kTableType;
  // An image of type 12 has no plane of its own making; the glyph brings one.
  GMemBlock* plane = table ? GMemBlock::Create(GImage::PlaneBlockSize(width, height), nullptr) : nullptr;
  if (table && plane == nullptr) return false;
  const int slot = store->PutImage(static_cast<int16_t>(width), static_cast<int16_t>(height), strip.colourKey,
                                   strip.type, nullptr, plane, -1);
  // The plane still belongs to this function when the store refuses the image, so it is destroyed
  // here.
  if (slot < 0) {
    if (plane != nullptr) plane->Destroy();
    return false;
  }
  const int count = glyphSlots.Count();
  // An unchanged count means the slot was not recorded. The destructor would never see it, so it
  // is freed at once.
  if (glyphSlots.Append(static_cast<short>(slot)) == count) {
    store->FreeSlot(slot);
    return false;
  }
  GImage* glyph = store->GetSlots()->GetImage(slot);
  // Row 0 of the strip is left out; rows 1 to height - 1 become glyph rows 0 to height - 2 of the
  // strip's height.
  const GRect rect(first, strip.height - 1, last, 1);
  if (table) {
    CopyImageRect(glyph->GetPixels(), strip.GetPixels(), 0, height - 1, width, height, strip.width,
                  strip.height, rect, 1);
  } else {
    CopyPixelRect(glyph, &strip, 0, height - 1, rect);
  }
  if (CopiesPlane(strip.type)) CopyPlaneRect(glyph, &strip, 0, height - 1, rect);
  return true;
}

// Tries the mapped glyph, then a fallback glyph, then the map's default and at last the first
// glyph. The result is -1 only when the font has no glyphs; without a map every code gives the
// first glyph.
int16_t GBmpFont::GetGlyphImage(char16_t code) const {
  const int count = glyphSlots.Count();
  if (count == 0) return -1;
  int position = charMap != nullptr ? charMap->IndexOf(code) : 0;
  // The position alone does not tell whether the code is mapped, so the code stored there is
  // compared.
  if (charMap != nullptr && charMap->CodeAt(position) != code) {
    const int16_t made = FallbackGlyph(code);
    if (made >= 0) return made;
  }
  if (position < 0 || position >= count) position = charMap != nullptr ? charMap->GetDefaultIndex() : 0;
  if (position < 0 || position >= count) position = 0;
  // Slots are numbered after the store's fixed images: with 100 fixed images, slot 7 is image 107.
  // FreeSlot and GetSlots take the bare slot, GetImage the sum.
  return static_cast<int16_t>(store->GetFixedCount() + *glyphSlots.At(position));
}

void GBmpFont::GetImageSize(int16_t index, int16_t* width, int16_t* height) const {
  const GImage* image = store->GetImage(index);
  *width = image != nullptr ? image->width : 0;
  *height = image != nullptr ? image->height : 0;
}

bool GBmpFont::Measure(int* baseline, int* capHeight) const {
  // Without a mapped H, GetGlyphImage would ask for a fallback H, which calls Measure again
  // without end.
  if (charMap == nullptr || charMap->CodeAt(charMap->IndexOf(u'H')) != u'H') return false;
  const GImage* h = store->GetImage(GetGlyphImage(u'H'));
  if (h == nullptr || h->GetPlane() == nullptr) return false;
  int top = -1, bottom = -1;
  for (int row = 0; row < h->height; ++row) {
    const uint8_t* plane = h->GetPlane() + static_cast<size_t>(row) * h->width;
    // A row counts once a pixel is at least about half opaque, so faint edges do not stretch the
    // height. Rows 3 to 12 give baseline 13 and capital height 10.
    if (!std::any_of(plane, plane + h->width, [](uint8_t p) { return p < 128; })) continue;
    if (top < 0) top = row;
    bottom = row;
  }
  if (top < 0) return false;
  *baseline = bottom + 1;
  *capHeight = bottom - top + 1;
  return true;
}

int16_t GBmpFont::FallbackGlyph(char16_t code) const {
  // Only fonts that take the text colour: a glyph of a font with colours of
  // its own could not match them.
  if (stripType != kTableType || code <= u' ' || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  const auto known = fallbackSlots.find(code);
  short slot = known != fallbackSlots.end() ? known->second : -1;
  if (known == fallbackSlots.end()) {
    slot = MakeFallbackGlyph(code);
    // Failures are stored too, as -1, so a character no face can supply is tried only once.
    fallbackSlots[code] = slot;
  }
  return slot >= 0 ? static_cast<int16_t>(store->GetFixedCount() + slot) : -1;
}

// The character as the font's own glyphs are: as high as they are, its
// baseline on theirs, sized so that a capital would be as high as theirs
// (a capital is about 0.72 of the em), black (the colour table's first
// entry, the text colour) with its coverage in the plane.
int16_t GBmpFont::MakeFallbackGlyph(char16_t code) const {
  int baseline = 0, capHeight = 0;
  FT_Face face = GFallbackFaces::Instance().FaceFor(code);
  if (face == nullptr || !Measure(&baseline, &capHeight)) return -1;
  const GImage* reference = store->GetImage(GetGlyphImage(u'H'));
  const int height = reference->height;
  // Adding 36, half of 72, rounds to the nearest size: a capital 18 high gives 1836 / 72 = 25.
  const auto em = static_cast<FT_UInt>(std::max(1, (capHeight * 100 + 36) / 72));
  // The size is set for every glyph because the face comes from a shared instance and may still
  // have the size of another font.
  if (FT_Set_Pixel_Sizes(face, 0, em) != 0 || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return -1;
  const FT_GlyphSlot glyph = face->glyph;
  const FT_Bitmap& bitmap = glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return -1;
  // A glyph that would start left of its origin is moved to column 0 so that its left side is not
  // cut off.
  const int left = std::max(0, static_cast<int>(glyph->bitmap_left));
  // The advance is in 1/64 pixel and is rounded up: 600 gives 663 >> 6 = 10. The image is widened
  // where the bitmap reaches past it.
  const int width =
      std::max({1, static_cast<int>((glyph->advance.x + 63) >> 6), left + static_cast<int>(bitmap.width)});
  GMemBlock* plane = GMemBlock::Create(GImage::PlaneBlockSize(width, height), nullptr);
  if (plane == nullptr) return -1;
  const int slot = store->PutImage(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, kTableType,
                                   nullptr, plane, -1);
  if (slot < 0) {
    plane->Destroy();
    return -1;
  }
  GImage* image = store->GetSlots()->GetImage(slot);
  const size_t area = static_cast<size_t>(width) * height;
  std::memset(image->GetPixels(), 0, area);
  // Plane 255 is fully transparent, so whatever the bitmap does not cover stays invisible.
  std::memset(image->GetPlane(), 255, area);
  // bitmap_top counts upward from the baseline: baseline 13 and bitmap_top 10 put the first row at
  // 3. Rows above or below the font's height, such as those of tall accents, are dropped.
  const int top = baseline - glyph->bitmap_top;
  for (int r = 0; r < static_cast<int>(bitmap.rows); ++r) {
    const int y = top + r;
    if (y < 0 || y >= height) continue;
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * std::abs(bitmap.pitch);
    // The plane holds transparency, the reverse of FreeType's coverage: full coverage 255 becomes
    // 0.
    for (int c = 0; c < static_cast<int>(bitmap.width) && left + c < width; ++c)
      image->GetPlane()[static_cast<size_t>(y) * width + left + c] = static_cast<uint8_t>(255 - row[c]);
  }
  return static_cast<int16_t>(slot);
}
