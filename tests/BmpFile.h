#pragma once
// A 24-bit uncompressed BMP file made from a function of the pixel position,
// for tests that need a picture file.

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel_test {

struct Bgr {
  uint8_t b, g, r;
};

inline std::string MakeBmp(int width, int height, const std::function<Bgr(int x, int y)>& pixel) {
  const int pitch = (width * 3 + 3) / 4 * 4;
  const uint32_t dataSize = static_cast<uint32_t>(pitch * height);
  std::string out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  out += "BM";
  put(54 + dataSize, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);  // bottom-up
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(dataSize, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Bgr p = pixel(x, y);
      out += static_cast<char>(p.b);
      out += static_cast<char>(p.g);
      out += static_cast<char>(p.r);
    }
    out.append(static_cast<size_t>(pitch - width * 3), '\0');
  }
  return out;
}

}  // namespace quorvel_test
