/*
 * Keeps image pointers in one table and memory blocks in another, with GImageSlots working on the
 * tail of both. Put makes an image in a slot and lists the blocks the image allocated itself; Free
 * deletes the image, first calling back into the store to take its dying blocks off the list.
 * CreateEmpty gives either a store with all its tables or null, and the destructor empties the
 * slots before the tables go.
 */
#include "graphics/GBitmapStore.h"

#include <new>

#include "graphics/GImage.h"
#include "graphics/GMemBlock.h"

GImageSlots::GImageSlots(GImage** images, GMemBlock** blocks, GBitmapStore* store, int16_t count)
    : images(images), blocks(blocks), store(store), count(count) {}

int GImageSlots::Put(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
                     GMemBlock* plane, int slot) {
  if (slot >= count) return -1;
  if (slot < 0) {
    slot = 0;
    while (slot < count && images[slot] != nullptr) ++slot;
    if (slot == count) return -1;
  }
  // The old image goes before the new one is made, so when Create fails a named slot ends up
  // empty.
  Free(slot);
  GImage* image = GImage::Create(width, height, colourKey, type, pixels, plane);
  if (image == nullptr) return -1;
  images[slot] = image;
  // Blocks the image allocated itself are remembered without a reference
  // of their own: they go when the image goes.
  if (pixels == nullptr) EnterBlock(image->GetPixelBlock());
  if (plane == nullptr) EnterBlock(image->GetPlaneBlock());
  return slot;
}

void GImageSlots::EnterBlock(GMemBlock* block) {
  if (block == nullptr) return;
  for (int i = 0; i < 2 * count; ++i) {
    if (blocks[i] == nullptr) {
      blocks[i] = block;
      return;
    }
  }
}

void GImageSlots::Free(int slot) {
  GImage* image = GetImage(slot);
  if (image == nullptr) return;
  // Blocks that die with the image leave the block table first.
  const GMemBlock* pixels = image->GetPixelBlock();
  const GMemBlock* plane = image->GetPlaneBlock();
  // The image still holds its reference here, so a count of 1 means that the block dies with it; a
  // block with other holders stays listed.
  if (pixels != nullptr && pixels->Count() == 1) store->ForgetBlock(pixels);
  if (plane != nullptr && plane->Count() == 1) store->ForgetBlock(plane);
  delete image;
  images[slot] = nullptr;
}

void GImageSlots::FreeAll() {
  for (int i = 0; i < count; ++i) Free(i);
}

GImage* GImageSlots::GetImage(int slot) const { return slot >= 0 && slot < count ? images[slot] : nullptr; }

GBitmapStore* GBitmapStore::CreateEmpty(int16_t slotCount) {
  auto* store = new (std::nothrow) GBitmapStore;
  if (store != nullptr && !store->AllocateTables(0, slotCount)) {
    delete store;
    return nullptr;
  }
  return store;
}

bool GBitmapStore::AllocateTables(int16_t fixed, int16_t slotTotal) {
  if (fixed < 0 || slotTotal < 0) return false;
  fixedCount = fixed;
  slotCount = slotTotal;
  // Both tables start zeroed, so after a failure further down the destructor meets null entries
  // only. Ten slots without fixed images or records give ten image entries and twenty block
  // entries.
  blocks = new (std::nothrow) GMemBlock*[recordCount + 2 * slotCount]();
  images = new (std::nothrow) GImage*[fixedCount + slotCount]();
  if (blocks == nullptr || images == nullptr) return false;
  slots = new (std::nothrow) GImageSlots(images + fixedCount, blocks + recordCount, this, slotCount);
  return slots != nullptr;
}

GBitmapStore::~GBitmapStore() {
  // The slots free their images through both tables, so they must go while those still exist.
  delete slots;
  if (images != nullptr) {
    for (int i = 0; i < fixedCount; ++i) delete images[i];
  }
  if (blocks != nullptr) {
    // Only the records' entries are released; those of the slots hold no reference of their own.
    for (int i = 0; i < recordCount; ++i) {
      if (blocks[i] != nullptr && blocks[i]->Release()) blocks[i]->Destroy();
    }
  }
  delete[] images;
  delete[] blocks;
}

GImage* GBitmapStore::GetImage(int index) const {
  return index >= 0 && index < fixedCount + slotCount ? images[index] : nullptr;
}

// The result is a slot number; GetImage wants it with GetFixedCount() added.
int GBitmapStore::PutImage(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
                           GMemBlock* plane, int slot) {
  return slots->Put(width, height, colourKey, type, pixels, plane, slot);
}

void GBitmapStore::FreeSlot(int slot) { slots->Free(slot); }

void GBitmapStore::ForgetBlock(const GMemBlock* block) {
  for (int i = 0; i < recordCount + 2 * slotCount; ++i) {
    if (blocks[i] == block) {
      blocks[i] = nullptr;
      return;
    }
  }
}
