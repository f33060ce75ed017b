// Geometry of every blitter member, on random images, positions and clip
// rectangles: clipping, mirroring and splitting never change what a pixel
// receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/graphics/BlitMembers.h"
#include "tests/graphics/TestImages.h"

namespace {

using testimg::Extra;
using testimg::ImagePtr;
using testimg::Member;
using testimg::Target;

constexpr int kTargetWidth = 13;  // rows of 40 bytes: a pitch above width x 3
constexpr int kTargetHeight = 11;
constexpr int kRounds = 25;

// One random case for a member: a filled source, a colour table and the
// mode's own arguments.
struct Case {
  Case(const Member& member, std::mt19937& rng, int minSize = 2)
      : member(member),
        image(testimg::MakeSource(member.mode, minSize + static_cast<int>(rng() % 8),
                                  minSize + static_cast<int>(rng() % 8))) {
    testimg::FillRandom(*image, member.mode, rng);
    for (uint32_t& entry : table) entry = static_cast<uint32_t>(rng());
    extra.alpha = static_cast<uint8_t>(rng());
    extra.table = table;
    extra.fx = static_cast<int16_t>(1 + rng() % 255);
    extra.fy = static_cast<int16_t>(1 + rng() % 255);
  }
  void Draw(Target& target, const GImage& source, int x, int y, const GRect* clip) const {
    member.draw(target.get(), &source, static_cast<int16_t>(x), static_cast<int16_t>(y), extra, clip);
  }
  void Draw(Target& target, int x, int y, const GRect* clip) const { Draw(target, *image, x, y, clip); }
  int SpanWidth() const { return member.SpanWidth(*image); }
  int SpanHeight() const { return member.SpanHeight(*image); }

