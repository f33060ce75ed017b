// BMP files of icons and movie pictures: decoded whole when their sides are
// within the bound, refused from the header alone when they claim more (a
// file of a few bytes claiming a picture of gigabytes takes no memory).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/draw/w32bmp.h"
#include "tests/BmpFile.h"

namespace {

std::string Bmp(int width, int height) {
  return quorvel_test::MakeBmp(width, height, [](int x, int y) {
    return quorvel_test::Bgr{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7};
  });
}

// The file with the sides its header declares replaced.
std::string Claiming(std::string file, int32_t width, int32_t height) {
  for (int i = 0; i < 4; ++i) {
    file[18 + i] = static_cast<char>(static_cast<uint32_t>(width) >> (8 * i));
    file[22 + i] = static_cast<char>(static_cast<uint32_t>(height) >> (8 * i));
  }
  return file;
}

// The oldest header form: 12 bytes with 16-bit sides, no pixels after it.
std::string CoreHeaderClaiming(int16_t width, int16_t height) {
  std::string file = "BM" + std::string(12, '\0');
  file += std::string("\x0c\0\0\0", 4);
  for (int16_t side : {width, height}) {
    file += static_cast<char>(side & 0xFF);
    file += static_cast<char>((side >> 8) & 0xFF);
  }
  return file + std::string("\x01\0\x18\0", 4);
}

TEST(BmpFile, SidesBeyondTheBoundAreRefusedFromTheHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    int maxSide;
    int width, height;  // 0: refused
  };
  const Case kCases[] = {
      {"small", Bmp(3, 2), 256, 3, 2},
      {"at the bound", Bmp(256, 1), 256, 256, 1},
      {"top-down", Claiming(Bmp(3, 2), 3, -2), 256, 3, 2},
      {"one past the bound", Bmp(257, 1), 256, 0, 0},
      {"huge claim, header only", Claiming(Bmp(1, 1).substr(0, 54), 100000, 100000), 4096, 0, 0},
      {"huge top-down claim", Claiming(Bmp(1, 1), 2, -2000000000), 4096, 0, 0},
      {"negative width", Claiming(Bmp(3, 2), -3, 2), 256, 0, 0},
      {"no width", Claiming(Bmp(3, 2), 0, 2), 256, 0, 0},
      {"no height", Claiming(Bmp(3, 2), 3, 0), 256, 0, 0},
      {"core header, huge claim", CoreHeaderClaiming(30000, 30000), 4096, 0, 0},
      {"not a BMP file", "PK" + Bmp(3, 2).substr(2), 256, 0, 0},
      {"cut in the header", Bmp(3, 2).substr(0, 20), 256, 0, 0},
      {"empty", "", 256, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* picture =
        host::DecodeBmpFile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.maxSide);
    EXPECT_EQ(picture != nullptr, c.width != 0);
    if (picture == nullptr) continue;
    EXPECT_EQ(picture->w, c.width);
    EXPECT_EQ(picture->h, c.height);
    SDL_FreeSurface(picture);
  }
}

}  // namespace
