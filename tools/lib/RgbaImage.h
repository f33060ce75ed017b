#pragma once
// A picture as the tools handle it: 8-bit red, green, blue and alpha per
// pixel, rows top first.

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads any PNG (converted to RGBA); false with `error` set when it cannot.
bool ReadPng(const std::string& path, RgbaImage* image, std::string* error);
// Writes an RGBA PNG; false when it cannot.
bool WritePng(const std::string& path, const RgbaImage& image);

// A baseline JPEG of the picture's colours (alpha is dropped): one scan,
// luma sampled 2x2, as the engine's decoder reads it. Empty on failure.
std::vector<uint8_t> EncodeJpeg(const RgbaImage& image, int quality);

// A 32-bit BMP with an alpha mask (BITMAPV4HEADER, rows bottom first), as
// SDL reads icons.
std::vector<uint8_t> EncodeBmp32(const RgbaImage& image);

// The picture's transparency plane, one byte per pixel: 255 - alpha.
std::vector<uint8_t> PlaneOf(const RgbaImage& image);

// Writes `bytes` to `path`; false when it cannot.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Little-endian fields.
inline void PutLe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}
