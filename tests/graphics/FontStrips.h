#pragma once
// Bitmap-font strips made by hand for the font tests: glyphs of given widths
// side by side, each followed by one marker column, every glyph pixel a
// value that tells its glyph, column and row apart.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"

namespace fontstrip {

struct ImageDeleter {
  void operator()(GImage* image) const { delete image; }
};
using ImagePtr = std::unique_ptr<GImage, ImageDeleter>;

// Never 0, so that no glyph pixel reads as a marker.
inline uint8_t Value(int glyph, int column, int row) {
  return static_cast<uint8_t>(1 + (glyph * 37 + column * 5 + row * 11) % 250);
}

// Type 12 (8-bit values and a plane) or a 24-bit type with a plane (2, 3).
// Row 0 holds junk the cutter must skip; the markers lie in `markerRow`.
inline ImagePtr MakeStrip(uint8_t type, const std::vector<int>& widths, int height, int markerRow = 1) {
  int width = 0;
  for (int w : widths) width += w + 1;
  const bool table = type == 12;
  GMemBlock* pixels =
      table ? GMemBlock::Create(static_cast<size_t>(width) * (height + 1) + 1, nullptr) : nullptr;
  GMemBlock* plane = table ? GMemBlock::Create(GImage::PlaneBlockSize(width, height), nullptr) : nullptr;
  ImagePtr strip(GImage::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 0x123456, type,
                                pixels, plane));
  uint8_t* p = strip->GetPixels();
  uint8_t* a = strip->GetPlane();
  const int bytes = table ? 1 : 3;
  int column = 0;
  for (size_t g = 0; g < widths.size(); ++g) {
    for (int c = 0; c <= widths[g]; ++c, ++column) {
      const bool marker = c == widths[g];
      for (int row = 0; row < height; ++row) {
        const size_t at = static_cast<size_t>(row) * width + column;
        const uint8_t v = Value(static_cast<int>(g), c, row);
        const bool black = marker && row == markerRow;
        for (int b = 0; b < bytes; ++b) p[at * bytes + b] = black && !table ? 0 : static_cast<uint8_t>(v + b);
        a[at] = black && table ? 0 : static_cast<uint8_t>(255 - v);
      }
    }
  }
  return strip;
}

}  // namespace fontstrip
