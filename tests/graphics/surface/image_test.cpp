// Memory blocks, images and the back-buffer surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"

namespace {

// Checks who owns pixel memory, how large and how initialised it is, and when a surface lets
// callers reach it. Images share counted blocks, so several tests delete images in a set order and
// look at what remains. Others fill memory with a marker value first, so that a missing or excess
// write becomes visible. The surface tests go through create, lock and unlock, including a forced
// failure to get the bitmap memory. Some freeing errors show up only as a fault or a leak report,
// not as a failed expectation.
TEST(MemBlock, TheLastImageOverABlockFreesIt) {
  GImage* first = GImage::Create(4, 3, 0, 0, nullptr, nullptr);
  GMemBlock* shared = first->GetPixelBlock();
  // Passing an existing block makes the new image a second holder of it. The test's own pointer is
  // not counted, hence 2 and not 3.
  GImage* second = GImage::Create(4, 3, 0, 0, shared, nullptr);
  EXPECT_EQ(shared->Count(), 2);
  delete first;
  // Reading the block is still valid here because the second image holds it.
  EXPECT_EQ(shared->Count(), 1);
  EXPECT_EQ(second->GetPixels(), shared->GetData());
  delete second;  // frees the block: LeakSanitizer reports it otherwise
}

TEST(MemBlock, ABorrowedBufferIsNeverFreed) {
  // 4 pixels by 3 rows plus a spare row, at 3 bytes each, and 3 bytes more: 51 bytes, the size an
  // image of 4 by 3 needs.
  std::vector<uint8_t> buffer(4 * 4 * 3 + 3, 0x5A);
  GMemBlock* block = GMemBlock::Create(buffer.size(), buffer.data());
  EXPECT_FALSE(block->IsOwned());
  GImage* image = GImage::Create(4, 3, 0, 0, block, nullptr);
  EXPECT_EQ(image->GetPixels(), buffer.data());
  EXPECT_EQ(image->GetPixels()[0], 0x5A);  // taken over unchanged, not cleared
  delete image;                            // the block goes, the buffer stays (freeing it would fault)
  // Writing after the delete shows that the vector still owns usable memory.
  buffer[0] = 1;
  EXPECT_EQ(buffer[1], 0x5A);
}

TEST(MemBlock, ReleaseOfAnUnheldBlockStillSaysDelete) {
  GMemBlock* block = GMemBlock::Create(8, nullptr);
  // True tells the caller that no holder remains. Release does not free the block itself, so
  // Destroy has to follow.
  EXPECT_TRUE(block->Release());
  block->Destroy();
}

// Pixel block, plane and their sizes and layout for each type.
TEST(Image, EachTypeGetsTheBlocksItNeedsCleared) {
  struct Case {
    uint8_t type;
    size_t pixelBytes;  // 0: no pixel block
    bool plane;
    // Table types keep the 24-bit pitch of 15 although their block has one byte per pixel, so
    // pitch times height does not give their block size.
    int pitch, bytesPerPixel;
  } cases[] = {
      {dmOpaque, 5 * 4 * 3 + 3, false, 15, 3},
      {dmColourKey, 5 * 4 * 3 + 3, false, 15, 3},
      {dmPlane, 5 * 4 * 3 + 3, true, 15, 3},
      {dmPlaneAlpha, 5 * 4 * 3 + 3, true, 15, 3},
      {dmAlpha, 5 * 4 * 3 + 3, false, 15, 3},
      // Colour-table values take one byte a pixel: a block of a plane's size.
      {dmTablePlane, 5 * 4 + 1, false, 15, 3},
      {dmTablePlaneAlpha, 5 * 4 + 1, false, 15, 3},
      {dmDarken, 0, true, 15, 3},
      {dmIndexed, 771 + 5 * 4, false, 5, 1},
      {dmIndexedColourKey, 771 + 5 * 4, false, 5, 1},
      {dmIndexedPlane, 771 + 5 * 4, true, 5, 1},
      {dmIndexedPlaneAlpha, 771 + 5 * 4, true, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The third argument is deliberately nonzero: the pixels must come out cleared regardless of
    // it.
    GImage* image = GImage::Create(5, 3, 0x123456, c.type, nullptr, nullptr);
    EXPECT_EQ(image->GetPitch(), c.pitch);
    EXPECT_EQ(image->GetBytesPerPixel(), c.bytesPerPixel);
    EXPECT_STREQ(image->name, "");
    // An assertion, because the comparison below would read through a null pointer if this did not
    // hold.
    ASSERT_EQ(image->GetPixels() != nullptr, c.pixelBytes != 0);
    if (c.pixelBytes != 0) {
      std::vector<uint8_t> expected(c.pixelBytes, 0);
      // An indexed block is zero except for its length field: 770 = 2 + 256 * 3, stored low byte
      // first as 2, 3.
      if (IsIndexedType(c.type)) expected[0] = 770 & 0xFF, expected[1] = 770 >> 8;
      EXPECT_EQ(std::memcmp(image->GetPixels(), expected.data(), c.pixelBytes), 0);
      EXPECT_EQ(image->GetPixelBlock()->Count(), 1);
    }
    ASSERT_EQ(image->GetPlane() != nullptr, c.plane);
    if (c.plane) {
      // A new plane starts at 255, which keeps the target when blended, so an unfilled image is
      // invisible. Its size is 5 * 4 + 1 bytes, spare row included.
      const std::vector<uint8_t> transparent(5 * 4 + 1, 255);
      EXPECT_EQ(std::memcmp(image->GetPlane(), transparent.data(), transparent.size()), 0);
    }
    delete image;
  }
}

// Every pixel of every row takes the colour, blue first, and nothing past the
// last pixel changes; an indexed image keeps its palette header and indexes.
TEST(Image, FillColourPaintsEveryPixelAndLeavesIndexedImages) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{800, 2}}) {
    GImage* image = GImage::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, dmPlane,
                                   nullptr, nullptr);
    uint8_t* pixels = image->GetPixels();
    // Counts the visible rows only. For 5 by 3 that is 45 bytes, while the block goes on with a
    // spare row.
    const size_t used = static_cast<size_t>(width) * height * 3;
    // The marker differs from the three colour bytes, so both a skipped pixel and an overrun can
    // be told apart from a correct fill.
    std::memset(pixels, 0xEE, GImage::ColourBlockSize(width, height));
    image->FillColour(0x00112233);
    for (size_t i = 0; i < used; i += 3) {
      ASSERT_EQ(pixels[i], 0x33) << width << "x" << height << " at " << i;
      ASSERT_EQ(pixels[i + 1], 0x22);
      ASSERT_EQ(pixels[i + 2], 0x11);
    }
    // This byte is the start of the spare row, so reading it stays inside the block.
    EXPECT_EQ(pixels[used], 0xEE) << "past the last pixel";
    delete image;
  }
  GImage* indexed = GImage::Create(4, 2, 0, dmIndexed, nullptr, nullptr);
  // The copy takes in the length field and palette as well as the indexes, since a fill over any
  // of them would ruin the image.
  std::vector<uint8_t> before(indexed->GetPixels(), indexed->GetPixels() + GImage::IndexedBlockSize(4, 2));
  indexed->FillColour(0xFFFFFF);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), indexed->GetPixels()));
  delete indexed;
  // Colour-table values fill a block of a plane's size: a 24-bit fill would
  // run past it.
  for (uint8_t type : {dmTablePlane, dmTablePlaneAlpha}) {
    // At 800 by 2 the block has 800 * 3 + 1 = 2401 bytes, while a 24-bit fill would write 4800.
    // The values must therefore stay zero.
    GImage* values = GImage::Create(800, 2, 0, type, nullptr, nullptr);
    values->FillColour(0xFFFFFF);
    const uint8_t* p = values->GetPixels();
    EXPECT_TRUE(std::all_of(p, p + GImage::PlaneBlockSize(800, 2), [](uint8_t v) { return v == 0; }));
    delete values;
  }
}

