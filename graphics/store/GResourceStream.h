#pragma once
// A scrambled resource file "Data%d.dat" delivered as plain bytes to the JPEG
// decoder. Stored byte i is XORed with key i: key 0 is the complement of the
// file's first byte (so the first plain byte is always 0xFF, as a JPEG
// stream begins) and each next key follows from the one before (NextKey).

#include <cstdint>

#include "graphics/store/GInputStream.h"

class GDataFileCache;

class GResourceStream : public GInputStream {
 public:
  // A stream with no file open and its own cache of `capacity` files; null
  // when out of memory.
  static GResourceStream* Create(int32_t capacity);
  ~GResourceStream() override;
  GResourceStream(const GResourceStream&) = delete;
  GResourceStream& operator=(const GResourceStream&) = delete;

  // Reads file `number` of `folder` (may be null) and starts delivering it
  // from its first byte; 1 when read, 0 when missing, empty or unreadable.
  int Open(int32_t number, const char* folder);
  int32_t Read(uint8_t* buffer, int32_t maximum, int32_t* end) override;
  // Lets go of the open file.
  void Close();

  // The key that follows `key`; writers of these files scramble with it.
  static uint8_t NextKey(uint8_t key);

 private:
  explicit GResourceStream(GDataFileCache* cache) : cache(cache) {}

  GDataFileCache* cache;
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t position = 0;
  int32_t openNumber = -1;
  char* folder = nullptr;
  uint8_t key = 0;
};
