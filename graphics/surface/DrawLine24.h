#pragma once
// One-colour straight lines in 24-bit images.

#include <cstdint>

#include "graphics/surface/GImage.h"

// Draws from (x1, y1) to (x2, y2), both ends included, in the colour
// 0x00RRGGBB. Horizontal and vertical lines are one pixel thick; a sloped
// line is two: steep lines side by side, shallow and diagonal ones one above
// the other, always within the bounding rectangle of the two ends. Rows 0 to
// height of the image may be drawn (its block holds the spare row); pixels
// beyond them, and images without 24-bit pixels, are left alone.
void DrawLine24(GImage* image, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colour);
