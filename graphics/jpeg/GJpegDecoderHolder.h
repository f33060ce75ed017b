#pragma once
#include <cstdint>

#include "graphics/jpeg/JpegDecoder.h"

// Owns one JpegDecoder; the loaders decode through it.
class GJpegDecoderHolder {
 public:
  GJpegDecoderHolder();
  ~GJpegDecoderHolder();
  GJpegDecoderHolder(const GJpegDecoderHolder&) = delete;
  GJpegDecoderHolder& operator=(const GJpegDecoderHolder&) = delete;

  // As JpegDecoder's; without a decoder (memory was exhausted) both fail with -1.
  int Begin(GInputStream* stream);
  int NextScanline(const uint8_t** line, uint32_t* size);
  // The decoder's size, 0 without a decoder.
  int GetWidth() const;
  int GetHeight() const;
  int GetError() const;

 private:
  JpegDecoder* decoder_;
};
