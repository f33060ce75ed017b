#pragma once
// Turns a JPEG decoder's lines into the engine's 24-bit pixels.

#include <cstdint>

class GJpegDecoderHolder;

// Takes the lines of a begun decoder until it stops (at its end or its first
// error) and stores them as blue, green, red into `pixels`, rows of width x 3
// bytes. Never more than `height` rows of `width` pixels are written, however
// large the picture; a grey picture gives three equal channels. Rows it does
// not deliver are left as they were. Returns the rows stored.
int StoreJpegLines(GJpegDecoderHolder& decoder, uint8_t* pixels, int width, int height);