  const Member& member;
  ImagePtr image;
  uint32_t table[256];
  Extra extra;
};

int RandomIn(std::mt19937& rng, int low, int high) {
  return low + static_cast<int>(rng() % (high - low + 1));
}

// A rectangle inside the span of the image placed at (x, y).
GRect RandomRectIn(std::mt19937& rng, int x, int y, int w, int h) {
  const int l = RandomIn(rng, 0, w - 1), t = RandomIn(rng, 0, h - 1);
  return GRect(x + l, y + t, x + RandomIn(rng, l, w - 1), y + RandomIn(rng, t, h - 1));
}

template <class Body>
void ForEveryMember(Body body) {
  std::mt19937 rng(20240611);
  for (const Member& member : testimg::AllMembers()) {
    SCOPED_TRACE(member.name);
    for (int round = 0; round < kRounds; ++round) body(member, rng);
  }
}

TEST(BlitterProperties, TwoHalvesOfARectangleEqualOneDraw) {
  ForEveryMember([](const Member& member, std::mt19937& rng) {
    Case c(member, rng);
    const int x = RandomIn(rng, -4, kTargetWidth - 2), y = RandomIn(rng, -4, kTargetHeight - 2);
    const GRect whole = RandomRectIn(rng, x, y, c.SpanWidth(), c.SpanHeight());
    GRect first = whole, second = whole;
    if (whole.Width() > 1) {
      first.right = static_cast<int16_t>(whole.left + RandomIn(rng, 0, whole.Width() - 2));
      second.left = static_cast<int16_t>(first.right + 1);
    } else if (whole.Height() > 1) {
      first.bottom = static_cast<int16_t>(whole.top + RandomIn(rng, 0, whole.Height() - 2));
      second.top = static_cast<int16_t>(first.bottom + 1);
    }
    Target once(kTargetWidth, kTargetHeight, rng);
    Target split(once);
    c.Draw(once, x, y, &whole);
    c.Draw(split, x, y, &first);
    if (second != first) c.Draw(split, x, y, &second);
    EXPECT_EQ(once.Bytes(), split.Bytes());
  });
}

TEST(BlitterProperties, ARectangleOverTheWholeImageEqualsNone) {
  ForEveryMember([](const Member& member, std::mt19937& rng) {
    Case c(member, rng);
    const int x = RandomIn(rng, -4, kTargetWidth - 2), y = RandomIn(rng, -4, kTargetHeight - 2);
    const GRect whole(x, y, x + c.SpanWidth() - 1, y + c.SpanHeight() - 1);
    Target clipped(kTargetWidth, kTargetHeight, rng);
    Target unclipped(clipped);
    c.Draw(clipped, x, y, &whole);
    c.Draw(unclipped, x, y, nullptr);
    EXPECT_EQ(clipped.Bytes(), unclipped.Bytes());
  });
}

// MirrorX, MirrorY and MirrorXY (180 degrees) draw what the unmirrored
// member draws of the image turned over the same way.
TEST(BlitterProperties, AMirrorEqualsTheTurnedImageUnmirrored) {
  ForEveryMember([](const Member& member, std::mt19937& rng) {
    if (member.mirror == 0) return;
    Case c(member, rng);
    const ImagePtr turned = testimg::Flipped(*c.image, member.mode, member.mirror & 1, member.mirror & 2);
    const int x = RandomIn(rng, -4, kTargetWidth - 2), y = RandomIn(rng, -4, kTargetHeight - 2);
    const GRect clip = RandomRectIn(rng, x, y, c.SpanWidth(), c.SpanHeight());
    const bool clipped = rng() % 2 == 0;
    Target mirrored(kTargetWidth, kTargetHeight, rng);
    Target plain(mirrored);
    c.Draw(mirrored, x, y, clipped ? &clip : nullptr);
    const Member& base = testimg::FindMember(member.mode, 0, member.subPixel);
    base.draw(plain.get(), turned.get(), static_cast<int16_t>(x), static_cast<int16_t>(y), c.extra,
              clipped ? &clip : nullptr);
    EXPECT_EQ(mirrored.Bytes(), plain.Bytes());
  });
}

TEST(BlitterProperties, PlacedJustOutsideTheTargetDrawsNothing) {
  ForEveryMember([](const Member& member, std::mt19937& rng) {
    Case c(member, rng);
    const int w = c.SpanWidth(), h = c.SpanHeight();
    const int x = RandomIn(rng, -w, kTargetWidth), y = RandomIn(rng, -h, kTargetHeight);
    const struct { int x, y; } outside[] = {{-w, y}, {kTargetWidth, y}, {x, -h}, {x, kTargetHeight}};
    for (const auto& at : outside) {
      Target target(kTargetWidth, kTargetHeight, rng);
      const auto before = target.Bytes();
      c.Draw(target, at.x, at.y, nullptr);
      EXPECT_EQ(before, target.Bytes()) << "at " << at.x << "," << at.y;
    }
  });
}

// Sticking out k columns on the left drops the k columns that would land
// left of column 0: with MirrorX those are the last source columns.
TEST(BlitterProperties, StickingOutOnTheLeftDropsTheColumnsLeftOfTheTarget) {
  ForEveryMember([](const Member& member, std::mt19937& rng) {
    Case c(member, rng);
    const int k = RandomIn(rng, 1, c.SpanWidth() - 1 > 0 ? c.SpanWidth() - 1 : 1);
    const int y = RandomIn(rng, -2, kTargetHeight - 2);
    Target cut(kTargetWidth, kTargetHeight, rng);
    Target wide(kTargetWidth + k, kTargetHeight, rng);
    for (int row = 0; row <= kTargetHeight; ++row) {
      for (int col = 0; col < kTargetWidth; ++col)
        std::copy_n(cut.Pixel(col, row), 3, wide.Pixel(col + k, row));
    }
    c.Draw(cut, -k, y, nullptr);
    c.Draw(wide, 0, y, nullptr);
    for (int row = 0; row < kTargetHeight; ++row) {
      for (int col = 0; col < kTargetWidth; ++col) {
        ASSERT_TRUE(std::equal(cut.Pixel(col, row), cut.Pixel(col, row) + 3, wide.Pixel(col + k, row)))
            << "pixel " << col << "," << row << " k " << k;
      }
    }
  });
}

// Each pixel of a whole-pixel draw is what drawing its source pixel alone
// there gives: the walk reads the right pixel, plane byte and palette entry.
TEST(BlitterProperties, EveryPixelIsItsSourcePixelDrawnAlone) {
  ForEveryMember([](const Member& member, std::mt19937& rng) {
    if (member.subPixel || member.mirror != 0) return;
    Case c(member, rng);
    const int x = RandomIn(rng, -3, kTargetWidth - 3), y = RandomIn(rng, -3, kTargetHeight - 3);
    Target whole(kTargetWidth, kTargetHeight, rng);
    Target alone(whole);
    c.Draw(whole, x, y, nullptr);
    for (int r = 0; r < c.image->height; ++r) {
      for (int col = 0; col < c.image->width; ++col) {
        const ImagePtr pixel = testimg::Region(*c.image, member.mode, col, r, 1, 1);
        c.Draw(alone, *pixel, x + col, y + r, nullptr);
      }
    }
    EXPECT_EQ(whole.Bytes(), alone.Bytes());
  });
}

// Random sizes (one pixel included), positions far outside and clip
// rectangles anywhere, also outside the image or turned inside out: no
// member touches a byte outside the clipped placement (the sanitizers
// watch every read).
TEST(BlitterSafety, RandomInputsTouchOnlyTheClippedPlacement) {
  std::mt19937 rng(77);
  const int16_t far[] = {-32768, -300, 300, 32767};
  for (const Member& member : testimg::AllMembers()) {
    SCOPED_TRACE(member.name);
    for (int round = 0; round < 60; ++round) {
      Case c(member, rng, 1);
      int x = RandomIn(rng, -12, kTargetWidth + 2), y = RandomIn(rng, -12, kTargetHeight + 2);
      if (round % 10 == 0) x = far[rng() % 4];
      if (round % 10 == 5) y = far[rng() % 4];
      const GRect clip(RandomIn(rng, -20, 20), RandomIn(rng, -20, 20), RandomIn(rng, -20, 20),
                       RandomIn(rng, -20, 20));
      const bool clipped = rng() % 3 != 0;
      Target target(kTargetWidth, kTargetHeight, rng);
      const Target before(target);
      c.Draw(target, x, y, clipped ? &clip : nullptr);
      for (size_t i = 0; i < target.Size(); ++i) {
        const int row = static_cast<int>(i / target.surface->GetPitch());
        const int col = static_cast<int>(i % target.surface->GetPitch()) / 3;
        const bool placed = x <= col && col < x + c.SpanWidth() && y <= row && row < y + c.SpanHeight();
        const bool drawable =
            row < kTargetHeight && col < kTargetWidth && placed && (!clipped || clip.Contains(col, row));
        if (!drawable) {
          ASSERT_EQ(before.surface->GetBits()[i], target.surface->GetBits()[i]) << "byte " << i;
        }
      }
    }
  }
}

}  // namespace
