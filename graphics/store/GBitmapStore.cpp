/*
 * Keeps one array of image pointers, fixed images first and slot images behind them, next to a
 * table of the pixel and plane blocks those images share. GImageSlots works on the tail of both
 * tables, which the store owns, and goes back to the store to clear a block's entry before the
 * image that held it is deleted. Reference counts decide when a block leaves the table: entries
 * marked in heldBlocks own a reference, the others only point. The slots must therefore go before
 * the tables do.
 */
#include "graphics/store/GBitmapStore.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/text/TextRoutines.h"
#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"
#include "platform/files/PlatformUtils.h"

GImageSlots::GImageSlots(GImage** images, GMemBlock** blocks, GBitmapStore* store, int16_t count)
    : images(images), blocks(blocks), store(store), count(count) {}

int GImageSlots::Put(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
                     GMemBlock* plane, int slot) {
  int target = static_cast<int16_t>(slot);
  if (target >= count) return -1;
  if (target < 0) {
    target = 0;
    while (target < count && images[target] != nullptr) ++target;
    if (target == count) return -1;
  }
  // The old image goes before the new one is made, so the slot stays empty when Create fails.
  Free(target);
  GImage* image = GImage::Create(width, height, colourKey, type, pixels, plane);
  if (image == nullptr) return -1;
  images[target] = image;
  // Blocks the image allocated itself are remembered without a reference of
  // their own: they go when the image goes.
  if (pixels == nullptr) EnterBlock(image->GetPixelBlock());
  if (plane == nullptr) EnterBlock(image->GetPlaneBlock());
  return target;
}

void GImageSlots::EnterBlock(GMemBlock* block) {
  if (block == nullptr) return;
  for (int i = 0; i < 2 * count; ++i) {
    if (blocks[i] == nullptr) {
      // Only the pointer is written: cleared entries already have 0 in heldBlocks, so the store
      // will not release this block itself.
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
  // Entries of blocks that a slot image allocated hold no reference, so a count of 1 means the
  // image is the last holder.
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
  if (store == nullptr) return nullptr;
  store->slotCount = slotCount < 0 ? 0 : slotCount;
  // The block table comes first because the slots made by AllocateImageTable keep a pointer into
  // it.
  if (!store->AllocateBlockTable() || !store->AllocateImageTable(0)) {
    delete store;
    return nullptr;
  }
  return store;
}

bool GBitmapStore::AllocateBlockTable() {
  blocks = new (std::nothrow) GMemBlock*[BlockTableSize()]();
  heldBlocks = new (std::nothrow) uint8_t[BlockTableSize()]();
  return blocks != nullptr && heldBlocks != nullptr;
}

GBitmapStore::~GBitmapStore() {
  // Deleting the slots frees their images, and that clears entries in blocks and heldBlocks, so
  // both tables must still exist here.
  delete slots;
  if (images != nullptr) {
    for (int i = 0; i < fixedCount; ++i) delete images[i];
  }
  // Blocks a reload placed among the slots' entries hold references too.
  if (blocks != nullptr && heldBlocks != nullptr) {
    for (int i = 0; i < BlockTableSize(); ++i) {
      if (blocks[i] != nullptr && heldBlocks[i] && blocks[i]->Release()) blocks[i]->Destroy();
    }
  }
  delete[] images;
  delete[] heldBlocks;
  delete[] blocks;
}

GImage* GBitmapStore::GetImage(int index) const {
  return index >= 0 && index < fixedCount + slotCount ? images[index] : nullptr;
}

int GBitmapStore::PutImage(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
                           GMemBlock* plane, int slot) {
  return slots->Put(width, height, colourKey, type, pixels, plane, slot);
}

void GBitmapStore::FreeSlot(int slot) { slots->Free(slot); }

int GBitmapStore::FindByName(const char* name, int first, int last) const {
  const int total = fixedCount + slotCount;
  // In a table of 50, a last of 0xFFFF reads as -1 in 16 bits and the search ends at 50; a last of
  // 20 ends it after index 19.
  const int end = static_cast<int16_t>(last) < 0 || last > total ? total : last;
  for (int i = first < 0 ? 0 : first; i < end; ++i) {
    if (images[i] != nullptr && StrCompare(images[i]->name, name) == 0) return i;
  }
  char message[kPathSize];
  std::snprintf(message, sizeof message, "Cannot find bitmap %s", name);
  AlertBox(message);
  return -1;
}

void GBitmapStore::FreeRange(int first, int last) {
  if (first < 0) first = 0;
  const int total = fixedCount + slotCount;
  for (int i = first; i <= last && i < total; ++i) {
    GImage* image = images[i];
    if (image == nullptr) continue;
    if (i >= fixedCount) {
      slots->Free(i - fixedCount);
      continue;
    }
    // A block used by no other image leaves the table with this one. One
    // that only the image holds (an empty image's own) is in no entry.
    GMemBlock* pixels = image->GetPixelBlock();
    GMemBlock* plane = image->GetPlaneBlock();
    // The table and this image make 2. A plane shared by two images counts 3, so it survives the
    // first deletion and leaves with the second.
    if (pixels != nullptr && pixels->Count() == 2) DropBlockEntries(pixels);
    if (plane != nullptr && plane->Count() == 2) DropBlockEntries(plane);
    delete image;
    images[i] = nullptr;
  }
}

void GBitmapStore::ForgetBlock(const GMemBlock* block) {
  for (int i = 0; i < BlockTableSize(); ++i) {
    if (blocks[i] == block) {
      blocks[i] = nullptr;
      heldBlocks[i] = 0;
      return;
    }
  }
}

void GBitmapStore::DropBlockEntries(const GMemBlock* block) {
  for (int i = 0; i < BlockTableSize(); ++i) {
    if (blocks[i] != block) continue;
    // The image still holds its own reference, so this never destroys it.
    if (heldBlocks[i]) blocks[i]->Release();
    blocks[i] = nullptr;
    heldBlocks[i] = 0;
  }
}
