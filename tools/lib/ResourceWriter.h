#pragma once
// The contents of resource files "Data%d.dat" in the three forms the
// engine's resource loaders read.

#include <cstdint>
#include <vector>

#include "tools/lib/RgbaImage.h"

// An uncompressed TGA: 24 bits (colours, top row first), 32 bits (colours
// and alpha, bottom row first) or 8 bits (greyscale holding the
// transparency plane, 255 - alpha, top row first). Byte 17 gives the row
// order so that ordinary viewers agree. Empty for any other depth.
std::vector<uint8_t> MakeTga(const RgbaImage& image, int bits);

// A JPM picture: the colours as a JPEG part scrambled from `startValue` on,
// then the transparency plane (255 - alpha).
std::vector<uint8_t> MakeJpm(const RgbaImage& image, int quality, uint8_t startValue);

// Bytes that the resource stream delivers as `plain` (which must begin with
// 0xFF); the stored first byte is `firstStored`.
std::vector<uint8_t> ScrambleResource(std::vector<uint8_t> plain, uint8_t firstStored);

// The colours as a JPEG stream scrambled with the rolling key the resource
// stream unscrambles.
std::vector<uint8_t> MakeScrambledJpeg(const RgbaImage& image, int quality);
