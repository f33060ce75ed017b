// The packed bitmap files: the start-up load and the range reload of
// GBitmapStore.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/jpeg/JpegLines.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GMemoryStream.h"
#include "graphics/store/LittleEndian.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "graphics/surface/GMemBlock.h"
#include "host/core/Closers.h"
#include "host/window/EndRequest.h"
#include "host/window/w32cursor.h"
#include "host/files/w32file.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/PlatformUtils.h"

namespace {

using RecordHeader = GBitmapStore::RecordHeader;

// Byte 0 is the type, 2 the width, 4 the height, 6 the param and 10 to 29 the name; byte 1 is read
// but not used.
constexpr int kHeaderSize = 30;
constexpr uint32_t kJpegLimit = 0x100000;
constexpr uint8_t kJpegKey = 0x5D;
// The decoder reads no larger picture, so a JPEG record claiming more can
// never be filled.
constexpr uint32_t kJpegSideLimit = 8192;
// The index holds its two counts and nothing else.
constexpr int64_t kIndexSize = 4;

// Whether the index at `path` has the length of an index; a longer or
// shorter file is garbage whose counts mean nothing.
bool IndexIsWhole(const char* path) {
  const host::UniqueFile file(host::FOpen(path, "rb"));
  return file != nullptr && host::FileLength(file.get()) == kIndexSize;
}

// Records with a palette before their indexes.
bool IsIndexedRecord(uint8_t type) { return type >= dmIndexed && type <= dmIndexedPlane; }
// Records of 24-bit colours; the others hold one byte per pixel.
bool IsColourRecord(uint8_t type) { return type < dmTablePlane || type == dmLighten; }

// Types whose records take a fixed index, whether or not they make an image.
bool TakesIndex(uint8_t type) { return type <= dmIndexedPlaneAlpha && type != dmSelfDrawn; }
// A type outside this list may still be counted by TakesIndex. MakeFixedImages passes over its
// record, so the images close up and the spare indexes stay null at the end of the fixed part.
bool MakesImage(uint8_t type) {
  switch (type) {
    case dmOpaque:
    case dmColourKey:
    case dmPlane:
    case dmTablePlane:
    case dmDarken:
    case dmIndexed:
    case dmIndexedColourKey:
    case dmIndexedPlane:
      return true;
    default:
      return false;
  }
}

// One data file being read; the JPEG scratch buffer, decoder and stream serve
// every record of every file of one load.
struct RecordReader {
  host::UniqueFile file;
  int64_t left = 0;  // bytes of the file not used yet
  std::unique_ptr<uint8_t[]> scratch{new (std::nothrow) uint8_t[kJpegLimit]};
  GJpegDecoderHolder decoder;
  GMemoryStream stream;
  const char* path = "";  // of the file being read, for the message that ends the process

