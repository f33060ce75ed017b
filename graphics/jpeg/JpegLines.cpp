/*
 * Pulls scanlines from a decoder one at a time and rewrites each as three-byte blue, green, red
 * pixels, cropped to the destination's width and height.
 */
#include "graphics/jpeg/JpegLines.h"

#include "graphics/jpeg/GJpegDecoderHolder.h"

namespace {

// Colour lines carry red, green, blue and a spare byte per pixel, grey lines
// one byte.
void StoreLine(const uint8_t* line, int step, int count, uint8_t* row) {
  for (int x = 0; x < count; ++x, line += step, row += 3) {
    const uint8_t red = line[0];
    const uint8_t green = step == 1 ? line[0] : line[1];
    const uint8_t blue = step == 1 ? line[0] : line[2];
    row[0] = blue;
    row[1] = green;
    row[2] = red;
  }
}

}  // namespace

int StoreJpegLines(GJpegDecoderHolder& decoder, uint8_t* pixels, int width, int height) {
  const int pictureWidth = decoder.GetWidth();
  if (pictureWidth <= 0) return 0;
  const int count = pictureWidth < width ? pictureWidth : width;
  int rows = 0;
  const uint8_t* line = nullptr;
  uint32_t size = 0;
  // Testing the height first keeps a line that has no room from being taken.
  while (rows < height && decoder.NextScanline(&line, &size) == 0) {
    // Bytes per pixel come from the line size: 2560 bytes for 640 pixels give 4.
    const int step = static_cast<int>(size / static_cast<uint32_t>(pictureWidth));
    if (step != 1 && step != 4) break;
    StoreLine(line, step, count, pixels + static_cast<int64_t>(rows) * width * 3);
    ++rows;
  }
  return rows;
}
