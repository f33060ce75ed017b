/*
 * Draws a line by ordering its ends top to bottom, choosing a horizontal, vertical or sloped walk,
 * and passing every pixel through one plotter that drops those outside the image.
 */
#include "graphics/surface/DrawLine24.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

class Plotter {
 public:
  Plotter(GImage& image, uint32_t colour)
      : pixels(image.GetPixels()), pitch(image.GetPitch()), width(image.width), rows(image.height + 1) {
    bytes[0] = colour & 0xFF;
    bytes[1] = (colour >> 8) & 0xFF;
    bytes[2] = (colour >> 16) & 0xFF;
  }
  void operator()(int x, int y) const {
    if (x < 0 || x >= width || y < 0 || y >= rows) return;
    uint8_t* at = pixels + y * pitch + x * 3;
    at[0] = bytes[0];
    at[1] = bytes[1];
    at[2] = bytes[2];
  }

 private:
  uint8_t* pixels;
  ptrdiff_t pitch;
  int width, rows;
  uint8_t bytes[3];
};

// A sloped line from (x, y) running m rows down and n columns sideways in
// direction `step`. The position along the short axis advances when a 16-bit
// accumulator carries.
void Sloped(const Plotter& plot, int x, int y, int n, int m, int step) {
  uint16_t accumulator = 0;
  if (n < m) {
    const auto increment = static_cast<uint16_t>((n * 65536) / m);
    // The caller plots the far end. Over these m - 1 rows x moves at most n - 1 columns, so x +
    // step never passes it.
    for (int i = 0; i < m - 1; ++i) {
      const uint16_t next = static_cast<uint16_t>(accumulator + increment);
      ++y;
      // A wrapped sum is no larger than the last: n = 2, m = 4 gives increment 32768, so x moves
      // on the second of three steps.
      if (next <= accumulator) x += step;
      accumulator = next;
      plot(x, y);
      plot(x + step, y);
    }
  } else {
    const auto increment = static_cast<uint16_t>((m * 65536) / n);  // 0 at 45 degrees: carries every step
    for (int i = 0; i < n - 1; ++i) {
      const uint16_t next = static_cast<uint16_t>(accumulator + increment);
      if (next <= accumulator) ++y;
      accumulator = next;
      x += step;
      plot(x, y);
      plot(x, y + 1);
    }
  }
}

}  // namespace

void DrawLine24(GImage* image, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colour) {
  if (image->GetPixels() == nullptr || image->GetBytesPerPixel() != 3) return;
  const Plotter plot(*image, colour);
  // Sloped only steps y downwards and needs m positive.
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Level and upright lines must not reach Sloped, where a zero increment carries on every step
  // and would draw a diagonal.
  if (y1 == y2) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y1);
  } else if (x1 == x2) {
    for (int y = y1; y <= y2; ++y) plot(x1, y);
  } else {
    plot(x1, y1);
    Sloped(plot, x1, y1, std::abs(x2 - x1), y2 - y1, x2 > x1 ? 1 : -1);
    plot(x2, y2);
  }
}
