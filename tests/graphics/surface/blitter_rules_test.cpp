// The per-pixel arithmetic of every draw mode, one source pixel over one
// target pixel, against the values the rules give.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "graphics/surface/GDrawMode.h"
#include "tests/graphics/BlitMembers.h"
#include "tests/graphics/TestImages.h"

namespace {

using testimg::ImagePtr;

// Draws tiny known sources over known targets through the drawing members and compares the
// resulting bytes with precomputed or independently calculated values. A table of rules pins the
// rounding of each listed mode: a helper builds the source in the layout the mode reads, a member
// found by mode and mirror draws it, and the target pixel is read back as a 24-bit number. Further
// tests cover palette keys, the stored header length, absent inputs and long plane-alpha rows.
// Colours are numbers whose lowest byte comes first in memory, so the helpers that write and read
// pixels must keep the same byte order.
constexpr uint32_t Grey(int v) { return static_cast<uint32_t>(v) * 0x010101u; }
constexpr uint32_t kNoKey = 0xFF000000u;  // bits above 23 set: never matches
constexpr uint8_t kValue = 7;             // the table value or palette index the source pixel holds

// Touches exactly three bytes, so the neighbouring pixel is preserved and the address needs no
// alignment. 0x123456 is stored as 56 34 12, and bits above 23 are dropped.
void PutColour(uint8_t* at, uint32_t colour) {
  at[0] = colour & 0xFF;
  at[1] = (colour >> 8) & 0xFF;
  at[2] = (colour >> 16) & 0xFF;
}

// The top byte of the result is zero, so an expected value must be a plain 24-bit colour to
// compare equal.
uint32_t GetColour(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16); }

// A 1x1 source for `mode` whose pixel shows `colour`: directly, through
// table entry kValue (whose unused top byte is set) or palette entry kValue.
ImagePtr OnePixel(int mode, uint32_t colour, uint8_t plane, uint32_t key, uint32_t* table) {
  // The image's layout depends on the mode, so the colour has to be stored in the matching way
  // below. The caller owns the result; `table` is written only for table modes and must outlive
  // the draw.
  ImagePtr image = testimg::MakeSource(mode, 1, 1);
  image->colourKey = key;
  // Modes without a plane return null here, and the rule's plane value is then ignored.
  if (uint8_t* p = image->GetPlane()) p[0] = plane;
  switch (testimg::KindOfMode(mode)) {
    case testimg::Kind::Direct:
      PutColour(image->GetPixels(), colour);
      break;
    case testimg::Kind::Table:
      image->GetPixels()[0] = kValue;
      // The set top byte shows up as a wrong neighbour or colour if a member uses more than the
      // low 24 bits of an entry.
      table[kValue] = colour | 0xAB000000u;
      break;
    case testimg::Kind::Indexed:
      image->GetPixels()[GImage::kIndexedHeaderSize] = kValue;
      // The palette follows a two-byte length and has three bytes per entry, so entry 7 starts at
      // byte 2 + 21 = 23.
      PutColour(image->GetPixels() + 2 + 3 * kValue, colour);
      break;
    case testimg::Kind::PlaneOnly:
      break;
  }
  return image;
}

// Rows in the table are filled by position, so the field order here must match them. Products are
// shifted down, not divided exactly, which is why full strength can miss the source by one or two:
// 255 * 255 >> 8 is 254, and 255 * 255 * 255 >> 16 is 253.
struct Rule {
  int mode;
  uint32_t source;
  // For the blending modes 0 shows the source most strongly and 255 keeps the target. dmDarken
  // scales the target by it, so 0 gives black. dmLighten runs the other way: 0 keeps the target
  // and 255 lightens most, so 128 over 0x40 adds 128 * 191 >> 8 = 95 and gives 0x9F.
  uint8_t plane;
  // 0 keeps the target and 255 is the strongest blend. Modes without alpha get the value too but
  // their result does not depend on it.
  uint8_t alpha;
  // Compared at full 32-bit width: 0x01123456 does not match a pixel of 0x123456, so that pixel is
  // drawn.
  uint32_t key;
  uint32_t target;
  uint32_t expected;
};

