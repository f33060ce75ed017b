#pragma once
// Packed bitmap files and resource files byte by byte, for tests that need
// files the tools refuse to write, and pictures to pack.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/surface/GImage.h"
#include "tools/lib/RgbaImage.h"

namespace packed {

inline std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// "bmst.bin": the data-file count and the record count.
inline std::string Index(int files, int records) { return Le16(files) + Le16(records); }

// One record: the 30-byte header, then `payload` as given (length fields
// included), then a pad byte when `pad`.
inline std::string Record(int type, int width, int height, uint32_t param, const std::string& name,
                          const std::string& payload, bool pad) {
  std::string name20 = name;
  name20.resize(20, '\0');
  return Le16(type) + Le16(width) + Le16(height) + Le32(param) + name20 + payload +
         (pad ? std::string(1, '\0') : "");
}

// A picture whose every pixel differs, with alpha running through the rows.
inline RgbaImage Picture(int width, int height, uint32_t seed = 1) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  uint32_t x = seed;
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    x = x * 1103515245u + 12345u;
    image.rgba[i] = static_cast<uint8_t>(x >> 16);
  }
  return image;
}

// A smooth picture that JPEG keeps close.
inline RgbaImage Gradient(int width, int height) {
  RgbaImage image = Picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = 128;
    }
  return image;
}

// The largest difference of a colour channel between a 24-bit image (blue,
// green, red) and the picture it was made from.
inline int MaxColourDifference(const GImage& image, const RgbaImage& picture) {
  int largest = 0;
  for (int i = 0; i < picture.width * picture.height; ++i)
    for (int c = 0; c < 3; ++c) {
      const int difference = image.GetPixels()[i * 3 + c] - picture.rgba[i * 4 + 2 - c];
      largest = std::max(largest, std::abs(difference));
    }
  return largest;
}

inline std::string Bytes(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace packed
