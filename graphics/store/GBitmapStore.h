#pragma once
// The one table of every image the program draws, named by a 16-bit global
// index: the fixed images read from a folder's packed bitmap files ("bmst.bin"
// and "bmdt%d.bin") first, then the dynamic slots, in which images made at
// run time live (pictures, rendered text, scaled copies). Global index i names
// slot i - GetFixedCount() once i reaches the fixed count.
//
// Image blocks are shared and reference counted. The block table remembers
// every block the store handed out: the blocks read from the packed files
// (each holding one reference of the table's own) and the blocks that slot
// images allocated for themselves (held without one), so that a freed image's
// blocks can be found and their entries reused.
//
// Packed files that cannot be read at all end the process: a missing index
// or data file with exit code 255, a JPEG payload over 1 MB with 100, each
// after the box that names the damaged file (platform/files/DamagedFile.h).
// Records that break the format's limits are refused one by one: their index
// stays empty (GetImage gives null). Files that are read only in part (a
// record cut short, or not as many records as the index counts) are noted:
// GetDamagedFile names the first.

#include <cstddef>
#include <cstdint>

#include "base/data/FileReading.h"

class GBitmapStore;
class GImage;
class GMemBlock;

class GImageSlots {
 public:
  GImageSlots(GImage** images, GMemBlock** blocks, GBitmapStore* store, int16_t count);
  GImageSlots(const GImageSlots&) = delete;
  GImageSlots& operator=(const GImageSlots&) = delete;
  ~GImageSlots() { FreeAll(); }

  // Makes an image over the given blocks (new, cleared ones where null) in
  // `slot`, replacing what it held, or in the first empty slot when `slot` is
  // negative (its low 16 bits are read, so 0x8000 and up ask for a free one
  // too). Returns the slot, or -1 when there is no such slot or none is free
  // (nothing changes then) or memory ran out.
  int Put(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
          GMemBlock* plane, int slot);
  // Deletes the slot's image, if any, and empties the slot.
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
  // One record header of a packed data file, as read.
  struct RecordHeader {
    uint8_t type = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t param = 0;
    char name[21] = {};
    size_t blockSize = 0;  // bytes of the record's block, 0 when it has none
    bool refused = false;  // broke the format's limits: makes no image, keeps its index
  };

  // Loads the packed files of `folder` (null: the working folder) with
  // `memCount` dynamic slots; with a `loadCount` above 0, 2 x loadCount
  // record headers are reserved whatever "bmst.bin" says and the fixed part
  // holds at least loadCount indexes. Null when memory runs out or the counts
  // do not fit 16-bit indexes. Does not return when the files are missing.
  static GBitmapStore* Create(const char* folder, int memCount, int loadCount);
  // A store without packed files: no fixed images and `slotCount` dynamic
  // slots. Null when out of memory.
  static GBitmapStore* CreateEmpty(int16_t slotCount);
  GBitmapStore(const GBitmapStore&) = delete;
  GBitmapStore& operator=(const GBitmapStore&) = delete;
  ~GBitmapStore();

  // 1 when "bmst.bin" of the current folder gave both numbers, else 0.
  int ReadIndex(int16_t* fileCount, int16_t* recordCount) const;
  // Reads the data files 0..fileCount-1 of the current folder into `count`
  // headers and their blocks (one reference each), record r at r; records
  // beyond `count` are not read. Returns the number of records read; a data
  // file that ends inside a record is noted as damaged.
  int ReadDataFiles(int16_t fileCount, RecordHeader* headers, GMemBlock** recordBlocks, int count) const;

  // Null for an empty index and for one outside the table: a hidden sprite
  // may name frame -1.
  GImage* GetImage(int index) const;
  int16_t GetFixedCount() const { return fixedCount; }
  GImageSlots* GetSlots() const { return slots; }
  int PutImage(int16_t width, int16_t height, uint32_t colourKey, uint8_t type, GMemBlock* pixels,
               GMemBlock* plane, int slot);
  void FreeSlot(int slot);

  // The global index of the first image from `first` on, below `last` (to the
  // end of the table when `last` is negative in 16 bits), whose name is
  // `name` byte for byte. Otherwise "Cannot find bitmap <name>" goes to the
  // Alert box and the result is -1.
  int FindByName(const char* name, int first, int last) const;
  // Deletes the images of the global indexes first..last, and the blocks
  // that only they used.
  void FreeRange(int first, int last);
  // Replaces the fixed images first..last with those of another folder's
  // packed files: a last below first means first + the folder's record
  // count, and last stops at the end of the fixed part. 0 (and nothing
  // changes) when first is negative or above the fixed count, else 1. Does
  // not return when that folder's files are missing or list no record.
  int ReloadRange(const char* folder, int first, int last);
  // The path of the first packed file that was read only in part (a data
  // file ending inside a record, or an index counting other than the records
  // there are) since the store was made; empty when every file was whole.
  const char* GetDamagedFile() const { return damagedFile; }

 private:
  friend class GImageSlots;
  GBitmapStore() = default;
  int Load(const char* folder, int memCount, int loadCount);
  // The block table (the records' blocks, then two per slot) and the image
  // table (the fixed images, then the slots) with its slots, all empty.
  bool AllocateBlockTable();
  bool AllocateImageTable(int16_t fixed);
  int BlockTableSize() const { return recordCount + 2 * slotCount; }
  // False when the base folder and `given` do not fit a path buffer.
  bool SetFolder(const char* given);
  // "<folder>\<file>", or the file alone without a folder; false when it
  // does not fit a path buffer.
  bool ComposePath(char* out, const char* file) const;
  // Notes `file` of the current folder as damaged unless a file was already.
  void NoteDamaged(const char* file) const;
  // The image of record r, or null when it is refused or its plane record
  // is missing or too small.
  static GImage* MakeRecordImage(const RecordHeader* headers, GMemBlock* const* recordBlocks, int count,
                                 int r);
  // Gives the image-making records of a folder the indexes first..last in
  // record order; `used` (may be null) marks the records whose blocks the
  // images took.
  void MakeFixedImages(const RecordHeader* headers, GMemBlock* const* recordBlocks, int count, int first,
                       int last, bool* used);
  // Empties the first entry of the block table that holds the block.
  void ForgetBlock(const GMemBlock* block);
  // Lets every entry that holds the block give it up.
  void DropBlockEntries(const GMemBlock* block);
  void PlaceReloadedBlocks(GMemBlock** recordBlocks, const bool* used, int count);

  GImageSlots* slots = nullptr;
  int16_t recordCount = 0;
  int16_t fixedCount = 0;
  int16_t slotCount = 0;
  static constexpr size_t kPathSize = kBaseFolderSize;
  char folder[kPathSize] = {};  // base folder + the folder of the load under way
  bool hasFolder = false;       // false: the files lie in the base folder itself
  mutable char damagedFile[kPathSize] = {};
  GMemBlock** blocks = nullptr;
  uint8_t* heldBlocks = nullptr;  // per block entry: 1 when it holds a reference of its own
  GImage** images = nullptr;
};