// source, plane, alpha, key, target before, target after
constexpr Rule kRules[] = {
    {dmOpaque, 0x123456, 0, 0, kNoKey, Grey(9), 0x123456},  // bytes keep their order
    {dmColourKey, 0x123456, 0, 0, 0x123456, Grey(9), Grey(9)},
    {dmColourKey, 0x123456, 0, 0, 0x563412, Grey(9), 0x123456},  // key bytes in another order
    {dmColourKey, 0x123456, 0, 0, 0x01123456, Grey(9), 0x123456},
    {dmPlane, Grey(77), 0, 0, kNoKey, Grey(200), Grey(77)},
    {dmPlane, Grey(0), 254, 0, kNoKey, Grey(255), Grey(253)},
    {dmPlane, Grey(0), 255, 0, kNoKey, Grey(200), Grey(200)},
    {dmPlane, Grey(255), 1, 0, kNoKey, Grey(0), Grey(254)},  // negative product floors
    {dmPlane, Grey(100), 128, 0, kNoKey, Grey(200), Grey(150)},
    {dmPlaneAlpha, Grey(255), 0, 255, kNoKey, Grey(0), Grey(253)},
    {dmPlaneAlpha, Grey(0), 0, 255, kNoKey, Grey(255), Grey(1)},
    {dmPlaneAlpha, Grey(255), 0, 0, kNoKey, Grey(40), Grey(40)},
    {dmPlaneAlpha, Grey(255), 255, 255, kNoKey, Grey(40), Grey(40)},
    {dmAlpha, Grey(200), 0, 0, kNoKey, Grey(50), Grey(50)},
    {dmAlpha, Grey(255), 0, 255, kNoKey, Grey(0), Grey(254)},
    {dmAlpha, Grey(0), 0, 255, kNoKey, Grey(255), Grey(0)},
    {dmAlpha, Grey(0), 0, 1, kNoKey, Grey(255), Grey(254)},
    {dmColourKeyAlpha, 0x102030, 0, 255, 0x102030, Grey(9), Grey(9)},
    {dmColourKeyAlpha, Grey(255), 0, 255, 0x102030, Grey(0), Grey(254)},
    {dmColourKeyAlpha, Grey(255), 0, 255, 0x80FFFFFF, Grey(0), Grey(254)},
    {dmTablePlaneAlpha, Grey(255), 0, 0, kNoKey, Grey(60), Grey(60)},
    {dmTablePlaneAlpha, Grey(255), 0, 255, kNoKey, Grey(0), Grey(253)},
    {dmTablePlaneAlpha, Grey(0), 0, 255, kNoKey, Grey(255), Grey(1)},
    {dmTablePlaneAlpha, Grey(255), 255, 255, kNoKey, Grey(60), Grey(60)},
    {dmTablePlane, 0x123456, 0, 0, kNoKey, Grey(9), 0x123456},
    {dmTablePlane, Grey(0), 254, 0, kNoKey, Grey(255), Grey(253)},
    {dmTablePlane, Grey(0), 255, 0, kNoKey, Grey(255), Grey(255)},
    {dmLighten, Grey(0), 255, 0, kNoKey, Grey(0), Grey(254)},
    {dmLighten, Grey(0), 255, 0, kNoKey, Grey(255), Grey(255)},
    {dmLighten, Grey(0), 0, 0, kNoKey, Grey(100), Grey(100)},
    {dmLighten, Grey(0), 128, 0, kNoKey, 0x00FF40, 0x7FFF9F},
    {dmDarken, Grey(0), 0, 0, kNoKey, Grey(200), Grey(0)},
    {dmDarken, Grey(0), 254, 0, kNoKey, Grey(255), Grey(253)},
    {dmDarken, Grey(0), 255, 0, kNoKey, Grey(200), Grey(200)},
    {dmIndexed, 0x123456, 0, 0, kNoKey, Grey(9), 0x123456},
    {dmIndexedAlpha, Grey(255), 0, 255, kNoKey, Grey(0), Grey(254)},
    {dmIndexedAlpha, Grey(0), 0, 255, kNoKey, Grey(255), Grey(0)},
    {dmIndexedAlpha, Grey(0), 0, 0, kNoKey, Grey(255), Grey(255)},
    {dmIndexedColourKey, 0x123456, 0, 0, 0x123456, Grey(9), Grey(9)},
    {dmIndexedColourKey, 0x123456, 0, 0, 0x123457, Grey(9), 0x123456},
    {dmIndexedColourKeyAlpha, 0x123456, 0, 255, 0x123456, Grey(9), Grey(9)},
    {dmIndexedColourKeyAlpha, Grey(200), 0, 128, 0x123456, Grey(100), Grey(150)},
    {dmIndexedPlane, Grey(0), 254, 0, kNoKey, Grey(255), Grey(253)},
    {dmIndexedPlane, 0x123456, 0, 0, kNoKey, Grey(9), 0x123456},
    {dmIndexedPlane, Grey(0), 255, 0, kNoKey, Grey(9), Grey(9)},
    {dmIndexedPlaneAlpha, Grey(255), 0, 255, kNoKey, Grey(0), Grey(253)},
    {dmIndexedPlaneAlpha, Grey(0), 0, 255, kNoKey, Grey(255), Grey(1)},
    {dmIndexedPlaneAlpha, Grey(0), 128, 0, kNoKey, Grey(255), Grey(255)},
};