TEST(Image, ANameKeepsAtMost19Characters) {
  GImage* image = GImage::Create(1, 1, 0, 0, nullptr, nullptr);
  const struct {
    std::string given, kept;
  } cases[] = {{"bubble", "bubble"},
               {"abcdefghijklmnopqrs", "abcdefghijklmnopqrs"},
               {"abcdefghijklmnopqrst", "abcdefghijklmnopqrs"},
               {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrs"},
               {"", ""}};
  for (const auto& c : cases) {
    // Without a terminator already in the buffer, the comparison succeeds only if SetName writes
    // one itself, for the empty name too.
    std::memset(image->name, 'x', sizeof image->name);
    image->SetName(c.given.c_str());
    // Nineteen characters fit whole; at twenty the last one, "t", is cut.
    EXPECT_EQ(std::string(image->name), c.kept);
  }
  delete image;
}

TEST(DibSurface, PitchRoundsRowsUpToFourBytes) {
  const struct {
    // Row bytes are rounded up to a multiple of four: 801 * 3 = 2403 becomes 2404, and 13 * 3 = 39
    // becomes 40, while 800 * 3 = 2400 stays.
    int width, bits, pitch;
  } cases[] = {{800, 24, 2400}, {801, 24, 2404}, {1, 24, 4}, {13, 24, 40}, {3, 32, 12}};
  for (const auto& c : cases) {
    GDibSurface* surface = GDibSurface::Create(static_cast<int16_t>(c.width), 6, c.bits);
    EXPECT_EQ(surface->GetPitch(), c.pitch) << c.width;
    // Type 0 without a plane is the plain 24-bit image kind the tests use as a drawing target.
    EXPECT_EQ(surface->type, 0);
    EXPECT_EQ(surface->GetPlane(), nullptr);
    delete surface;
  }
}

TEST(DibSurface, PixelsAreReachableOnlyWhileLocked) {
  GDibSurface* surface = GDibSurface::Create(800, 600, 24);
  ASSERT_NE(surface->GetBits(), nullptr);
  ASSERT_NE(surface->GetBitmap(), nullptr);
  // The bitmap memory exists already, but drawing code sees no pixels until Lock publishes the
  // pointer.
  EXPECT_EQ(surface->GetPixels(), nullptr);
  surface->Lock();
  EXPECT_EQ(surface->GetPixels(), surface->GetBits());
  // Every row of the section, the spare one included, is writable.
  std::memset(surface->GetPixels(), 0x7F, 2400 * 601);
  surface->Unlock();
  EXPECT_EQ(surface->GetPixels(), nullptr);
  delete surface;
}

TEST(DibSurface, WithoutASectionTheSurfaceExistsAndNothingDrawsIntoIt) {
  w32test::SetDibSectionsFail(true);
  GDibSurface* surface = GDibSurface::Create(64, 48, 24);
  // Switched back before the first assertion, so a failure here cannot make later tests run
  // without sections.
  w32test::SetDibSectionsFail(false);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetBits(), nullptr);
  EXPECT_EQ(surface->GetBitmap(), nullptr);
  // Locking has nothing to publish in this state, so the pixel pointer stays null.
  surface->Lock();
  EXPECT_EQ(surface->GetPixels(), nullptr);
  GImage* image = GImage::Create(8, 8, 0, 0, nullptr, nullptr);
  // Both drawing calls must return on a null target; the test passes by getting through them
  // without a fault.
  BlitOpaque(surface, image, 0, 0, nullptr);
  // The corners are the last pixel's coordinates, 63 and 47 for a surface of 64 by 48.
  const GRect all(0, 0, 63, 47);
  FillRect24(surface, 0xFFFFFF, &all);
  delete image;
  delete surface;
}

}  // namespace
