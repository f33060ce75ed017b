#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/draw/PictureScaler.h"
#include "host/draw/Viewport.h"

namespace {

using host::PictureScaler;
using host::Viewport;

TEST(ViewportTest, ThePictureFillsTheWindowsHeightOrWidthCentredWithItsAspectKept) {
  const struct {
    int window_w, window_h;
    Viewport expected;
  } cases[] = {
      {800, 600, {0, 0, 800, 600, 800, 600}},
      {1024, 768, {0, 0, 1024, 768, 800, 600}},
      {1920, 1080, {240, 0, 1440, 1080, 800, 600}},
      {3840, 2160, {480, 0, 2880, 2160, 800, 600}},
      {1600, 1200, {0, 0, 1600, 1200, 800, 600}},
      {1000, 1000, {0, 125, 1000, 750, 800, 600}},
      {2560, 1600, {213, 0, 2133, 1600, 800, 600}},
      {640, 400, {53, 0, 533, 400, 800, 600}},
      {0, 768, {0, 0, 0, 0, 800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h));
    const Viewport v = Viewport::Fit(c.window_w, c.window_h, 800, 600);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
  }
  EXPECT_FALSE(Viewport::Fit(800, 600, 800, 600).Scaled());
  EXPECT_TRUE(Viewport::Fit(1024, 768, 800, 600).Scaled());
}

// A click in the middle of a client pixel's block reaches that pixel, at
// every pixel of the picture; the border lies outside the client area.
TEST(ViewportTest, WindowAndClientPositionsMapBothWays) {
  for (auto [w, h] : {std::pair{1024, 768}, {1920, 1080}, {3840, 2160}, {800, 600}, {640, 400}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Viewport v = Viewport::Fit(w, h, 800, 600);
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const POINT on_window = v.ToWindow(x, y);
        const POINT back = v.ToClient(on_window.x, on_window.y);
        if (v.width >= 800 && (back.x != x || back.y != y)) ++wrong;
        if (on_window.x < v.x || on_window.y < v.y || on_window.x >= v.x + v.width ||
            on_window.y >= v.y + v.height)
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    if (v.x > 0) {
      EXPECT_LT(v.ToClient(v.x - 1, h / 2).x, 0);
      EXPECT_GE(v.ToClient(v.x + v.width, h / 2).x, 800);
    }
    EXPECT_EQ(v.ToClient(v.x, v.y).x, 0);
    EXPECT_EQ(v.ToClient(v.x + v.width - 1, v.y + v.height - 1).y, 599);
  }
}

// A picture of distinct colours, with a one-pixel grid so edges are many.
std::vector<uint32_t> TestPicture(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + x] =
          ((x % 7 == 0 || y % 5 == 0) ? 0xFFFFFFu : 0xFF000000u) | static_cast<uint32_t>((x * 37) & 0xFF) |
          static_cast<uint32_t>((y * 53) & 0xFF) << 8 | static_cast<uint32_t>((x * y) & 0xFF) << 16;
  return p;
}

int ChannelsApart(uint32_t a, uint32_t b) {
  int most = 0;
  for (int c = 0; c < 4; ++c)
    most = std::max(
        most, std::abs(static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF)));
  return most;
}

struct Sizes {
  int sw, sh, tw, th;
};
constexpr Sizes kSizes[] = {{80, 60, 102, 77},  {80, 60, 144, 108}, {80, 60, 288, 216},
                            {80, 60, 160, 120}, {80, 60, 240, 180}, {80, 60, 80, 60},
                            {80, 60, 64, 48},   {80, 60, 27, 20},   {13, 9, 50, 31}};