TEST(BlitterRules, EachModeCombinesOnePixelAsItsRuleSays) {
  for (const Rule& rule : kRules) {
    // Mirroring a single pixel changes nothing, so the four variants of a mode must agree on one
    // expected value.
    for (int mirror = 0; mirror < 4; ++mirror) {
      char trace[96];
      std::snprintf(trace, sizeof trace, "mode %d source %06x plane %d alpha %d target %06x mirror %d",
                    rule.mode, rule.source, rule.plane, rule.alpha, rule.target, mirror);
      SCOPED_TRACE(trace);
      // A fresh zeroed table per draw keeps an entry from an earlier rule from hiding a lookup at
      // the wrong index.
      uint32_t table[256] = {};
      const ImagePtr source = OnePixel(rule.mode, rule.source, rule.plane, rule.key, table);
      const ImagePtr target(GImage::Create(1, 1, 0, 0, nullptr, nullptr));
      PutColour(target->GetPixels(), rule.target);
      testimg::Extra extra;
      extra.alpha = rule.alpha;
      extra.table = table;
      testimg::FindMember(rule.mode, mirror).draw(target.get(), source.get(), 0, 0, extra, nullptr);
      EXPECT_EQ(GetColour(target->GetPixels()), rule.expected);
    }
  }
}

// The palette colour is compared with the key, not the index: two entries of
// the same colour are both transparent.
TEST(BlitterRules, IndexedColourKeyMatchesEveryEntryOfTheKeyColour) {
  // The middle pixel is drawn: copied, or blended at alpha 255.
  const struct {
    int mode;
    // At alpha 255 over grey 7 the lowest byte becomes 7 + (255 * 248 >> 8) = 254. The other two
    // become 7 + (255 * -7 >> 8) = 0, because the negative shift rounds down to -7.
    uint32_t drawn;
  } cases[] = {{dmIndexedColourKey, 0x0000FF}, {dmIndexedColourKeyAlpha, 0x0000FE}};
  for (const auto [mode, drawn] : cases) {
    const ImagePtr source = testimg::MakeSource(mode, 3, 1);
    uint8_t* block = source->GetPixels();
    PutColour(block + 2 + 3 * 4, 0x00FF00);
    // Entries 4 and 9 hold the same colour under different numbers, so a member comparing indexes
    // could not skip both.
    PutColour(block + 2 + 3 * 9, 0x00FF00);
    PutColour(block + 2 + 3 * 5, 0x0000FF);
    const uint8_t indexes[] = {4, 5, 9};
    std::copy(indexes, indexes + 3, block + GImage::kIndexedHeaderSize);
    source->colourKey = 0x00FF00;
    const ImagePtr target(GImage::Create(3, 1, 0, 0, nullptr, nullptr));
    for (int x = 0; x < 3; ++x) PutColour(target->GetPixels() + 3 * x, Grey(7));
    // The defaults are enough here; the blended case relies on the default alpha being 255.
    testimg::Extra extra;
    testimg::FindMember(mode, 0).draw(target.get(), source.get(), 0, 0, extra, nullptr);
    EXPECT_EQ(GetColour(target->GetPixels()), Grey(7)) << "mode " << mode;
    EXPECT_EQ(GetColour(target->GetPixels() + 3), drawn) << "mode " << mode;
    EXPECT_EQ(GetColour(target->GetPixels() + 6), Grey(7)) << "mode " << mode;
  }
}

