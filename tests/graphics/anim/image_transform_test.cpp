// The image transform: its set-up (bounds, steps, refused scales) and the
// resamplers, checked against exact turns and hand-worked bilinear samples.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "graphics/anim/GImageTransform.h"
#include "graphics/store/GBitmapStore.h"
#include "tests/graphics/TestImages.h"

namespace {

using testimg::ImagePtr;

// Passing null for both blocks leaves it to GImage::Create to make them: the tests then write
// straight to the pixels of types 0 and 2 and to the plane of types 2 and 14. Type 12 gets its
// plane by hand where a test needs one.
ImagePtr MakeImage(int w, int h, uint8_t type) {
  return ImagePtr(
      GImage::Create(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, type, nullptr, nullptr));
}

// Either block may be absent, as the pixels are in a plane-only image, so each is filled only when
// there. Pixel rows are a pitch apart while plane rows are exactly the width, hence the two
// different sizes.
void FillRandom(GImage& image, std::mt19937& rng) {
  if (uint8_t* p = image.GetPixels()) {
    for (int i = 0; i < image.GetPitch() * image.height; ++i) p[i] = static_cast<uint8_t>(rng());
  }
  if (uint8_t* p = image.GetPlane()) {
    for (int i = 0; i < image.width * image.height; ++i) p[i] = static_cast<uint8_t>(rng());
  }
}

// Pixels of colour images read as 0x00RRGGBB.
uint32_t ColourAt(const GImage& image, int x, int y) {
  // The row offset uses the pitch, since a row of pixels may take more bytes than width x 3; blue
  // is the first byte and ends up lowest.
  const uint8_t* p = image.GetPixels() + y * image.GetPitch() + x * 3;
  return p[0] | (p[1] << 8) | (p[2] << 16);
}
uint8_t PlaneAt(const GImage& image, int x, int y) { return image.GetPlane()[y * image.width + x]; }

// Field by field, so a failure names the edge that is off. In these bounds right and bottom lie
// one past the picture: (2, 1, 6, 4) is 4 wide and 3 high.
void ExpectBounds(const GImageTransform& t, GRect expected) {
  EXPECT_EQ(t.bounds.left, expected.left);
  EXPECT_EQ(t.bounds.top, expected.top);
  EXPECT_EQ(t.bounds.right, expected.right);
  EXPECT_EQ(t.bounds.bottom, expected.bottom);
}

// One accepted set-up and what it must leave in the transform. The reverse angle is 360 less the
// whole degrees of the stored angle, so 10 gives 350 and 0.75 still gives 360.
struct SetUpCase {
  const char* name;
  int w, h;
  float angle, scale, scaleX, scaleY;
  float storedAngle;
  int reverseAngle;
  GRect bounds;
  // Source pixels moved per destination pixel, in units of 1/65536. Doubling halves the step to
  // 32768, halving the size doubles it to 131072, and a turn by 10 degrees gives cos 10 x 65536 =
  // 64540 and sin 10 x 65536 = 11380.
  int32_t cosStepX, sinStepY;
};

TEST(ImageTransform, SetUpStoresTheAngleAndFindsTheBounds) {
  // Angles 0 and 360 show the same picture with the same steps but not the same bounds: 0 gives
  // (0, 0, 8, 6), while 360 is treated as a turn and gets one more column and row, (0, 0, 9, 7),
  // as the half turn does.
  const SetUpCase cases[] = {
      {"identity", 8, 6, 0, 1, 1, 1, 0, 360, {0, 0, 8, 6}, 65536, 0},
      {"double", 8, 6, 0, 2, 1, 1, 0, 360, {-4, -3, 12, 9}, 32768, 0},
      {"half", 8, 6, 0, 0.5f, 1, 1, 0, 360, {2, 1, 6, 4}, 131072, 0},
      {"fit 100x50 to 200x100", 100, 50, 0, 1, 2, 2, 0, 360, {-50, -25, 150, 75}, 32768, 0},
      {"below one degree is no turn", 8, 6, 0.75f, 1, 1, 1, 0.75f, 360, {0, 0, 8, 6}, 65536, 0},
      {"quarter turn", 8, 6, 90, 1, 1, 1, 90, 270, {1, -2, 8, 8}, 0, 65536},
      {"quarter turn of an odd size", 7, 5, 90, 1, 1, 1, 90, 270, {1, -2, 7, 7}, 0, 65536},
      {"half turn", 8, 6, 180, 1, 1, 1, 180, 180, {0, 0, 9, 7}, -65536, 0},
      {"370 is 10", 8, 6, 370, 1, 1, 1, 10, 350, {-1, -1, 9, 7}, 64540, 11380},
      {"-90 is 270", 8, 6, -90, 1, 1, 1, 270, 90, {1, -2, 8, 8}, 0, -65536},
      {"360 stays and turns by nothing", 8, 6, 360, 1, 1, 1, 360, 0, {0, 0, 9, 7}, 65536, 0},
      {"720 is 360", 8, 6, 720, 1, 1, 1, 360, 0, {0, 0, 9, 7}, 65536, 0},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    GImageTransform t;
    ASSERT_EQ(RotateScaleTransform(t, c.w, c.h, c.angle, c.scale, c.scaleX, c.scaleY, nullptr), 1);
    EXPECT_FLOAT_EQ(t.angle, c.storedAngle);
    EXPECT_EQ(t.reverseAngle, c.reverseAngle);
    ExpectBounds(t, c.bounds);
    EXPECT_EQ(t.cosStepX, c.cosStepX);
    EXPECT_EQ(t.sinStepY, c.sinStepY);
  }
  // Fitting 100 x 50 into 200 x 100 must land on the same bounds as the table's case with scaleX
  // and scaleY of 2. The width is right less left, 150 + 50 = 200.
  GImageTransform fit;
  ASSERT_EQ(FitTransform(fit, 100, 50, 200, 100), 1);
  ExpectBounds(fit, {-50, -25, 150, 75});
  EXPECT_EQ(fit.GetWidth(), 200);
  EXPECT_EQ(fit.GetHeight(), 100);
}

TEST(ImageTransform, RefusedSetUpKeepsThePreviousMapping) {
  struct Refusal {
    const char* name;
    std::function<int(GImageTransform&)> setUp;
  };
  // Every ordered comparison with NaN is false, so a check written as "scale too small" alone
  // would let it pass.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Refusal refusals[] = {
      {"scale of exactly 0.01",
       [](GImageTransform& t) { return RotateScaleTransform(t, 8, 6, 45, 0.01f, 1, 1, nullptr); }},
      {"scaleX of 0", [](GImageTransform& t) { return RotateScaleTransform(t, 8, 6, 45, 1, 0, 1, nullptr); }},
      {"negative scaleY",
       [](GImageTransform& t) { return RotateScaleTransform(t, 8, 6, 45, 1, 1, -2, nullptr); }},
      {"scale not a number",
       [=](GImageTransform& t) { return RotateScaleTransform(t, 8, 6, 45, nan, 1, 1, nullptr); }},
      {"result wider than a rectangle",
       [](GImageTransform& t) { return RotateScaleTransform(t, 8, 6, 45, 1e5f, 1, 1, nullptr); }},
      {"fit from an empty picture", [](GImageTransform& t) { return FitTransform(t, 0, 6, 110, 110); }},
      {"fit to nothing", [](GImageTransform& t) { return FitTransform(t, 8, 6, 110, 0); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // Each refusal starts from an accepted quarter turn at double size. The refused calls ask for
    // 45 degrees or another size, so a step or bound written before the refusal would differ from
    // the saved one.
    GImageTransform t;
    ASSERT_EQ(RotateScaleTransform(t, 8, 6, 90, 2, 1, 1, nullptr), 1);
    // The copy is taken between the two set-ups. Only bounds, centre, steps and inverse scale are
    // compared with it, because angle and scale are allowed to change.
    const GImageTransform before = t;
    EXPECT_EQ(r.setUp(t), 0);
    ExpectBounds(t, before.bounds);
    EXPECT_EQ(t.centre, before.centre);
    EXPECT_EQ(t.cosStepX, before.cosStepX);
    EXPECT_EQ(t.cosStepY, before.cosStepY);
    EXPECT_EQ(t.sinStepX, before.sinStepX);
    EXPECT_EQ(t.sinStepY, before.sinStepY);
    EXPECT_EQ(t.inverseScaleX, before.inverseScaleX);
  }
  // The angle and scales of a refused set-up are stored all the same.
  GImageTransform t;
  // The angle is brought into range even here: -30 becomes 330, and 360 - 330 gives the reverse
  // angle of 30.
  EXPECT_EQ(RotateScaleTransform(t, 8, 6, -30, 0.01f, 1, 1, nullptr), 0);
  EXPECT_FLOAT_EQ(t.angle, 330);
  EXPECT_EQ(t.reverseAngle, 30);
  EXPECT_FLOAT_EQ(t.scale, 0.01f);
}

// Source pixel shown at (tc, tr) of the exact turn of a w x h image by a
// quarter turns counter-clockwise (as the screen shows it).
void TurnedToSource(int quarters, int w, int h, int tc, int tr, int& sc, int& sr) {
  // The caller must pass a (tc, tr) inside the turned image, which is h x w for odd turns. With 8
  // x 6 and one quarter, the turned top-left (0, 0) shows source (7, 0), the old top-right corner;
  // three quarters show (0, 5), the old bottom-left. The default branch stands for three quarters.
  switch (quarters) {
    case 0:
      sc = tc, sr = tr;
      break;
    case 1:
      sc = w - 1 - tr, sr = tc;
      break;
    case 2:
      sc = w - 1 - tc, sr = h - 1 - tr;
      break;
    default:
      sc = tr, sr = h - 1 - tc;
      break;
  }
}

// Selects the resampler under test; the type beside it in the table decides which blocks the
// images have and so which comparisons run.
enum class ResampleKind { Colour, ColourPlane, Plane };

struct TurnCase {
  int w, h, quarters;
  int ox, oy;  // where the exact turn's top-left lands in the destination
};

// Whole turns sample exactly on source pixels: the destination is the exact
// turn, placed at (ox, oy), wherever the sample's source pixel is not on the
// last row or column, and the member's outside value everywhere else.
TEST(ImageTransform, QuarterTurnsEqualExactTurns) {
  // The offsets follow from the bounds. A quarter turn of 8 x 6 has bounds (1, -2, 8, 8), a 7 x 10
  // destination; the 6 x 8 turned image sits at (0, 2), leaving rows 0 and 1 and column 6 outside.
  // A half turn has a 9 x 7 destination with the 8 x 6 image at (1, 1).
  const TurnCase cases[] = {{8, 6, 0, 0, 0}, {8, 6, 1, 0, 2},  {8, 6, 2, 1, 1},
                            {8, 6, 3, 1, 1}, {7, 5, 1, 0, 2},  {7, 5, 2, 1, 1},
                            {7, 5, 3, 1, 1}, {10, 4, 1, 0, 2}, {9, 3, 3, 1, 1}};
  // The two colour resamplers differ in what they write outside the source: black for colour
  // alone, white for colour with a plane. The outside plane value is 255 in both that write one.
  const struct {
    ResampleKind member;
    uint8_t type;
    uint32_t outsideColour;
  } members[] = {{ResampleKind::Colour, 0, 0x000000},
                 {ResampleKind::ColourPlane, 2, 0xFFFFFF},
                 {ResampleKind::Plane, 14, 0}};
  // A fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const TurnCase& c : cases) {
    for (const auto& m : members) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " turned " << c.quarters * 90 << ", member "
                                      << static_cast<int>(m.member));
      ImagePtr source = MakeImage(c.w, c.h, m.type);
      FillRandom(*source, rng);
      GImageTransform t;
      ASSERT_EQ(RotateScaleTransform(t, c.w, c.h, 90.0f * c.quarters, 1, 1, 1, nullptr), 1);
      ImagePtr dest = MakeImage(t.GetWidth(), t.GetHeight(), m.type);
      // Marks what the member leaves alone.
      if (dest->GetPixels()) std::memset(dest->GetPixels(), 0x5A, dest->GetPitch() * dest->height);
      if (dest->GetPlane()) std::memset(dest->GetPlane(), 0x5A, dest->width * dest->height);
      // How many columns at the right and rows at the bottom the resampler leaves alone when the
      // destination has the transform's size: one for colour with a plane, none for the others.
      const int written = m.member == ResampleKind::ColourPlane ? 1 : 0;
      const int ok = m.member == ResampleKind::Colour        ? ResampleColour(dest.get(), source.get(), t)
                     : m.member == ResampleKind::ColourPlane ? ResampleColourPlane(dest.get(), source.get(), t)
                                                             : ResamplePlane(dest.get(), source.get(), t);
      ASSERT_EQ(ok, 1);
      // An odd number of quarter turns swaps width and height.
      const bool sideways = c.quarters % 2 == 1;
      const int turnedW = sideways ? c.h : c.w, turnedH = sideways ? c.w : c.h;
      for (int y = 0; y < dest->height; ++y) {
        for (int x = 0; x < dest->width; ++x) {
          const bool untouched = x >= dest->width - written || y >= dest->height - written;
          const int tc = x - c.ox, tr = y - c.oy;
          // Stays at -1 where the destination pixel lies beside the turned image, which makes the
          // test for inside fail below.
          int sc = -1, sr = -1;
          if (tc >= 0 && tr >= 0 && tc < turnedW && tr < turnedH)
            TurnedToSource(c.quarters, c.w, c.h, tc, tr, sc, sr);
          // A bilinear sample also needs the pixel to the right and the one below, so the last
          // source column and row count as outside even when hit exactly. For 8 x 6 turned by
          // half, destination (1, 1) maps to source (7, 5) and is outside, while (2, 2) maps to
          // (6, 4) and is copied.
          const bool inside = sc >= 0 && sr >= 0 && sc < c.w - 1 && sr < c.h - 1;
          if (dest->GetPixels()) {
            // Untouched comes first: such a pixel keeps its 0x5A bytes even where the source has a
            // colour for it.
            const uint32_t want = untouched ? 0x5A5A5A : inside ? ColourAt(*source, sc, sr) : m.outsideColour;
            ASSERT_EQ(ColourAt(*dest, x, y), want) << "at " << x << "," << y;
          }
          if (dest->GetPlane()) {
            const int want = untouched ? 0x5A : inside ? PlaneAt(*source, sc, sr) : 255;
            ASSERT_EQ(PlaneAt(*dest, x, y), want) << "at " << x << "," << y;
          }
        }
      }
    }
  }
}

