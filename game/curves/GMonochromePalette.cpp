#include "game/curves/GMonochromePalette.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface/ColourRamp.h"

GMonochromePalette::GMonochromePalette() { Build(10, 11, 12, 1); }

void GMonochromePalette::Build(int32_t red, int32_t green, int32_t blue, int32_t modeValue) {
  mode = static_cast<uint8_t>(modeValue);
  std::memset(tables, 0, sizeof(tables));
  const uint32_t colour = (red & 0xFFu) << 16 | (green & 0xFFu) << 8 | (blue & 0xFFu);
  for (int i = 0; i < kTableCount; ++i) {
    if (mode != 0) {
      BuildColourRamp(colour, tables[i]);
      continue;
    }
    // Bits 0, 1 and 2 of i + 1 light blue, green and red; bit 3 only the
    // unused top byte, so the last table ramps up from black.
    const uint32_t bits = static_cast<uint32_t>(i + 1);
    uint32_t start = 0;
    for (int k = 0; k < 4; ++k) {
      if (bits & (1u << k)) start |= 0xFEu << (8 * k);
    }
    BuildWhiteRamp(start, tables[i]);
  }
}

const uint32_t* GMonochromePalette::Table(int32_t a, int32_t b) const {
  if (b == 0) return nullptr;
  int64_t index = kTableCount - 1;
  if (a < b && b < kTableCount) index = std::clamp<int64_t>(int64_t{a} * 7 / b, 0, kTableCount - 1);
  return tables[index];
}
