// The walk's inside span of each row is exactly the columns whose sample
// lies inside the source, for any start and steps: positive, negative,
// zero, tiny and huge steps, starts far outside, sources one pixel wide.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/anim/TransformWalk.h"

namespace {

bool InsideAt(int64_t u, int64_t v, int w, int h) {
  const int64_t iu = u >> 16, iv = v >> 16;
  return iu >= 0 && iv >= 0 && iu < w - 1 && iv < h - 1;
}

int32_t RandomStep(std::mt19937& rng) {
  switch (rng() % 5) {
    case 0:
      return 0;
    case 1:
      return static_cast<int32_t>(rng() % 64) - 32;  // a few 16.16 units
    case 2:
      return static_cast<int32_t>(rng() % (1 << 20)) - (1 << 19);  // up to 8 pixels
    case 3:
      return static_cast<int32_t>(rng());  // anything
    default:
      return static_cast<int32_t>(rng() % 131072) - 65536;  // a pixel either way
  }
}

// A start within `spread` pixels from (-shift, -shift) and random steps.
walk::Steps RandomSteps(std::mt19937& rng, int spread, int shift) {
  const auto start = [&] { return static_cast<int64_t>(rng() % (spread << 16)) - (shift << 16); };
  const int64_t u = start(), v = start();
  return {u, v, RandomStep(rng), RandomStep(rng), RandomStep(rng), RandomStep(rng)};
}

struct Position {
  int64_t u, v;
};
Position At(const walk::Steps& steps, int col, int row) {
  return {steps.u + int64_t{col} * steps.colU + int64_t{row} * steps.rowU,
          steps.v + int64_t{col} * steps.colV + int64_t{row} * steps.rowV};
}

TEST(TransformWalk, SpansHoldExactlyTheColumnsInside) {
  std::mt19937 rng(5);
  for (int n = 0; n < 3000; ++n) {
    const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
    const int cols = static_cast<int>(rng() % 90) - 2, rows = static_cast<int>(rng() % 40);
    const walk::Steps steps = RandomSteps(rng, 100, 50);
    walk::SpanWalk spans(steps, cols, w, h);
    for (int row = 0; row < rows; ++row) {
      const walk::Span span = spans.Next();
      ASSERT_LE(0, span.first);
      ASSERT_LE(span.first, span.last);
      ASSERT_LE(span.last, cols > 0 ? cols : 0);
      for (int col = 0; col < cols; ++col) {
        const Position p = At(steps, col, row);
        ASSERT_EQ(InsideAt(p.u, p.v, w, h), col >= span.first && col < span.last)
            << "column " << col << " of " << cols << ", row " << row << ", " << w << "x" << h << ", start "
            << steps.u << "," << steps.v << ", steps " << steps.colU << "," << steps.colV << " " << steps.rowU
            << "," << steps.rowV;
      }
    }
  }
}

// Every pixel is visited once, row by row from the left, inside where its
// sample is inside, with the sample the position gives.
TEST(TransformWalk, RunVisitsEveryPixelInOrder) {
  std::mt19937 rng(6);
  for (int n = 0; n < 300; ++n) {
    const int w = 1 + static_cast<int>(rng() % 20), h = 1 + static_cast<int>(rng() % 20);
    const int cols = static_cast<int>(rng() % 30), rows = static_cast<int>(rng() % 30);
    const walk::Steps steps = RandomSteps(rng, 40, 10);
    std::vector<int> seen;
    walk::Run(
        steps, cols, rows, w, h,
        [&](int col, int row, const walk::Sample& s) {
          const Position p = At(steps, col, row);
          EXPECT_TRUE(InsideAt(p.u, p.v, w, h));
          EXPECT_EQ(s.iu, p.u >> 16);
          EXPECT_EQ(s.iv, p.v >> 16);
          EXPECT_EQ(s.fx, (p.u >> 8) & 255);
          EXPECT_EQ(s.fy, (p.v >> 8) & 255);
          seen.push_back(row * cols + col);
        },
        [&](int col, int row) {
          const Position p = At(steps, col, row);
          EXPECT_FALSE(InsideAt(p.u, p.v, w, h));
          seen.push_back(row * cols + col);
        });
    ASSERT_EQ(seen.size(), static_cast<size_t>(cols * rows));
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int>(i));
  }
}

}  // namespace
