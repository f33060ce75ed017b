// Bilinear sub-pixel members and the rectangle fill.
#include <gtest/gtest.h>

#include <random>

#include "graphics/surface/GBlitter.h"
#include "tests/graphics/TestImages.h"

namespace {

using testimg::ImagePtr;

// A 2x2 type-2 image of the given plane bytes over black pixels: it covers
// exactly one target pixel.
ImagePtr TwoByTwo(const uint8_t (&plane)[4], uint8_t type = 2) {
  // Bilinear filtering reads the sample at (c, r) and its right, lower and diagonal neighbours, so
  // a 2x2 image has just one position where all four exist. The plane bytes are in row order,
  // matching the order of the weights.
  ImagePtr image = testimg::MakeSource(type, 2, 2);
  std::copy(plane, plane + 4, image->GetPlane());
  return image;
}

ImagePtr OnePixelTarget(uint8_t grey) {
  ImagePtr target(GImage::Create(1, 1, 0, 0, nullptr, nullptr));
  // Three bytes make one 24-bit pixel, so all its channels start at the same grey.
  std::fill_n(target->GetPixels(), 3, grey);
  return target;
}

// A fraction is the share of the own sample, and 256 minus it goes to the neighbour. At fx 32, fy
// 192 the weights are 32 x 192 = 6144, 224 x 192 = 43008, 32 x 64 = 2048 and 224 x 64 = 14336.
// Fraction 0 therefore puts the whole weight on the diagonal neighbour, not on the own sample.
TEST(SubPixel, WeightsSumTo65536) {
  const struct {
    int fx, fy;
    int32_t weights[4];  // (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1)
  } cases[] = {
      {128, 128, {16384, 16384, 16384, 16384}},
      {255, 255, {65025, 255, 255, 1}},
      {0, 0, {0, 0, 0, 65536}},
      {32, 192, {6144, 43008, 2048, 14336}},
  };
  for (const auto& c : cases) {
    int32_t weights[4];
    SubPixelWeights(c.fx, c.fy, weights);
    // Plain arrays would compare by address, so both sides are copied into vectors.
    EXPECT_EQ(std::vector<int32_t>(weights, weights + 4), std::vector<int32_t>(c.weights, c.weights + 4))
        << c.fx << "," << c.fy;
  }
}

// With one sample of the plane at 255 and three at 0, P is that sample's
// weight x 255 >> 16; over a black image a white target becomes
// (255 x P) >> 8, which shows which sample carried which weight.
TEST(SubPixel, EachSampleCarriesItsWeight) {
  // The uneven fractions give four different results, so two swapped weights cannot go unnoticed.
  // For the first sample, 255 x 6144 >> 16 = 23, then 255 x 23 >> 8 = 22.
  const struct {
    uint8_t plane[4];
    uint8_t result;  // P = 23, 167, 7, 55 at fx 32, fy 192
  } cases[] = {
      {{255, 0, 0, 0}, 22},
      {{0, 255, 0, 0}, 166},
      {{0, 0, 255, 0}, 6},
      {{0, 0, 0, 255}, 54},
  };
  for (const auto& c : cases) {
    const ImagePtr image = TwoByTwo(c.plane);
    const ImagePtr target = OnePixelTarget(255);
    BlitPlaneSubPixel(target.get(), image.get(), 0, 0, 32, 192, nullptr);
    EXPECT_EQ(target->GetPixels()[0], c.result);
  }
}

// Only the plane is filtered, while the colour comes from the own sample. At fraction 0 that
// sample has no weight at all, yet its bytes 1, 11, 21 are expected; a filtered colour would start
// with 91, from the diagonal pixel.
TEST(SubPixel, APlaneOfZeroCopiesTheOwnSampleUnfiltered) {
  const uint8_t opaque[4] = {0, 0, 0, 0};
  for (int f : {0, 128, 255}) {
    const ImagePtr image = TwoByTwo(opaque);
    uint8_t* pixels = image->GetPixels();
    for (int i = 0; i < 12; ++i) pixels[i] = static_cast<uint8_t>(10 * i + 1);
    const ImagePtr target = OnePixelTarget(200);
    BlitPlaneSubPixel(target.get(), image.get(), 0, 0, static_cast<int16_t>(f), static_cast<int16_t>(f),
                      nullptr);
    EXPECT_EQ(target->GetPixels()[0], 1);
    EXPECT_EQ(target->GetPixels()[1], 11);
    EXPECT_EQ(target->GetPixels()[2], 21);
  }
}

// Cases that must leave the target as it was, and the darkening that reads
// the own sample's plane byte.
TEST(SubPixel, RulesAtTheirLimits) {
  const uint8_t transparent[4] = {255, 255, 255, 255};
  const uint8_t opaque[4] = {0, 0, 0, 0};
  const uint8_t ownTransparent[4] = {255, 0, 0, 0};
  // Full alpha does not reach the end values: 255 over black leaves 1, and lightening from 0 stops
  // at 253. In the first darkening case the filtered plane value is 255 x 16384 >> 16 = 63, but
  // the result is 255 x 255 >> 8 = 254, as the own byte 255 gives; 63 would give 62. With all four
  // samples at 255 the target keeps its 255.
  const struct {
    const char* what;
    const uint8_t (&plane)[4];
    // Lambdas without captures convert to this pointer type, which lets members with and without
    // an alpha argument share one table.
    void (*draw)(GImage*, const GImage*);
    uint8_t before, after;
  } cases[] = {
      {"plane, all transparent", transparent,
       [](GImage* t, const GImage* s) { BlitPlaneSubPixel(t, s, 0, 0, 100, 50, nullptr); }, 90, 90},
      {"plane alpha 0", opaque,
       [](GImage* t, const GImage* s) { BlitPlaneAlphaSubPixel(t, s, 0, 0, 100, 50, 0, nullptr); }, 90, 90},
      {"plane alpha 255", opaque,
       [](GImage* t, const GImage* s) { BlitPlaneAlphaSubPixel(t, s, 0, 0, 100, 50, 255, nullptr); }, 255, 1},
      {"lighten alpha 0", transparent,
       [](GImage* t, const GImage* s) { BlitLightenSubPixel(t, s, 0, 0, 100, 50, 0, nullptr); }, 90, 90},
      {"lighten alpha 255", transparent,
       [](GImage* t, const GImage* s) { BlitLightenSubPixel(t, s, 0, 0, 100, 50, 255, nullptr); }, 0, 253},
      {"darken by the own byte", ownTransparent,
       [](GImage* t, const GImage* s) { BlitDarkenSubPixel(t, s, 0, 0, 128, 128, nullptr); }, 255, 254},
      {"darken, all transparent", transparent,
       [](GImage* t, const GImage* s) { BlitDarkenSubPixel(t, s, 0, 0, 128, 128, nullptr); }, 255, 255},
  };
  for (const auto& c : cases) {
    const ImagePtr image = TwoByTwo(c.plane);
    const ImagePtr target = OnePixelTarget(c.before);
    c.draw(target.get(), image.get());
    // One channel is enough, since the target is grey and the image black.
    EXPECT_EQ(target->GetPixels()[1], c.after) << c.what;
  }
}

// The last column and row serve only as neighbours, so 10 x 8 samples yield 9 x 7 = 63 pixels,
// here x 5 to 13 and y 6 to 12.
TEST(SubPixel, WithoutAClipA10By8ImageCovers9By7Pixels) {
  std::mt19937 rng(3);
  const ImagePtr image = testimg::MakeSource(2, 10, 8);
  std::fill_n(image->GetPlane(), 80, 0);
  std::fill_n(image->GetPixels(), 240, 255);
  testimg::Target target(20, 20, rng);
  // Clearing the random background makes any non-zero byte proof that the opaque white image was
  // drawn there.
  std::fill_n(target.surface->GetBits(), target.Size(), 0);
  BlitPlaneSubPixel(target.get(), image.get(), 5, 6, 64, 64, nullptr);
  int covered = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x <= 13 && y >= 6 && y <= 12;
      EXPECT_EQ(target.Pixel(x, y)[0] != 0, inside) << x << "," << y;
      covered += inside;
    }
  }
  EXPECT_EQ(covered, 63);
}

