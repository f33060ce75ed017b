/*
 * Unscrambles a resource file while it is read. Open has the cache load the bytes and derives the
 * first key; Read then advances key and position together, so the bytes must be taken in order.
 * The cache owns the bytes, and Close unloads them before forgetting the pointer.
 */
#include "graphics/store/GResourceStream.h"

#include <cstring>
#include <new>

#include "graphics/store/GDataFileCache.h"

GResourceStream* GResourceStream::Create(int32_t capacity) {
  GDataFileCache* cache = GDataFileCache::Create(capacity);
  if (cache == nullptr) return nullptr;
  auto* stream = new (std::nothrow) GResourceStream(cache);
  if (stream == nullptr) delete cache;
  return stream;
}

GResourceStream::~GResourceStream() {
  delete cache;
  delete[] folder;
}

int GResourceStream::Open(int32_t number, const char* folderName) {
  // Frees the previous entry first; a full cache, or one still holding this file, would refuse the
  // load.
  Close();
  data = cache->Load(number, &size, folderName);
  if (data == nullptr) {
    size = 0;
    return 0;
  }
  key = static_cast<uint8_t>(~data[0]);
  position = 0;
  if (folderName != nullptr) {
    const size_t length = std::strlen(folderName) + 1;
    folder = new (std::nothrow) char[length];
    if (folder != nullptr) std::memcpy(folder, folderName, length);
  }
  openNumber = number;
  return 1;
}

uint8_t GResourceStream::NextKey(uint8_t key) {
  int t = 2 * key;
  // Key 3 doubles to 6 and gives 8; key 5 doubles to 10, which leaves 1 modulo 9, and gives 11.
  t += t % 9 == 1 ? 1 : 2;
  return static_cast<uint8_t>(t % 256);
}

int32_t GResourceStream::Read(uint8_t* buffer, int32_t maximum, int32_t* end) {
  int32_t count = size - position;
  if (count > maximum) count = maximum;
  if (data == nullptr || count < 0) count = 0;
  for (int32_t i = 0; i < count; ++i) {
    buffer[i] = data[position + i] ^ key;
    key = NextKey(key);
  }
  position += count;
  *end = position >= size ? 1 : 0;
  return count;
}

void GResourceStream::Close() {
  if (openNumber != -1 && cache->Contains(openNumber, folder)) cache->Unload(openNumber, folder);
  delete[] folder;
  folder = nullptr;
  data = nullptr;
  size = 0;
  position = 0;
  openNumber = -1;
}
