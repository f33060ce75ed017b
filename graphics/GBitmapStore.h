#pragma once
// The one table of every image the program draws, named by a 16-bit global
// index: the fixed images first, then the dynamic slots, in which images
// made at run time live (pictures, rendered text, scaled copies). Global
// index i names slot i - GetFixedCount() once i reaches the fixed count.
//
// Image blocks are shared and reference counted; the block table remembers
// every block the store handed out, so that a freed image's blocks can be
// found and reused.

#include <cstdint>

class GBitmapStore;
class GImage;
class GMemBlock;

class GImageSlots {
 public:
  GImageSlots(GImage** images, GMemBlock** blocks, GBitmapStore* store, int16_t count);
  GImageSlots(const GImageSlots&) = delete;
  GImageSlots& operator=(const GImageSlots&) = delete;
  ~GImageSlots() { FreeAll(); }

  // Makes an image over the given blocks (new ones where null) in `slot`,
  // replacing what it held, or in the first empty slot when `slot` is
  // negative. Returns the slot, or -1 when there is none (or no memory).
  int Put(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
          GMemBlock* plane, int slot);
  // Deletes the slot's image, if any.
  void Free(int slot);
  void FreeAll();
  // Null for an empty slot or one outside the table.
  GImage* GetImage(int slot) const;

 private:
  void EnterBlock(GMemBlock* block);

  GImage** images;
  GMemBlock** blocks;
  GBitmapStore* store;
  int16_t count;
};

class GBitmapStore {
 public:
  // A store without packed files: no fixed images and `slotCount` dynamic
  // slots, for images made at run time. Null when out of memory.
  static GBitmapStore* CreateEmpty(int16_t slotCount);
  GBitmapStore(const GBitmapStore&) = delete;
  GBitmapStore& operator=(const GBitmapStore&) = delete;
  ~GBitmapStore();

  // Null for an empty index and for one outside the table: a hidden sprite
  // may name frame -1.
  GImage* GetImage(int index) const;
  int16_t GetFixedCount() const { return fixedCount; }
  GImageSlots* GetSlots() const { return slots; }
  int PutImage(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
               GMemBlock* plane, int slot);
  void FreeSlot(int slot);

 private:
  friend class GImageSlots;
  GBitmapStore() = default;
  // The image table (fixed images, then slots) and the block table (the
  // records' blocks, then two per slot), all empty.
  bool AllocateTables(int16_t fixed, int16_t slotTotal);
  // Empties the first entry of the block table that holds the block.
  void ForgetBlock(const GMemBlock* block);

  GImageSlots* slots = nullptr;
  int16_t recordCount = 0;
  int16_t fixedCount = 0;
  int16_t slotCount = 0;
  GMemBlock** blocks = nullptr;
  GImage** images = nullptr;
};