// A 3 x 3 image whose blue channel is 30 x column + 90 x row and whose green
// is 255 minus the blue.
ImagePtr Gradient3x3() {
  // Blue peaks at 30 x 2 + 90 x 2 = 240, so no value wraps in a byte. Green falls where blue
  // rises, which brings out how negative differences are rounded.
  ImagePtr image = MakeImage(3, 3, 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = image->GetPixels() + y * image->GetPitch() + x * 3;
      p[0] = static_cast<uint8_t>(30 * x + 90 * y);
      p[1] = static_cast<uint8_t>(255 - p[0]);
      p[2] = 0;
    }
  }
  return image;
}

// Doubling a 3 x 3 image: bounds (-1, -1, 5, 5), so the walk starts at
// (0.25, 0.25) and moves half a pixel per destination pixel; from column
// and row 4 on the sample reaches the last source column and row.
TEST(ImageTransform, DoublingSamplesBetweenPixels) {
  ImagePtr source = Gradient3x3();
  GImageTransform t;
  ASSERT_EQ(ScaleTransform(t, 3, 3, 2, 1, 1, nullptr), 1);
  ExpectBounds(t, {-1, -1, 5, 5});
  ImagePtr dest = MakeImage(t.GetWidth(), t.GetHeight(), 0);
  ASSERT_EQ(ResampleColour(dest.get(), source.get(), t), 1);
  // Green at (3, 3) shows the flooring twice: across, 135 falls by 22.5 to 112 and 45 to 22; down,
  // 112 falls by 67.5 to 44, 0x2C. Cutting towards zero would give 46. Column 4 samples at 0.25 +
  // 4 x 0.5 = 2.25, in the last source column, and so is black.
  const struct {
    int x, y;
    uint32_t colour;
  } samples[] = {
      // (0.25, 0.25): blue 0 -> 7 and 90 -> 97 across, then 29 down; green
      // falls, and the arithmetic shift floors it: 247 and 157, then 224.
      {0, 0, 0x00E01D}, {1, 0, 0x00D12C},  // (0.75, 0.25): blue 22 and 112 across, 44 down
      {3, 3, 0x002CD1},                    // (1.75, 1.75): blue 142 and 232 across, 209 down
      {4, 0, 0x000000}, {0, 4, 0x000000}, {5, 5, 0x000000},
  };
  for (const auto& s : samples) EXPECT_EQ(ColourAt(*dest, s.x, s.y), s.colour) << s.x << "," << s.y;
}

