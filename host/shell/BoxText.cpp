/*
 * Measures and draws lines cluster by cluster, blending glyph coverage into the box's pixels.
 * Measuring and drawing take their glyphs from GlyphsOf and round advances alike, so a cluster is
 * drawn as wide as it was measured. A face holds one loaded glyph at a time, so each is used
 * before the next is loaded.
 */
#include "host/shell/BoxText.h"

#include <algorithm>

#include "host/shell/BoxTextWrap.h"
#include "host/shell/TextClusters.h"

namespace host {

void BoxPixels::Blend(int x, int y, uint32_t colour, unsigned cover) {
  if (x < 0 || y < 0 || x >= width || y >= height || cover == 0) return;
  uint32_t& pixel = rgb[static_cast<size_t>(y) * width + x];
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned under = (pixel >> shift) & 0xFF;
    const unsigned over = (colour >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value: 0 over 200 at cover 100 gives 31127 / 255 = 122,
    // where plain division gives 121. A cover above 255 would wrap the subtraction.
    mixed |= ((over * cover + under * (255 - cover) + 127) / 255) << shift;
  }
  pixel = mixed;
}

void BoxPixels::Fill(int x, int y, int w, int h, uint32_t colour) {
  // The bounds are clipped first: x = -3 with w = 10 fills columns 0 to 6.
  for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
    for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
      rgb[static_cast<size_t>(row) * width + column] = colour;
}

int BoxText::Ascent() const {
  return Ready() ? static_cast<int>(faces_.Main()->size->metrics.ascender >> 6) : 0;
}

int BoxText::LineHeight() const {
  // Metrics are in 64ths of a pixel, rounded up here so that lines do not crowd: 1190 becomes 19.
  return Ready() ? static_cast<int>((faces_.Main()->size->metrics.height + 63) >> 6) : 0;
}

std::vector<BoxText::Glyph> BoxText::GlyphsOf(const std::string& cluster) {
  std::vector<Glyph> glyphs;
  for (size_t at = 0; at < cluster.size();) {
    const bool first = at == 0;
    // NextLetter moves `at` forward, so `first` has to be taken before it.
    const char32_t letter = NextLetter(cluster, at);
    if (DrawsNothing(letter)) continue;
    if (FT_Face face = faces_.FaceFor(letter)) {
      glyphs.push_back({face, FT_Get_Char_Index(face, letter)});
    } else if (first || !ExtendsCluster(letter)) {
      // The main face's box for a letter no face has (after a joiner a
      // letter stands as a picture of its own); a mark no face has goes,
      // and the letter it marks stays readable.
      glyphs.push_back({faces_.Main(), 0});
    }
  }
  return glyphs;
}

bool BoxText::Load(const Glyph& glyph, bool render) {
  const FT_Int32 flags = FT_LOAD_TARGET_LIGHT | (render ? FT_LOAD_RENDER : 0);
  return FT_Load_Glyph(glyph.face, glyph.index, flags) == 0;
}

size_t BoxText::ClusterWidth(const std::string& cluster) {
  const auto known = widths_.find(cluster);
  if (known != widths_.end()) return known->second;
  size_t width = 0;
  if (Ready())
    for (const Glyph& glyph : GlyphsOf(cluster))
      if (Load(glyph, false)) width += static_cast<size_t>((glyph.face->glyph->advance.x + 32) >> 6);
  // The size never changes after construction, so a cached width stays valid.
  widths_[cluster] = width;
  return width;
}

int BoxText::Width(const std::string& line) {
  return static_cast<int>(
      TextWidth(line, [this](const std::string& cluster) { return ClusterWidth(cluster); }));
}

void BoxText::Draw(BoxPixels& pixels, int x, int baseline, const std::string& line, uint32_t colour) {
  if (!Ready()) return;
  for (size_t at = 0; at < line.size();) {
    const size_t end = ClusterEnd(line, at);
    for (const Glyph& glyph : GlyphsOf(line.substr(at, end - at))) {
      if (!Load(glyph, true)) continue;
      const FT_GlyphSlot slot = glyph.face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch can be negative, so the offset is computed signed.
        const unsigned char* bytes = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          // One-bit bitmaps pack eight pixels to a byte, leftmost in the highest bit: column 10 is
          // bit 5 of byte 1.
          const unsigned cover = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                     ? ((bytes[column / 8] >> (7 - column % 8)) & 1) * 255
                                     : bytes[column];
          // bitmap_top counts upwards from the baseline while rows run downwards, hence the
          // subtraction.
          pixels.Blend(x + slot->bitmap_left + static_cast<int>(column),
                       baseline - slot->bitmap_top + static_cast<int>(row), colour, cover);
        }
      }
      // A glyph with an empty bitmap, such as a space, still moves x on.
      x += static_cast<int>((slot->advance.x + 32) >> 6);
    }
    at = end;
  }
}

}  // namespace host
