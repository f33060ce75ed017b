// Straight and sloped lines.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "graphics/surface/DrawLine24.h"
#include "tests/graphics/TestImages.h"

namespace {

using LinePixels = std::set<std::pair<int, int>>;

// The pixels of a line drawn on a black 8x10 image, and checks that each
// written one has exactly the colour's bytes.
LinePixels Draw(int x1, int y1, int x2, int y2, GImage* image = nullptr) {
  testimg::ImagePtr own;
  if (image == nullptr) {
    own.reset(GImage::Create(8, 10, 0, 0, nullptr, nullptr));
    image = own.get();
  }
  DrawLine24(image, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
             static_cast<int16_t>(y2), 0x123456);
  LinePixels written;
  for (int y = 0; y <= image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const uint8_t* p = image->GetPixels() + y * image->GetPitch() + x * 3;
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      EXPECT_TRUE(p[0] == 0x56 && p[1] == 0x34 && p[2] == 0x12) << x << "," << y;
      written.insert({x, y});
    }
  }
  return written;
}

TEST(DrawLine, WritesExactlyThePixelsOfTheLine) {
  const struct {
    int x1, y1, x2, y2;
    LinePixels expected;
  } cases[] = {
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {1, 3}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}}},
      {5, 4, 2, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}}},
      {3, 9, 3, 2, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {3, 9}}},
      // Upwards lines are drawn from their lower end; leftwards steps mirror.
      {1, 3, 0, 0, {{0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {1, 3}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 3}, {0, 3}}},
      {4, 4, 4, 4, {{4, 4}}},
      {0, 10, 7, 10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}}},  // spare row
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Draw(c.x1, c.y1, c.x2, c.y2), c.expected)
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// Every sloped line stays within the bounding rectangle of its ends and
// reaches both.
TEST(DrawLine, SlopedLinesStayWithinTheirEnds) {
  for (int x2 = 0; x2 < 8; ++x2) {
    for (int y2 = 1; y2 < 10; ++y2) {
      const LinePixels pixels = Draw(0, 0, x2, y2);
      EXPECT_TRUE(pixels.count({0, 0}) && pixels.count({x2, y2}));
      for (const auto& [x, y] : pixels) EXPECT_TRUE(x <= x2 && y <= y2) << x2 << "," << y2;
    }
  }
}

// Rows are addressed at the image's pitch: on a surface whose rows are
// padded the line lands where the surface shows it.
TEST(DrawLine, UsesThePitchOfASurface) {
  std::mt19937 rng(2);
  testimg::Target target(13, 11, rng);
  std::fill_n(target.surface->GetBits(), target.Size(), 0);
  EXPECT_EQ(Draw(2, 1, 5, 4, target.get()), (LinePixels{{2, 1}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}}));
}

TEST(DrawLine, PixelsOutsideTheImageAreLeftAlone) {
  EXPECT_EQ(Draw(-3, 2, 2, 2), (LinePixels{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(Draw(6, 8, 9, 14), (LinePixels{{6, 8}, {6, 9}, {7, 9}, {7, 10}}));
}

}  // namespace
