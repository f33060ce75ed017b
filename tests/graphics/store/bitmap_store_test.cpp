#include <gtest/gtest.h>

#include <memory>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"

namespace {

// Any index outside the table, as a hidden glyph's frame -1, names no image.
TEST(BitmapStore, IndexesOutsideTheTableNameNoImage) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(3));
  for (int slot = 0; slot < 3; ++slot) ASSERT_EQ(store->PutImage(2, 2, 0, 0, nullptr, nullptr, -1), slot);
  for (const int index : {-1, -32768, 3, 32767}) {
    EXPECT_EQ(store->GetImage(index), nullptr) << index;
    EXPECT_EQ(store->GetSlots()->GetImage(index), nullptr) << index;
  }
  EXPECT_NE(store->GetImage(2), nullptr);
}

TEST(BitmapStore, PuttingAndFreeingSlots) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  EXPECT_EQ(store->GetFixedCount(), 0);
  EXPECT_EQ(store->PutImage(4, 4, 0, 2, nullptr, nullptr, 1), 1);
  EXPECT_EQ(store->PutImage(4, 4, 0, 0, nullptr, nullptr, -1), 0);
  EXPECT_EQ(store->PutImage(4, 4, 0, 0, nullptr, nullptr, -1), -1) << "every slot taken";
  EXPECT_EQ(store->PutImage(4, 4, 0, 0, nullptr, nullptr, 2), -1) << "no such slot";
  // Putting into a taken slot replaces its image; the new one has its type.
  EXPECT_EQ(store->PutImage(6, 5, 0x123456, 16, nullptr, nullptr, 1), 1);
  const GImage* image = store->GetImage(1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 6);
  EXPECT_EQ(image->type, 16);
  EXPECT_EQ(image->colourKey, 0x123456u);
  store->FreeSlot(0);
  store->FreeSlot(0);
  EXPECT_EQ(store->GetImage(0), nullptr);
  EXPECT_EQ(store->PutImage(4, 4, 0, 0, nullptr, nullptr, -1), 0) << "a freed slot is free again";
}

// Blocks a caller hands over belong to the image from then on: one image
// holds them, and they go with it (LeakSanitizer sees the rest).
TEST(BitmapStore, GivenBlocksGoWithTheirImage) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  GMemBlock* pixels = GMemBlock::Create(GImage::ColourBlockSize(3, 3), nullptr);
  GMemBlock* plane = GMemBlock::Create(GImage::PlaneBlockSize(3, 3), nullptr);
  ASSERT_EQ(store->PutImage(3, 3, 0, 2, pixels, plane, 0), 0);
  EXPECT_EQ(pixels->Count(), 1);
  EXPECT_EQ(store->GetImage(0)->GetPlane(), plane->GetData());
  // A second image over the same pixels shares them until both are gone.
  ASSERT_EQ(store->PutImage(3, 3, 0, 0, pixels, nullptr, 1), 1);
  EXPECT_EQ(pixels->Count(), 2);
  store->FreeSlot(0);
  EXPECT_EQ(pixels->Count(), 1);
  EXPECT_EQ(store->GetImage(1)->GetPixels(), pixels->GetData());
}

}  // namespace