// A left-right symmetric image looks the same mirrored, at every fraction.
TEST(SubPixel, MirrorXOfASymmetricImageEqualsNoMirror) {
  std::mt19937 rng(9);
  const int w = 6, h = 5;
  ImagePtr image = testimg::MakeSource(2, w, h);
  testimg::FillRandom(*image, 2, rng);
  for (int r = 0; r < h; ++r) {
    // The left half is copied onto the right: with w = 6, columns 0, 1, 2 go to 5, 4, 3, plane
    // byte and pixel together.
    for (int c = 0; c < w / 2; ++c) {
      image->GetPlane()[r * w + w - 1 - c] = image->GetPlane()[r * w + c];
      std::copy_n(image->GetPixels() + (r * w + c) * 3, 3, image->GetPixels() + (r * w + w - 1 - c) * 3);
    }
  }
  const testimg::Target background(8, 7, rng);
  for (int fx = 1; fx < 256; ++fx) {
    testimg::Target plain(background), mirrored(background);
    // Both fractions stay within 1 to 255 and run in opposite directions, so fx and fy differ
    // except at 128.
    const int16_t fy = static_cast<int16_t>(256 - fx);
    BlitPlaneSubPixel(plain.get(), image.get(), 1, 1, static_cast<int16_t>(fx), fy, nullptr);
    BlitPlaneSubPixelMirrorX(mirrored.get(), image.get(), 1, 1, static_cast<int16_t>(fx), fy, nullptr);
    // Whole buffers are compared, so a stray write outside the image fails too.
    ASSERT_EQ(plain.Bytes(), mirrored.Bytes()) << "fx " << fx;
  }
}

