#pragma once
// Draw modes: the value of a sprite's draw-mode byte and, for the same
// numbers, of an image's type byte (the mode a sprite uses when it asks for
// its image's own type). Modes 4, 5, 9 and 11, and values above 21, draw
// nothing.

#include <cstdint>

enum GDrawMode : uint8_t {
  dmOpaque = 0,
  dmColourKey = 1,
  dmPlane = 2,
  dmPlaneAlpha = 3,
  dmImageType = 6,
  dmAlpha = 7,
  dmColourKeyAlpha = 8,
  dmTablePlaneAlpha = 10,
  dmTablePlane = 12,
  dmLighten = 13,
  dmDarken = 14,
  dmSelfDrawn = 15,
  dmIndexed = 16,
  dmIndexedAlpha = 17,
  dmIndexedColourKey = 18,
  dmIndexedColourKeyAlpha = 19,
  dmIndexedPlane = 20,
  dmIndexedPlaneAlpha = 21,
};