// Halving 8 x 6: bounds (2, 1, 6, 4), the walk starts at (0, -1) and steps
// two pixels, so destination row 0 samples above the image and rows 1 and
// 2 take source rows 1 and 3 unfiltered; the plane goes with the colour.
TEST(ImageTransform, HalvingTakesEverySecondPixel) {
  std::mt19937 rng(3);
  ImagePtr source = MakeImage(8, 6, 2);
  FillRandom(*source, rng);
  GImageTransform t;
  ASSERT_EQ(ScaleTransform(t, 8, 6, 0.5f, 1, 1, nullptr), 1);
  ASSERT_EQ(t.GetWidth(), 4);
  ASSERT_EQ(t.GetHeight(), 3);
  ImagePtr dest = MakeImage(4, 3, 2);
  // Colour and plane go through their own resamplers into one destination. ResampleColourPlane
  // would not do here, as it leaves the last column and row alone and this test checks all 4 x 3
  // pixels.
  ASSERT_EQ(ResampleColour(dest.get(), source.get(), t), 1);
  ASSERT_EQ(ResamplePlane(dest.get(), source.get(), t), 1);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(ColourAt(*dest, x, 0), 0u);
    EXPECT_EQ(PlaneAt(*dest, x, 0), 255);
    for (int y = 1; y < 3; ++y) {
      // The walk gives source column 2x and row 2y - 1. Column 3 takes source column 6 and row 2
      // takes row 3, both short of the last ones, so they still count as inside.
      EXPECT_EQ(ColourAt(*dest, x, y), ColourAt(*source, 2 * x, 2 * y - 1));
      EXPECT_EQ(PlaneAt(*dest, x, y), PlaneAt(*source, 2 * x, 2 * y - 1));
    }
  }
}

