// Every build of the row widening gives each pixel its three bytes and an
// opaque fourth, for every width around the vector blocks (16 and 32
// pixels) and from any alignment. Rows are held in blocks of exactly their
// size, so that the sanitizer build catches a read or write past them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/draw/RowWidening.h"

namespace {

TEST(RowWidening, EveryBuildWidensEveryRowAlike) {
  const auto builds = host::RowWidenings();
  ASSERT_FALSE(builds.empty());
  EXPECT_STREQ(builds.front().name, "plain");
  std::mt19937 rng(9);
  for (int w = 0; w <= 70; ++w) {
    for (int offset : {0, 1, 3}) {
      // The row starts `offset` bytes into both blocks and ends with them.
      std::vector<uint8_t> src(offset + 3 * w);
      for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
      std::vector<uint8_t> expected(4 * w);
      for (int i = 0; i < w; ++i) {
        for (int k = 0; k < 3; ++k) expected[4 * i + k] = src[offset + 3 * i + k];
        expected[4 * i + 3] = 255;
      }
      for (const host::RowWidening& build : builds) {
        std::vector<uint8_t> dst(offset + 4 * w, 7);
        build.widen(src.data() + offset, dst.data() + offset, w);
        const std::vector<uint8_t> row(dst.begin() + offset, dst.end());
        ASSERT_EQ(row, expected) << build.name << ", width " << w << ", offset " << offset;
        for (int i = 0; i < offset; ++i) ASSERT_EQ(dst[i], 7) << build.name << ", width " << w;
      }
    }
  }
}

#if defined(__x86_64__)
TEST(RowWidening, TheProcessorWithAvx2GetsTheAvx2Build) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  EXPECT_STREQ(host::BestRowWidening().name, "avx2");
}
#endif

}  // namespace