// The indexes start where the block's own header length says, whatever it
// is; the palette always starts at byte 2.
TEST(BlitterRules, IndexedReadsTheHeaderLengthFromTheBlock) {
  // 770 leaves room for 256 palette entries (2 + 256 * 3), while 14 leaves room for just the four
  // used here (2 + 4 * 3). A reader with a fixed offset would fail on the second.
  for (uint16_t headerLength : {uint16_t{770}, uint16_t{14}}) {
    const int width = 2, height = 2;
    // The block covers one spare row and one spare byte beyond the drawn pixels: for header 14
    // that is 14 + 2 * 3 + 1 = 21 bytes.
    GMemBlock* block = GMemBlock::Create(headerLength + width * (height + 1) + 1, nullptr);
    uint8_t* bytes = block->GetData();
    // The length is stored low byte first, so 770 becomes 2, 3.
    bytes[0] = headerLength & 0xFF;
    bytes[1] = headerLength >> 8;
    for (int entry = 0; entry < 4; ++entry) PutColour(bytes + 2 + 3 * entry, 0x111111u * (entry + 1));
    const uint8_t indexes[] = {3, 0, 1, 2};
    std::copy(indexes, indexes + 4, bytes + headerLength);
    // The image takes over the prepared block and frees it when it is deleted, so the test does
    // not destroy it itself.
    const ImagePtr source(GImage::Create(width, height, 0, 16, block, nullptr));
    const ImagePtr target(GImage::Create(width, height, 0, 0, nullptr, nullptr));
    BlitIndexed(target.get(), source.get(), 0, 0, nullptr);
    const uint32_t expected[] = {0x444444, 0x111111, 0x222222, 0x333333};
    for (int i = 0; i < 4; ++i) {
      // Rows of a two-pixel image are packed without padding, so one running offset walks across
      // both rows.
      EXPECT_EQ(GetColour(target->GetPixels() + 3 * i), expected[i])
          << "header " << headerLength << " pixel " << i;
    }
  }
}

// A member draws nothing from a source that lacks what its mode reads, and
// nothing into a target without pixels (an unlocked surface).
TEST(BlitterRules, MissingPixelsPlaneOrTableDrawNothing) {
  std::mt19937 rng(5);
  const ImagePtr bare(GImage::Create(4, 4, 0, 14, nullptr, nullptr));  // a plane, no pixels
  const ImagePtr noPlane(GImage::Create(4, 4, 0, 0, nullptr, nullptr));
  const ImagePtr tableImage = testimg::MakeSource(12, 4, 4);
  for (const testimg::Member& member : testimg::AllMembers()) {
    const bool readsColour = testimg::KindOfMode(member.mode) != testimg::Kind::PlaneOnly;
    // Each member gets an image lacking just what it depends on: colour readers get one with a
    // plane but no pixels, plane-only members one with pixels but no plane.
    const GImage* source = readsColour ? bare.get() : noPlane.get();
    testimg::Extra extra;
    testimg::Target target(6, 6, rng);
    // The snapshot is compared once after the last draw, so a stray write by an earlier call is
    // caught as well.
    const auto before = target.Bytes();
    member.draw(target.get(), source, 0, 0, extra, nullptr);
    if (testimg::KindOfMode(member.mode) == testimg::Kind::Table) {
      member.draw(target.get(), tableImage.get(), 0, 0, extra, nullptr);  // no table
    }
    // Unlocking takes the pixel pointer away, so the next draw has to notice the missing target
    // before it writes.
    target.surface->Unlock();
    member.draw(target.get(), tableImage.get(), 0, 0, extra, nullptr);
    EXPECT_EQ(before, target.Bytes()) << member.name;
  }
}