// The values of a colour-table image are looked up before they are
// interpolated, each channel on its own.
TEST(ImageTransform, IndexedValuesInterpolateTheirColours) {
  ImagePtr source(
      GImage::Create(3, 3, 0, 12, nullptr, GMemBlock::Create(GImage::PlaneBlockSize(3, 3), nullptr)));
  // Values 0 and 1 side by side in rows 0 and 1 are the four pixels that the sample at (0.75,
  // 0.25) blends. Both rows are alike, so only the step across changes the result.
  source->GetPixels()[0] = 0;
  source->GetPixels()[1] = 1;
  source->GetPixels()[3] = 0;
  source->GetPixels()[4] = 1;
  std::memset(source->GetPlane(), 0, 9);
  source->GetPlane()[1] = 200;
  source->GetPlane()[4] = 200;
  // Entry 0 is black. Were the values blended before the lookup, the result could only be an entry
  // of this table and never a mix of the two colours.
  uint32_t table[256] = {};
  table[1] = 0xFF8040;
  GImageTransform t;
  ASSERT_EQ(ScaleTransform(t, 3, 3, 2, 1, 1, nullptr), 1);
  ImagePtr dest = MakeImage(t.GetWidth(), t.GetHeight(), 2);
  // The destination is type 2 because this resampler writes both a colour and a plane.
  ASSERT_EQ(ResampleIndexedPlane(dest.get(), source.get(), table, t), 1);
  // (0.75, 0.25): three quarters of the way to colour 1 and plane 200.
  EXPECT_EQ(ColourAt(*dest, 1, 0), 0xBF6030u);
  EXPECT_EQ(PlaneAt(*dest, 1, 0), 150);
  // Column 4 samples at 2.25, in the last source column. Outside, this resampler writes black with
  // plane 255, unlike the white of ResampleColourPlane.
  EXPECT_EQ(ColourAt(*dest, 4, 0), 0u);
  EXPECT_EQ(PlaneAt(*dest, 4, 0), 255);
}