  bool Read(void* buffer, uint64_t size) {
    if (static_cast<int64_t>(size) > left) return false;
    left -= static_cast<int64_t>(size);
    return size == 0 || ReadFileBlock(file.get(), buffer, size) == 1;
  }
  // fseek can succeed past the end of a file, so the check against left is what finds a payload
  // cut short.
  bool Skip(uint64_t size) {
    if (static_cast<int64_t>(size) > left) return false;
    left -= static_cast<int64_t>(size);
    return std::fseek(file.get(), static_cast<long>(size), SEEK_CUR) == 0;
  }
};

// After kRead and kRefused the file stands at the next record and reading goes on; after
// kTruncated the rest of the file is given up.
enum class RecordResult { kRead, kRefused, kTruncated };

// rest must count all the record's unread bytes, pad included, or the next header would be read
// from the wrong place.
RecordResult Refuse(RecordReader& reader, RecordHeader& header, uint64_t rest) {
  header.refused = true;
  return reader.Skip(rest) ? RecordResult::kRefused : RecordResult::kTruncated;
}

// A JPEG payload is decoded at once into a 24-bit block; the record then
// stands for an image of type dmOpaque (rtJpeg) or dmPlane (rtJpegPlane).
RecordResult ReadJpegRecord(RecordReader& reader, RecordHeader& header, GMemBlock** block) {
  uint8_t field[4];
  if (!reader.Read(field, 4)) return RecordResult::kTruncated;
  const uint32_t length = ReadLe32(field);
  if (length > kJpegLimit) EndForDamagedFile(reader.path, "Jpeg data too big!", 100);
  // A payload of odd length is followed by one filler byte: 1001 bytes take 1002 in the file.
  const uint32_t pad = length & 1;
  // Set before any refusal, so that a refused JPEG record still passes MakesImage and keeps its
  // index.
  header.type = header.type == rtJpeg ? dmOpaque : dmPlane;
  if (header.width > kJpegSideLimit || header.height > kJpegSideLimit || reader.scratch == nullptr)
    return Refuse(reader, header, length + pad);
  if (!reader.Read(reader.scratch.get(), length) || !reader.Skip(pad)) return RecordResult::kTruncated;

  uint8_t* data = reader.scratch.get();
  for (uint32_t i = 0; i < length; ++i) data[i] ^= kJpegKey;
  reader.stream.SetBuffer(length, data);
  const bool begun = reader.decoder.Begin(&reader.stream) == 0;
  // A picture of another size than the header's would not fit its block.
  if (begun && (reader.decoder.GetWidth() != header.width || reader.decoder.GetHeight() != header.height)) {
    header.refused = true;
    return RecordResult::kRefused;
  }
  header.blockSize = GImage::ColourBlockSize(header.width, header.height);
  *block = GMemBlock::Create(header.blockSize, nullptr);
  if (*block == nullptr) {
    header.refused = true;
    return RecordResult::kRefused;
  }
  // An undecodable payload leaves its image black.
  if (begun) StoreJpegLines(reader.decoder, (*block)->GetData(), header.width, header.height);
  return RecordResult::kRead;
}

// Reads the header, then works out two sizes for a record that is not a JPEG: payload, the bytes
// the file holds, and size, the bytes the block needs. The block is made only once the payload is
// known to lie within the file, so a false width or height does not lead to a huge allocation.
RecordResult ReadRecord(RecordReader& reader, RecordHeader& header, GMemBlock** block) {
  uint8_t raw[kHeaderSize];
  if (!reader.Read(raw, kHeaderSize)) return RecordResult::kTruncated;
  header.type = raw[0];
  header.width = ReadLe16(raw + 2);
  header.height = ReadLe16(raw + 4);
  header.param = ReadLe32(raw + 6);
  // The array has 21 bytes and starts zeroed, so a name that fills all 20 still ends in a zero.
  std::memcpy(header.name, raw + 10, 20);
  if (IsJpegRecord(header.type)) return ReadJpegRecord(reader, header, block);

  const uint64_t n = static_cast<uint64_t>(header.width) * header.height;
  // Three times n is odd exactly when n is, so one pad serves both kinds: 5 x 3 pixels take 15 or
  // 45 bytes, and one more either way.
  const uint64_t pad = n & 1;
  // Images are at most 32767 pixels wide and high.
  const bool fits = header.width <= INT16_MAX && header.height <= INT16_MAX;
  uint64_t payload = IsColourRecord(header.type) ? n * 3 : n;
  uint64_t size = IsColourRecord(header.type) ? GImage::ColourBlockSize(header.width, header.height)
                                              : GImage::PlaneBlockSize(header.width, header.height);
  uint16_t paletteLength = 0;
  if (IsIndexedRecord(header.type)) {
    uint8_t field[2];
    if (!reader.Read(field, 2)) return RecordResult::kTruncated;
    paletteLength = ReadLe16(field);
    // The length counts its own two bytes. For 10 x 4 pixels and a length of 1026, the palette is
    // 1024 bytes, the payload 1064 and the block 40 + 10 + 1 + 1026 = 1077.
    const uint64_t palette = paletteLength >= 2 ? paletteLength - 2 : 0;
    // The indexed blitters read a palette of 256 colours.
    if (paletteLength < GImage::kIndexedHeaderSize) return Refuse(reader, header, n + palette + pad);
    payload = n + palette;
    size = n + header.width + 1 + paletteLength;
  }
  // A picture with too long a side is stepped over and refused; one of allowed size whose bytes
  // run past the end of the file is truncated.
  if (!fits || static_cast<int64_t>(payload + pad) > reader.left) {
    return fits ? RecordResult::kTruncated : Refuse(reader, header, payload + pad);
  }
  *block = GMemBlock::Create(size, nullptr);
  if (*block == nullptr) return Refuse(reader, header, payload + pad);
  header.blockSize = size;
  uint8_t* target = (*block)->GetData();
  if (IsIndexedRecord(header.type)) {
    target[0] = static_cast<uint8_t>(paletteLength);
    target[1] = static_cast<uint8_t>(paletteLength >> 8);
    target += 2;
  }
  // On failure the block stays in *block, and ReadDataFiles gives it up.
  if (!reader.Read(target, payload) || !reader.Skip(pad)) return RecordResult::kTruncated;
  return RecordResult::kRead;
}

}  // namespace