// The plane-alpha members blend whole rows at a time in runs of pixels; on
// rows longer than a run, at every alignment and read upwards too, each
// pixel still gets exactly the rule's value, whole-pixel and sub-pixel.
TEST(BlitterRules, PlaneAlphaRowsOfAnyLengthFollowTheRule) {
  std::mt19937 rng(11);
  // The reference blend multiplies before its single shift; splitting it into two shifts would
  // round differently. The product is at most 255 * 255 * 255, which fits an int. With p 0 and
  // alpha 255, going from 0 to 255 gives 253, and from 255 to 0 gives 1, since the shift floors.
  const auto blend = [](int d, int c, int p, int alpha) {
    return d + ((((255 - p) * alpha) * (c - d)) >> 16);
  };
  // The lengths fall on either side of 128. Whole-pixel draws cover one column more than the
  // number listed.
  for (const int width : {1, 127, 128, 129, 300}) {
    for (const bool subPixel : {false, true}) {
      for (const bool upwards : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << width << (subPixel ? " sub-pixel" : "") << (upwards ? " MirrorY" : ""));
        const int height = 3;
        // The extra column and row feed the sub-pixel case, which mixes each pixel with its right
        // and next-row neighbours.
        ImagePtr image = testimg::MakeSource(2, width + 1, height + 1);
        testimg::FillRandom(*image, 2, rng);
        for (int i = 0; i < (width + 1) * (height + 1) * 3; ++i)
          image->GetPixels()[i] = static_cast<uint8_t>(rng());
        const uint8_t alpha = static_cast<uint8_t>(rng());
        const int16_t fx = static_cast<int16_t>(rng() % 256), fy = static_cast<int16_t>(rng() % 256);
        // Drawing at (2, 1) leaves a margin on all four sides, so writes beyond the rectangle land
        // in bytes that are compared.
        testimg::Target target(width + 4, height + 3, rng);
        // Copied before drawing, because both results must start from the same random background.
        testimg::Target expected(target);
        int32_t w[4];
        SubPixelWeights(fx, fy, w);
        // Sub-pixel drawing stops one column and one row short, otherwise its neighbours would lie
        // outside the image.
        const int drawnWidth = subPixel ? width : width + 1, drawnHeight = subPixel ? height : height + 1;
        for (int r = 0; r < drawnHeight; ++r) {
          const int down = upwards ? -(width + 1) : width + 1;
          // Upwards sub-pixel rows run from `height` down to 1, so the row above, at the negative
          // step, still exists.
          const int sr = upwards ? height - r : r;  // the row read in the unflipped image
          for (int col = 0; col < drawnWidth; ++col) {
            const uint8_t* plane = image->GetPlane() + sr * (width + 1) + col;
            const uint8_t* colour = image->GetPixels() + (sr * (width + 1) + col) * 3;
            // The plane value is interpolated first and then used as one weight for the three
            // colour bytes.
            const int p =
                subPixel
                    ? (w[0] * plane[0] + w[1] * plane[1] + w[2] * plane[down] + w[3] * plane[down + 1]) >> 16
                    : plane[0];
            uint8_t* d = expected.Pixel(2 + col, 1 + r);
            for (int k = 0; k < 3; ++k) {
              const int c = subPixel ? (w[0] * colour[k] + w[1] * colour[k + 3] +
                                        w[2] * colour[k + 3 * down] + w[3] * colour[k + 3 * down + 3]) >>
                                           16
                                     : colour[k];
              // The result lies between the old byte and c, so the cast loses nothing. At p 255
              // the product is zero, and skipping gives the same byte.
              if (p != 255) d[k] = static_cast<uint8_t>(blend(d[k], c, p, alpha));
            }
          }
        }
        if (subPixel) {
          (upwards ? BlitPlaneAlphaSubPixelMirrorY : BlitPlaneAlphaSubPixel)(target.get(), image.get(), 2, 1,
                                                                             fx, fy, alpha, nullptr);
        } else {
          (upwards ? BlitPlaneAlphaMirrorY : BlitPlaneAlpha)(target.get(), image.get(), 2, 1, alpha, nullptr);
        }
        EXPECT_EQ(target.Bytes(), expected.Bytes());
      }
    }
  }
}

}  // namespace