// A quarter turn after an uneven scale is the exact turn of the scaled
// image, two rows down: the walk starts where its own steps lead.
TEST(ImageTransform, TurnOfAnUnevenScaleIsTheTurnedScaledImage) {
  std::mt19937 rng(11);
  ImagePtr source = MakeImage(8, 6, 0);
  FillRandom(*source, rng);
  // Both start from the same source with scaleX 2, and differ only in the angle, so the first
  // result can serve as the reference for the second.
  GImageTransform scaled, turned;
  ASSERT_EQ(RotateScaleTransform(scaled, 8, 6, 0, 1, 2, 1, nullptr), 1);
  ASSERT_EQ(RotateScaleTransform(turned, 8, 6, 90, 1, 2, 1, nullptr), 1);
  ImagePtr a = MakeImage(scaled.GetWidth(), scaled.GetHeight(), 0);
  ImagePtr b = MakeImage(turned.GetWidth(), turned.GetHeight(), 0);
  ASSERT_EQ(ResampleColour(a.get(), source.get(), scaled), 1);
  ASSERT_EQ(ResampleColour(b.get(), source.get(), turned), 1);
  // The formula for ax below rests on these sizes: the 16 columns of the scaled image become 16
  // rows, with two rows above them.
  ASSERT_EQ(a->width, 16);
  ASSERT_EQ(b->height, 18);
  for (int y = 0; y < b->height; ++y) {
    for (int x = 0; x < b->width; ++x) {
      const int ax = a->width + 1 - y, ay = x;  // exact counter-clockwise turn, two rows down
      // Rows 0 and 1 give ax of 17 and 16, past the scaled image, and must be black. Row 2 gives
      // 15, its last column, and row 17 gives column 0. No lower check on ay is needed, as x
      // starts at 0.
      const bool onScaled = ax >= 0 && ax < a->width && ay < a->height;
      ASSERT_EQ(ColourAt(*b, x, y), onScaled ? ColourAt(*a, ax, ay) : 0u) << x << "," << y;
    }
  }
}

