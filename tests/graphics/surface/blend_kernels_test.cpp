// The two builds of the plane-alpha row blends give the same bytes for any
// row: every width around the vector block of 16 pixels, the extreme
// strengths and differences, fractions at both ends, rows read downwards
// and upwards. The inputs are held in blocks of exactly the size a row
// reads, so that the sanitizer build catches a read or write past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "graphics/surface/BlendKernels.h"

namespace {

std::vector<const BlendKernels*> BlendBuilds() {
  std::vector<const BlendKernels*> builds{&kBlendPlainKernels};
  if (const BlendKernels* vector = BlendVectorKernels()) builds.push_back(vector);
  return builds;
}

// Bytes that often sit at the extremes (0, 255), where the products are
// largest and the strength's top bit is set, and runs of plane 255 that the
// vector build skips a block at a time.
struct RandomBytes {
  explicit RandomBytes(unsigned seed) : random(seed) {}
  uint8_t Next() {
    const int kind = pick(random);
    return kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(any(random));
  }
  std::vector<uint8_t> Block(size_t n, bool transparentRuns = false) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
      const bool run = transparentRuns && (i / 20) % 3 == 1;
      out[i] = run ? 255 : Next();
    }
    return out;
  }
  std::mt19937 random;
  std::uniform_int_distribution<int> pick{0, 3}, any{0, 255};
};

constexpr int kAlphas[] = {0, 1, 127, 128, 200, 255};

#if defined(__x86_64__)
TEST(BlendKernels, TheProcessorWithAvx2GetsTheVectorBuild) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  ASSERT_NE(BlendVectorKernels(), nullptr);
  EXPECT_EQ(&BlendBestKernels(), BlendVectorKernels());
}
#endif

TEST(BlendKernels, BothBuildsBlendEveryRowAlike) {
  const auto builds = BlendBuilds();
  if (builds.size() < 2) GTEST_SKIP() << "no vector build here";
  RandomBytes bytes(3);
  for (int width = 1; width <= 70; ++width) {
    for (int alpha : kAlphas) {
      const auto target = bytes.Block(3 * width), colour = bytes.Block(3 * width);
      const auto plane = bytes.Block(width, true);
      std::vector<uint8_t> results[2];
      for (size_t b = 0; b < 2; ++b) {
        results[b] = target;
        builds[b]->planeAlphaRow(results[b].data(), colour.data(), plane.data(), width, alpha);
      }
      ASSERT_EQ(results[0], results[1]) << "width " << width << ", alpha " << alpha;
    }
  }
}

// A plane of random bytes with one run of `value` over [from, to): runs of
// transparent pixels (255) that the vector build passes over a block at a
// time, runs of full strength (0), at the row's start, end, middle and
// across all of it, where the row's last block overlaps the one before.
std::vector<uint8_t> PlaneWithRun(RandomBytes& bytes, int n, int from, int to, uint8_t value) {
  std::vector<uint8_t> plane = bytes.Block(n);
  for (int i = std::max(from, 0); i < std::min(to, n); ++i) plane[i] = value;
  return plane;
}

// Runs placed relative to a row of `width`: from the start, to the end,
// inside, over all of it, and over exactly the last 16 pixels.
std::vector<std::pair<int, int>> Runs(int width) {
  return {{0, width / 2}, {width / 3, width},     {width / 4, width - width / 4},
          {0, width},     {width - 16, width},    {0, width - 16},
          {5, 21},        {width - 21, width - 5}};
}