// The edges of a GRect are inclusive here: {3, 2, 5, 2} fills three pixels of one row, and a
// target 13 wide and 11 high clips to right 12 and bottom 10. An inverted rectangle and one
// starting at x = 13, just past the right edge, fill nothing.
TEST(FillRect, FillsThePartInsideTheTargetOnly) {
  std::mt19937 rng(1);
  const struct {
    GRect rect;
    GRect filled;  // left > right: nothing
  } cases[] = {
      {{-5, -5, 100, 100}, {0, 0, 12, 10}}, {{3, 2, 5, 2}, {3, 2, 5, 2}},
      {{10, 8, 40, 40}, {10, 8, 12, 10}},   {{5, 5, 4, 9}, {1, 0, 0, 0}},
      {{13, 0, 20, 5}, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // A width of 13 takes 39 bytes of pixels per row, so Pixel(13, y)[0] below is the first byte
    // after them.
    testimg::Target target(13, 11, rng);
    const testimg::Target before(target);
    FillRect24(target.get(), 0xFF0000, &c.rect);
    for (int y = 0; y <= 11; ++y) {
      for (int x = 0; x < 13; ++x) {
        // The marker for nothing is tested first, so the result does not depend on how Contains
        // treats an inverted rectangle.
        const bool inside = c.filled.left <= c.filled.right && c.filled.Contains(x, y);
        // Pixels are stored blue, green, red, so the colour 0xFF0000 ends in the third byte.
        const uint8_t red[3] = {0, 0, 255};
        const uint8_t* expected = inside ? red : before.Pixel(x, y);
        ASSERT_TRUE(std::equal(expected, expected + 3, target.Pixel(x, y))) << x << "," << y;
      }
    }
    // The row padding is never written.
    for (int y = 0; y <= 11; ++y) EXPECT_EQ(target.Pixel(13, y)[0], before.Pixel(13, y)[0]);
  }
}

}  // namespace