GBitmapStore* GBitmapStore::Create(const char* folder, int memCount, int loadCount) {
  if (memCount < 0 || memCount > INT16_MAX || loadCount < 0 || 2 * loadCount > INT16_MAX) return nullptr;
  auto* store = new (std::nothrow) GBitmapStore;
  if (store != nullptr && !store->Load(folder, memCount, loadCount)) {
    delete store;
    return nullptr;
  }
  return store;
}

// The order matters: slotCount and recordCount give the size of the block table, the slots need
// that table, and the records must all be read before the first image is made. A store that fails
// midway is deleted by Create.
int GBitmapStore::Load(const char* given, int memCount, int loadCount) {
  slotCount = static_cast<int16_t>(memCount);
  int16_t fileCount = 0;
  int16_t indexCount = 0;
  if (!SetFolder(given) || !ReadIndex(&fileCount, &indexCount)) {
    char message[kPathSize + 32];
    std::snprintf(message, sizeof message, hasFolder ? "%s\\bmst.bin not found!" : "%sbmst.bin not found!",
                  folder);
    ShowCursor(TRUE);
    char index[kPathSize];
    ComposePath(index, "bmst.bin");
    EndForDamagedFile(index, message, 255);
  }
  if (indexCount == 0 && memCount == 0 && loadCount == 0) host::EndProcessNow(255);
  const int reserved = loadCount != 0 ? 2 * loadCount : indexCount;
  // An index count from 0x8000 up reads as negative in 16 bits and fails the load.
  if (reserved < 0) return 0;
  recordCount = static_cast<int16_t>(reserved);
  std::unique_ptr<RecordHeader[]> headers(new (std::nothrow) RecordHeader[reserved]);
  if (headers == nullptr || !AllocateBlockTable()) return 0;
  if (ReadDataFiles(fileCount, headers.get(), blocks, reserved) != indexCount) NoteDamaged("bmst.bin");
  // Marked before the steps that can still fail, so that the destructor then releases the blocks
  // already read.
  for (int r = 0; r < reserved; ++r) heldBlocks[r] = blocks[r] != nullptr;

  int fixed = 0;
  for (int r = 0; r < reserved; ++r) fixed += TakesIndex(headers[r].type);
  if (fixed < loadCount) fixed = loadCount;
  if (fixed + memCount > INT16_MAX || !AllocateImageTable(static_cast<int16_t>(fixed))) return 0;
  MakeFixedImages(headers.get(), blocks, reserved, 0, fixedCount - 1, nullptr);
  return 1;
}

// ReadIndex, ReadDataFiles and NoteDamaged build their paths from what is set here, so this must
// run first. snprintf returns the length it wanted, so a result of sizeof folder or more means the
// text was cut.
bool GBitmapStore::SetFolder(const char* given) {
  hasFolder = given != nullptr;
  const int length =
      std::snprintf(folder, sizeof folder, "%s%s", BaseFolder(), given != nullptr ? given : "");
  return length >= 0 && static_cast<size_t>(length) < sizeof folder;
}