TEST(BlendKernels, BothBuildsBlendRunsOfTransparentAndFullPixelsAlike) {
  const auto builds = BlendBuilds();
  if (builds.size() < 2) GTEST_SKIP() << "no vector build here";
  RandomBytes bytes(13);
  for (int width = 1; width <= 70; ++width) {
    for (const auto& [from, to] : Runs(width)) {
      for (const uint8_t value : {uint8_t{255}, uint8_t{0}}) {
        const int alpha = kAlphas[(width + from) % std::size(kAlphas)];
        const auto target = bytes.Block(3 * width), colour = bytes.Block(3 * width);
        const auto plane = PlaneWithRun(bytes, width, from, to, value);
        std::vector<uint8_t> results[2];
        for (size_t b = 0; b < 2; ++b) {
          results[b] = target;
          builds[b]->planeAlphaRow(results[b].data(), colour.data(), plane.data(), width, alpha);
        }
        ASSERT_EQ(results[0], results[1]) << "width " << width << ", run " << from << "-" << to << " of "
                                          << int{value} << ", alpha " << alpha;
        const auto subColour = bytes.Block(2 * 3 * (width + 1));
        // The run covers both rows the filter reads.
        auto subPlane = PlaneWithRun(bytes, 2 * (width + 1), from, to + 1, value);
        for (int i = std::max(from, 0); i < std::min(to + 1, width + 1); ++i) subPlane[width + 1 + i] = value;
        for (size_t b = 0; b < 2; ++b) {
          results[b] = target;
          builds[b]->planeAlphaSubPixelRow(results[b].data(), subColour.data(), subPlane.data(),
                                           3 * (width + 1), width + 1, width, 100, 60, alpha);
        }
        ASSERT_EQ(results[0], results[1]) << "sub-pixel, width " << width << ", run " << from << "-" << to
                                          << " of " << int{value} << ", alpha " << alpha;
      }
    }
  }
}

// The sub-pixel row reads its own row and the one below (or above), each
// one pixel wider than the row drawn.
TEST(BlendKernels, BothBuildsFilterEveryRowAlike) {
  const auto builds = BlendBuilds();
  if (builds.size() < 2) GTEST_SKIP() << "no vector build here";
  RandomBytes bytes(5);
  const int fractions[][2] = {{0, 0},   {0, 255}, {255, 0},  {255, 255},
                              {1, 128}, {128, 1}, {100, 60}, {37, 211}};
  for (int width = 1; width <= 70; ++width) {
    for (const auto& f : fractions) {
      for (bool upwards : {false, true}) {
        const int alpha = kAlphas[(width + f[0]) % std::size(kAlphas)];
        const auto target = bytes.Block(3 * width);
        const auto colour = bytes.Block(2 * 3 * (width + 1));
        const auto plane = bytes.Block(2 * (width + 1), true);
        // Upwards the own sample lies in the second row and the neighbours
        // "below" in the first.
        const ptrdiff_t colourDown = upwards ? -3 * (width + 1) : 3 * (width + 1);
        const ptrdiff_t planeDown = upwards ? -(width + 1) : width + 1;
        const uint8_t* own = colour.data() + (upwards ? 3 * (width + 1) : 0);
        const uint8_t* q = plane.data() + (upwards ? width + 1 : 0);
        std::vector<uint8_t> results[2];
        for (size_t b = 0; b < 2; ++b) {
          results[b] = target;
          builds[b]->planeAlphaSubPixelRow(results[b].data(), own, q, colourDown, planeDown, width, f[0],
                                           f[1], alpha);
        }
        ASSERT_EQ(results[0], results[1])
            << "width " << width << ", fx " << f[0] << ", fy " << f[1] << (upwards ? ", upwards" : "");
      }
    }
  }
}

// An area of a source image: the margins of the image around the rows and
// columns the area reads (one more each way than it draws), and the bytes
// the target's rows have past the area.
struct AreaPlacement {
  int left, top, right, bottom, targetPad;
};

// The sub-pixel area drawn by one build: the source is an image of exactly
// the placement's size, the target of exactly its rows, so that the
// sanitizer build catches a read or write past either.
std::vector<uint8_t> DrawArea(const BlendKernels& build, const std::vector<uint8_t>& target,
                              const std::vector<uint8_t>& colour, const std::vector<uint8_t>& plane,
                              const AreaPlacement& at, int width, int height, bool upwards, int fx, int fy,
                              int alpha) {
  const int sourceWidth = at.left + width + 1 + at.right;
  const ptrdiff_t colourDown = upwards ? -3 * sourceWidth : 3 * sourceWidth;
  const ptrdiff_t planeDown = upwards ? -sourceWidth : sourceWidth;
  // Upwards the first row's own samples lie in the area's last source row.
  const int ownRow = at.top + (upwards ? height : 0);
  std::vector<uint8_t> out = target;
  build.planeAlphaSubPixelArea(out.data(), 3 * width + at.targetPad,
                               colour.data() + 3 * (ownRow * sourceWidth + at.left),
                               plane.data() + ownRow * sourceWidth + at.left, colourDown, planeDown, width,
                               height, fx, fy, alpha);
  return out;
}

