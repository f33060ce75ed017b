#pragma once
// GMonochromePalette: the colour tables a particle is drawn through as it
// ages. Mode 0 holds eight ramps from fixed colours to white; any other mode
// holds one ramp through the chosen colour, eight times.

#include <cstdint>

class GMonochromePalette {
 public:
  static constexpr int kTableCount = 8;

  // Built with red 10, green 11, blue 12 and mode 1.
  GMonochromePalette();

  // Each argument is taken as its low byte.
  void Build(int32_t red, int32_t green, int32_t blue, int32_t mode);

  // The table for age a of life b: the first at birth, the last from a
  // life's 8th part on; null for a life of 0.
  const uint32_t* Table(int32_t a, int32_t b) const;

  uint32_t tables[kTableCount][256];
  uint8_t mode = 1;
};