bool GBitmapStore::ComposePath(char* out, const char* file) const {
  const int length = std::snprintf(out, kPathSize, hasFolder ? "%s\\%s" : "%s%s", folder, file);
  return length >= 0 && length < static_cast<int>(kPathSize);
}

int GBitmapStore::ReadIndex(int16_t* fileCount, int16_t* indexCount) const {
  char path[kPathSize];
  if (!ComposePath(path, "bmst.bin")) return 0;
  const host::UniqueFile file(host::FOpen(path, "rb"));
  if (file == nullptr) return 0;
  uint8_t raw[4];
  const bool read = ReadFileBlock(file.get(), raw, 2) == 1 && ReadFileBlock(file.get(), raw + 2, 2) == 1;
  if (!read) return 0;
  *fileCount = static_cast<int16_t>(ReadLe16(raw));
  *indexCount = static_cast<int16_t>(ReadLe16(raw + 2));
  return 1;
}

void GBitmapStore::NoteDamaged(const char* file) const {
  // A path that does not fit leaves cut text in the buffer, which would pass for the name of a
  // damaged file, so it is cleared.
  if (damagedFile[0] == '\0' && !ComposePath(damagedFile, file)) damagedFile[0] = '\0';
}

// r runs on across the files: if bmdt0.bin holds 100 records, the first of bmdt1.bin is record
// 100. Once count is reached the remaining files are still opened, and a missing one still ends
// the process.
int GBitmapStore::ReadDataFiles(int16_t fileCount, RecordHeader* headers, GMemBlock** recordBlocks,
                                int count) const {
  RecordReader reader;
  int r = 0;
  for (int j = 0; j < fileCount; ++j) {
    char name[32];
    char path[kPathSize];
    std::snprintf(name, sizeof name, "bmdt%d.bin", j);
    const bool composed = ComposePath(path, name);
    reader.file.reset(composed ? host::FOpen(path, "rb") : nullptr);
    if (reader.file == nullptr) {
      char message[kPathSize + 32];
      std::snprintf(message, sizeof message, "Cannot open file %s", path);
      // A damaged index may count data files that never were: it is the
      // file to name then.
      char index[kPathSize];
      const bool blameIndex = ComposePath(index, "bmst.bin") && !IndexIsWhole(index);
      EndForDamagedFile(blameIndex ? index : path, message, 255);
    }
    reader.path = path;
    reader.left = host::FileLength(reader.file.get());
    // Records past the reserved headers, and whatever follows a record that
    // runs past the end of its file, are not read.
    while (reader.left > 0 && r < count) {
      const RecordResult result = ReadRecord(reader, headers[r], &recordBlocks[r]);
      if (result == RecordResult::kTruncated) {
        if (recordBlocks[r] != nullptr && recordBlocks[r]->Release()) recordBlocks[r]->Destroy();
        recordBlocks[r] = nullptr;
        // r does not advance, so the first record of the next file takes this place and must find
        // a fresh header and no block.
        headers[r] = RecordHeader();
        NoteDamaged(name);
        break;
      }
      // This reference is separate from those the images take: after a load the block table keeps
      // it, after a reload PlaceReloadedBlocks hands it on or gives it up.
      if (recordBlocks[r] != nullptr) recordBlocks[r]->AddRef();
      ++r;
    }
    reader.file.reset();
  }
  return r;
}

// blocks, recordCount and slotCount must be set by now. The slots work on the tail of the same
// arrays: with 100 fixed images, slot 3 is images[103], and its blocks are entered behind those of
// the records.
bool GBitmapStore::AllocateImageTable(int16_t fixed) {
  fixedCount = fixed;
  images = new (std::nothrow) GImage*[fixedCount + slotCount]();
  if (images == nullptr) return false;
  slots = new (std::nothrow) GImageSlots(images + fixedCount, blocks + recordCount, this, slotCount);
  return slots != nullptr;
}