// The area entry of the vector build filters each source row once for the
// two target rows that read it, a column of blocks at a time; the plain
// build draws row by row. Areas narrower and wider than a block, one to
// many rows (past one band of 64 rows and two), read downwards and upwards,
// inside a larger image.
TEST(BlendKernels, BothBuildsBlendEveryAreaAlike) {
  const auto builds = BlendBuilds();
  if (builds.size() < 2) GTEST_SKIP() << "no vector build here";
  RandomBytes bytes(11);
  const int widths[] = {1, 2, 3, 8, 15, 16, 17, 18, 31, 32, 33, 40, 47, 48, 49, 64, 70};
  const int heights[] = {1, 2, 3, 4, 5, 8, 17, 64, 65, 130};
  const AreaPlacement placements[] = {{0, 0, 0, 0, 0}, {3, 2, 0, 0, 5}, {0, 0, 4, 3, 3}, {5, 1, 2, 6, 0}};
  const int fractions[][2] = {{0, 0}, {255, 255}, {100, 60}, {1, 254}, {200, 128}};
  int n = 0;
  for (int width : widths) {
    for (int height : heights) {
      for (const AreaPlacement& at : placements) {
        for (bool upwards : {false, true}) {
          const auto& f = fractions[n % std::size(fractions)];
          const int alpha = kAlphas[n % std::size(kAlphas)];
          ++n;
          const size_t sourcePixels =
              size_t(at.left + width + 1 + at.right) * size_t(at.top + height + 1 + at.bottom);
          const auto colour = bytes.Block(3 * sourcePixels), plane = bytes.Block(sourcePixels, true);
          const auto target = bytes.Block(size_t(height - 1) * (3 * width + at.targetPad) + 3 * width);
          const auto plain = DrawArea(*builds[0], target, colour, plane, at, width, height, upwards, f[0], f[1],
                                      alpha);
          const auto vector = DrawArea(*builds[1], target, colour, plane, at, width, height, upwards, f[0],
                                       f[1], alpha);
          ASSERT_EQ(plain, vector) << width << "x" << height << " at " << at.left << "," << at.top
                                   << ", fx " << f[0] << ", fy " << f[1] << ", alpha " << alpha
                                   << (upwards ? ", upwards" : "");
        }
      }
    }
  }
}

// The area gives the bytes its rows give one by one, in every build.
TEST(BlendKernels, AnAreaBlendsAsItsRowsOneByOne) {
  RandomBytes bytes(17);
  for (const BlendKernels* build : BlendBuilds()) {
    for (const auto& [width, height] : {std::pair{9, 5}, std::pair{16, 2}, std::pair{37, 6}}) {
      const int stride = width + 3;
      const auto colour = bytes.Block(3 * size_t(stride) * (height + 1));
      const auto plane = bytes.Block(size_t(stride) * (height + 1), true);
      const auto target = bytes.Block(3 * size_t(width) * height);
      std::vector<uint8_t> area = target, rows = target;
      build->planeAlphaSubPixelArea(area.data(), 3 * width, colour.data() + 3, plane.data() + 1, 3 * stride,
                                    stride, width, height, 77, 190, 150);
      for (int j = 0; j < height; ++j) {
        build->planeAlphaSubPixelRow(rows.data() + 3 * width * j, colour.data() + 3 + 3 * stride * j,
                                     plane.data() + 1 + stride * j, 3 * stride, stride, width, 77, 190, 150);
      }
      EXPECT_EQ(area, rows) << build->name << ", " << width << "x" << height;
      EXPECT_NE(area, target) << build->name << ", " << width << "x" << height;
    }
  }
}

// The fraction is taken modulo 256, as SubPixelWeights takes it.
TEST(BlendKernels, FractionsOutsideAByteWrapInBothBuilds) {
  RandomBytes bytes(7);
  const int width = 21;
  const auto target = bytes.Block(3 * width), colour = bytes.Block(2 * 3 * (width + 1));
  const auto plane = bytes.Block(2 * (width + 1));
  for (const BlendKernels* build : BlendBuilds()) {
    std::vector<uint8_t> wrapped = target, inByte = target;
    build->planeAlphaSubPixelRow(wrapped.data(), colour.data(), plane.data(), 3 * (width + 1), width + 1,
                                 width, 256 + 40, -256 + 90, 128);
    build->planeAlphaSubPixelRow(inByte.data(), colour.data(), plane.data(), 3 * (width + 1), width + 1,
                                 width, 40, 90, 128);
    EXPECT_EQ(wrapped, inByte) << build->name;
  }
}

}  // namespace