// A destination smaller than the transform gets the top-left of the result
// and nothing past its own size.
TEST(ImageTransform, ResamplersStayInsideASmallDestination) {
  std::mt19937 rng(5);
  ImagePtr source = MakeImage(8, 6, 2);
  FillRandom(*source, rng);
  GImageTransform t;
  ASSERT_EQ(RotateScaleTransform(t, 8, 6, 33, 2, 1, 1, nullptr), 1);
  // The reference has the transform's full size; the small one cuts the same result off at 5 x 4.
  ImagePtr full = MakeImage(t.GetWidth(), t.GetHeight(), 2);
  ImagePtr small = MakeImage(5, 4, 2);
  ASSERT_EQ(ResampleColourPlane(full.get(), source.get(), t), 1);
  ASSERT_EQ(ResampleColourPlane(small.get(), source.get(), t), 1);
  // The comparison runs to column 4 and row 3, so the small destination must be filled right up to
  // its own edge; the column and row left alone belong to the edge of the whole transform.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(ColourAt(*small, x, y), ColourAt(*full, x, y));
      EXPECT_EQ(PlaneAt(*small, x, y), PlaneAt(*full, x, y));
    }
  }
}

TEST(ImageTransform, ResamplersRefuseImagesWithoutTheirBlocks) {
  GImageTransform t;
  // The transform itself is valid and keeps the size, so each refusal has to come from the images
  // or the table.
  ASSERT_EQ(ScaleTransform(t, 4, 4, 1, 1, 1, nullptr), 1);
  ImagePtr colour = MakeImage(4, 4, 0), colourPlane = MakeImage(4, 4, 2), plane = MakeImage(4, 4, 14),
           values = MakeImage(4, 4, 12), indexed = MakeImage(4, 4, 16);
  uint32_t table[256] = {};
  const struct {
    const char* name;
    std::function<int()> call;
  } cases[] = {
      {"plane into colour", [&] { return ResamplePlane(colour.get(), plane.get(), t); }},
      {"plane from colour", [&] { return ResamplePlane(plane.get(), colour.get(), t); }},
      {"colour from a plane", [&] { return ResampleColour(colour.get(), plane.get(), t); }},
      {"colour from 8-bit values", [&] { return ResampleColour(colour.get(), values.get(), t); }},
      {"colour from palette indexes", [&] { return ResampleColour(colour.get(), indexed.get(), t); }},
      {"colour and plane without a plane",
       [&] { return ResampleColourPlane(colourPlane.get(), colour.get(), t); }},
      {"colour and plane into a plane",
       [&] { return ResampleColourPlane(plane.get(), colourPlane.get(), t); }},
      {"values without a table",
       [&] { return ResampleIndexedPlane(colourPlane.get(), values.get(), nullptr, t); }},
      {"values into colour alone",
       [&] { return ResampleIndexedPlane(colour.get(), values.get(), table, t); }},
      {"image of nothing", [&] { return ResampleImage(colour.get(), nullptr, t); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled again for each case, since both images serve as destinations; 48 is 4 x 4 x 3 bytes
    // of colour and 16 the plane. A refused call must not have written to them before giving up.
    std::memset(colour->GetPixels(), 0x33, 48);
    std::memset(plane->GetPlane(), 0x33, 16);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(ColourAt(*colour, 1, 1), 0x333333u);
    EXPECT_EQ(PlaneAt(*plane, 1, 1), 0x33);
  }
}

TEST(AdditiveBlit, AddsTheOpaquePartWithinTheTargetAndClip) {
  ImagePtr source = MakeImage(4, 4, 2);
  // The channels differ so that each has its own sum, and red adds nothing. Plane 255 at pixel 5,
  // column 1 of row 1, blocks the blit, 128 at pixel 6 lets about half through, and 0 lets all of
  // it through.
  for (int i = 0; i < 16; ++i) {
    uint8_t* p = source->GetPixels() + i * 3;
    p[0] = 200, p[1] = 64, p[2] = 0;
    source->GetPlane()[i] = i == 5 ? 255 : i == 6 ? 128 : 0;
  }
  const struct {
    const char* name;
    int x, y;
    bool clipped;
    GRect clip;
    // Right and bottom are inclusive here, unlike a transform's bounds: a 4 x 4 source at (1, 1)
    // reaches (1, 1, 4, 4). At (-2, -1) only (0, 0, 1, 2) is left. A rectangle of (1, 1, 0, 0) has
    // its right before its left and contains no pixel.
    GRect changed;  // target pixels the blit reaches
  } cases[] = {
      {"whole", 1, 1, false, {}, {1, 1, 4, 4}},
      {"off the top left", -2, -1, false, {}, {0, 0, 1, 2}},
      {"off the bottom right", 4, 3, false, {}, {4, 3, 5, 4}},
      {"clip inside", 1, 1, true, {2, 2, 3, 3}, {2, 2, 3, 3}},
      {"clip larger than the source", 1, 1, true, {0, 0, 5, 4}, {1, 1, 4, 4}},
      {"clip beside the source", 1, 1, true, {5, 0, 5, 4}, {1, 1, 0, 0}},
      {"beyond the target", 6, 0, false, {}, {1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr target = MakeImage(6, 5, 0);
    std::memset(target->GetPixels(), 100, target->GetPitch() * 5);
    AdditiveBlit(target.get(), source.get(), static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 128,
                 c.clipped ? &c.clip : nullptr);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        // The background, 100 in each channel, holds wherever the blit does not reach.
        uint32_t want = 0x646464;
        if (c.changed.Contains(x, y)) {
          // Turns the target position back into the source pixel's number: with the source at (1,
          // 1), target (2, 2) is pixel 5. The changed rectangle keeps it within 0 to 15.
          const int sp = (y - c.y) * 4 + (x - c.x);
          // k = (255 - plane) x 128: 200 adds 99 or 49, 64 adds 31 or 15.
          want = sp == 5 ? 0x646464 : sp == 6 ? 0x647395 : 0x6483C7;
        }
        ASSERT_EQ(ColourAt(*target, x, y), want) << x << "," << y;
      }
    }
  }
  // Full alpha on a bright target stops at white.
  ImagePtr target = MakeImage(4, 4, 0);
  std::memset(target->GetPixels(), 100, target->GetPitch() * 4);
  // With k = 255 x 255, blue 200 adds 198 and 100 + 198 stops at 255, while green 64 adds 63 and
  // gives 163, 0xA3. A sum that wrapped would leave blue at 42.
  AdditiveBlit(target.get(), source.get(), 0, 0, 255, nullptr);
  EXPECT_EQ(ColourAt(*target, 0, 0), 0x64A3FFu);
}

}  // namespace

namespace {

// The transformed copy goes into the first free dynamic slot, with the
// source's type, and the resampler its blocks call for.
TEST(TransformIntoStore, PutsTheCopyIntoAFreeSlot) {
  // The outside colour tells which resampler ran: white for colour with its own plane, black for
  // colour alone. That is why type 3 with a shared plane expects black.
  const struct {
    const char* name;
    uint8_t type;  // of the source; 255: no source
    bool sharePlane;
    bool fillStore;
    int result;
    uint8_t copyType;
    uint32_t outsideColour;  // the copy's last column, past the source
    int outsidePlane;        // -1: the copy has the shared plane, -2: none
  } cases[] = {
      {"colour and plane", 2, false, false, 1, 2, 0xFFFFFF, 255},
      {"colour with a shared plane", 3, true, false, 1, 3, 0x000000, -1},
      {"colour alone", 0, false, false, 1, 0, 0x000000, -2},
      {"plane alone", 14, false, false, 1, 14, 0, 255},
      {"8-bit values", 12, false, false, 0, 0, 0, 0},
      {"empty index", 255, false, false, 0, 0, 0, 0},
      {"no free slot", 2, false, true, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(3));
    GImageSlots& slots = *store->GetSlots();
    int source = 7;
    if (c.type != 255) {
      GMemBlock* plane = c.type == 12 ? GMemBlock::Create(GImage::PlaneBlockSize(8, 6), nullptr) : nullptr;
      // Store indexes count the fixed images first, so the slot number from Put is moved up by the
      // fixed count.
      source = store->GetFixedCount() + slots.Put(8, 6, 0x123456, c.type, nullptr, plane, -1);
    }
    // With the source in one of the three slots, two more images leave none free.
    if (c.fillStore) {
      slots.Put(1, 1, 0, 0, nullptr, nullptr, -1);
      slots.Put(1, 1, 0, 0, nullptr, nullptr, -1);
    }
    // The shared plane goes with the copy, so it has the doubled size 16 x 12 and not the source's
    // 8 x 6.
    GMemBlock* shared = c.sharePlane ? GMemBlock::Create(GImage::PlaneBlockSize(16, 12), nullptr) : nullptr;
    // The test's own reference, which keeps the block valid for the pointer comparison whatever
    // the store does with its references.
    if (shared != nullptr) shared->AddRef();
    GImageTransform t;
    ASSERT_EQ(ScaleTransform(t, 8, 6, 2, 1, 1, nullptr), 1);
    auto filled = [&] {
      int n = 0;
      for (int i = 0; i < 3; ++i) n += slots.GetImage(i) != nullptr;
      return n;
    };
    const int before = filled();
    // Starts at neither expected result, so the -1 of a refusal has to be written by the call.
    int16_t index = 99;
    EXPECT_EQ(TransformIntoStore(store.get(), source, &index, shared, t), c.result);
    if (c.result == 0) {
      EXPECT_EQ(index, -1);
      EXPECT_EQ(filled(), before);
    } else {
      // The source took slot 0, so the first free one is slot 1.
      EXPECT_EQ(index, store->GetFixedCount() + 1);
      const GImage& copy = *store->GetImage(index);
      EXPECT_EQ(copy.width, 16);
      EXPECT_EQ(copy.height, 12);
      EXPECT_EQ(copy.type, c.copyType);
      // The source was stored with key 0x123456, and the copy does not take it over.
      EXPECT_EQ(copy.colourKey, 0u);
      if (copy.GetPixels() != nullptr) {
        // At half a source pixel per step, column 14 reaches source column 7, the last, and so
        // counts as outside. Column 15 would not serve, because ResampleColourPlane leaves it
        // unwritten.
        EXPECT_EQ(ColourAt(copy, 14, 3), c.outsideColour);
      }
      if (c.outsidePlane == -1) {
        // Compares the block itself and not its bytes: the copy must hold the shared plane, not a
        // duplicate.
        EXPECT_EQ(copy.GetPlaneBlock(), shared);
      } else if (c.outsidePlane == -2) {
        EXPECT_EQ(copy.GetPlane(), nullptr);
      } else {
        EXPECT_EQ(PlaneAt(copy, 14, 3), c.outsidePlane);
      }
    }
    // The store is still alive here and its copy may still hold the plane, so the block is
    // destroyed only when Release answers true.
    if (shared != nullptr && shared->Release()) shared->Destroy();
  }
}

}  // namespace