GImage* GBitmapStore::MakeRecordImage(const RecordHeader* headers, GMemBlock* const* recordBlocks, int count,
                                      int r) {
  const RecordHeader& header = headers[r];
  if (header.refused) return nullptr;
  const auto width = static_cast<int16_t>(header.width);
  const auto height = static_cast<int16_t>(header.height);
  if (IsPlaneOnlyType(header.type))
    return GImage::Create(width, height, 0, header.type, nullptr, recordBlocks[r]);
  if (!NeedsPlaneRecord(header.type))
    return GImage::Create(width, height, header.param, header.type, recordBlocks[r], nullptr);
  // The plane record must exist and cover the image.
  const uint32_t p = header.param;
  // For these types param is the number of the plane's record, not a colour key. It may name a
  // record after r.
  if (p >= static_cast<uint32_t>(count) || recordBlocks[p] == nullptr ||
      headers[p].blockSize < GImage::PlaneBlockSize(width, height))
    return nullptr;
  return GImage::Create(width, height, 0, header.type, recordBlocks[r], recordBlocks[p]);
}

// k advances even when no image could be made, so a refused record leaves a null and the later
// images keep their indexes. Records left over once last is filled make no image.
void GBitmapStore::MakeFixedImages(const RecordHeader* headers, GMemBlock* const* recordBlocks, int count,
                                   int first, int last, bool* used) {
  int k = first;
  for (int r = 0; r < count && k <= last; ++r) {
    if (!MakesImage(headers[r].type)) continue;
    GImage* image = MakeRecordImage(headers, recordBlocks, count, r);
    if (image != nullptr) {
      image->SetName(headers[r].name);
      if (used != nullptr) {
        used[r] = true;
        if (NeedsPlaneRecord(headers[r].type)) used[headers[r].param] = true;
      }
    }
    images[k++] = image;
  }
}

int GBitmapStore::ReloadRange(const char* given, int first, int last) {
  if (first < 0 || first > fixedCount) return 0;
  int16_t fileCount = 0;
  int16_t indexCount = 0;
  const bool fits = SetFolder(given);
  if (!fits || !ReadIndex(&fileCount, &indexCount) || indexCount <= 0) {
    char path[kPathSize];
    ComposePath(path, "bmst.bin");
    EndForDamagedFile(path, nullptr, 255);
  }
  if (last < first) last = first + indexCount;
  if (last >= fixedCount) last = fixedCount - 1;
  // Freed before the new blocks are placed, so the entries of blocks that no other image uses are
  // open to PlaceReloadedBlocks.
  FreeRange(first, last);

  std::unique_ptr<RecordHeader[]> headers(new (std::nothrow) RecordHeader[indexCount]);
  std::unique_ptr<GMemBlock*[]> recordBlocks(new (std::nothrow) GMemBlock*[indexCount]());
  std::unique_ptr<bool[]> used(new (std::nothrow) bool[indexCount]());
  if (headers == nullptr || recordBlocks == nullptr || used == nullptr) return 0;
  if (ReadDataFiles(fileCount, headers.get(), recordBlocks.get(), indexCount) < indexCount) NoteDamaged("bmst.bin");
  MakeFixedImages(headers.get(), recordBlocks.get(), indexCount, first, last, used.get());
  PlaceReloadedBlocks(recordBlocks.get(), used.get(), indexCount);
  return 1;
}

// Hands on the one reference ReadDataFiles took for each block, so it must follow MakeFixedImages,
// which fills used and gives the images their own. entry only moves forward and may run into the
// slots' part of the table, where heldBlocks tells these blocks from those the slot images
// allocated.
void GBitmapStore::PlaceReloadedBlocks(GMemBlock** recordBlocks, const bool* used, int count) {
  int entry = 0;
  for (int r = 0; r < count; ++r) {
    GMemBlock* block = recordBlocks[r];
    if (block == nullptr) continue;
    while (used[r] && entry < BlockTableSize() && blocks[entry] != nullptr) ++entry;
    if (used[r] && entry < BlockTableSize()) {
      blocks[entry] = block;
      heldBlocks[entry] = 1;
      continue;
    }
    // Unused, or no free entry left: the images (if any) keep their own
    // references and the block goes with the last of them.
    if (block->Release()) block->Destroy();
  }
}