// Each target pixel is the coverage-weighted average of the source pixels
// under it: the fast row paths agree with the definition to within the
// rounding of their two steps.
TEST(PictureScalerTest, EveryPixelIsTheAverageOfTheSourceItCovers) {
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(std::to_string(s.tw) + "x" + std::to_string(s.th));
    const std::vector<uint32_t> source = TestPicture(s.sw, s.sh);
    std::vector<uint32_t> target(static_cast<size_t>(s.tw) * s.th, 0x12345678u);
    PictureScaler scaler;
    scaler.Configure(s.sw, s.sh, s.tw, s.th);
    scaler.Scale(source.data(), s.sw, target.data(), s.tw, RECT{0, 0, s.tw, s.th});
    int worst = 0;
    for (int y = 0; y < s.th; ++y)
      for (int x = 0; x < s.tw; ++x)
        worst = std::max(worst, ChannelsApart(target[static_cast<size_t>(y) * s.tw + x],
                                              scaler.Reference(source.data(), s.sw, x, y)));
    EXPECT_LE(worst, 1);
  }
}

// At whole multiples every target pixel is its source pixel exactly (the
// nearest-pixel enlargement); at other factors a pixel lying wholly inside
// one source pixel's block has that pixel's colour exactly.
TEST(PictureScalerTest, BlocksKeepTheirSourceColourExactly) {
  for (const Sizes& s : kSizes) {
    if (s.tw < s.sw) continue;
    SCOPED_TRACE(std::to_string(s.tw) + "x" + std::to_string(s.th));
    const std::vector<uint32_t> source = TestPicture(s.sw, s.sh);
    std::vector<uint32_t> target(static_cast<size_t>(s.tw) * s.th);
    PictureScaler scaler;
    scaler.Configure(s.sw, s.sh, s.tw, s.th);
    scaler.Scale(source.data(), s.sw, target.data(), s.tw, RECT{0, 0, s.tw, s.th});
    const Viewport v{0, 0, s.tw, s.th, s.sw, s.sh};
    const bool whole = s.tw % s.sw == 0 && s.th % s.sh == 0 && s.tw / s.sw == s.th / s.sh;
    int wrong = 0, inside = 0;
    for (int y = 0; y < s.sh; ++y)
      for (int x = 0; x < s.sw; ++x) {
        const RECT block = v.Inside(RECT{x, y, x + 1, y + 1});
        for (LONG ty = block.top; ty < block.bottom; ++ty)
          for (LONG tx = block.left; tx < block.right; ++tx, ++inside)
            if (target[static_cast<size_t>(ty) * s.tw + tx] != source[static_cast<size_t>(y) * s.sw + x])
              ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    // A block f target pixels wide holds about f - 1 whole ones per axis.
    const double solid = 1.0 - static_cast<double>(s.sw) / s.tw;
    if (whole)
      EXPECT_EQ(inside, s.tw * s.th);
    else
      EXPECT_GE(inside, 0.9 * solid * solid * s.tw * s.th);
  }
}

// A rectangle of the source that changed, rescaled over the target pixels
// that depend on it, gives the same target as scaling the whole picture.
TEST(PictureScalerTest, RescalingTheAffectedRegionEqualsAWholeRescale) {
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(std::to_string(s.tw) + "x" + std::to_string(s.th));
    std::vector<uint32_t> source = TestPicture(s.sw, s.sh);
    std::vector<uint32_t> incremental(static_cast<size_t>(s.tw) * s.th), whole(incremental.size());
    PictureScaler scaler;
    scaler.Configure(s.sw, s.sh, s.tw, s.th);
    scaler.Scale(source.data(), s.sw, incremental.data(), s.tw, RECT{0, 0, s.tw, s.th});
    const RECT changed{s.sw / 3, s.sh / 4, s.sw / 3 + 3, s.sh / 4 + 2};
    for (LONG y = changed.top; y < changed.bottom; ++y)
      for (LONG x = changed.left; x < changed.right; ++x)
        source[static_cast<size_t>(y) * s.sw + x] ^= 0x00FF80FFu;
    const Viewport v{0, 0, s.tw, s.th, s.sw, s.sh};
    scaler.Scale(source.data(), s.sw, incremental.data(), s.tw, v.Affected(changed));
    PictureScaler fresh;
    fresh.Configure(s.sw, s.sh, s.tw, s.th);
    fresh.Scale(source.data(), s.sw, whole.data(), s.tw, RECT{0, 0, s.tw, s.th});
    EXPECT_EQ(incremental, whole);
  }
}

}  // namespace
