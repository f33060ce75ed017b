/*
 * Reads numbered data files whole into memory and keeps them in an array whose first count entries
 * are in use. Load appends at the end and Unload fills the gap with the last entry, so the order
 * of entries can change. The cache owns the bytes and the folder copies, and a pointer from Load
 * is good until its entry is unloaded or the cache is destroyed.
 */
#include "graphics/store/GDataFileCache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/text/TextRoutines.h"
#include "platform/files/PlatformUtils.h"

namespace {

char* CopyText(const char* text) {
  const size_t length = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[length];
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

}  // namespace

GDataFileCache* GDataFileCache::Create(int32_t capacity) {
  if (capacity < 0) capacity = 0;
  Entry* entries = new (std::nothrow) Entry[capacity];
  if (entries == nullptr) return nullptr;
  auto* cache = new (std::nothrow) GDataFileCache(entries, capacity);
  if (cache == nullptr) delete[] entries;
  return cache;
}

int32_t GDataFileCache::Find(int32_t number, const char* folder) const {
  for (int32_t i = 0; i < count; ++i) {
    const Entry& entry = entries[i];
    if (entry.number != number) continue;
    if (folder == nullptr || (entry.folder != nullptr && StrCompare(entry.folder, folder) == 0)) return i;
  }
  return -1;
}

int GDataFileCache::Contains(int32_t number, const char* folder) const { return Find(number, folder) >= 0; }

// With a null folder the duplicate test goes by number alone, so a held "a/Data5.dat" also blocks
// "Data5.dat".
uint8_t* GDataFileCache::Load(int32_t number, int32_t* size, const char* folder) {
  // A file is never held twice.
  if (count >= capacity || Contains(number, folder)) return nullptr;
  char name[2048];
  if (folder != nullptr)
    std::snprintf(name, sizeof name, "%s/Data%d.dat", folder, number);
  else
    std::snprintf(name, sizeof name, "Data%d.dat", number);
  // Copied before the read, so a failure here leaves no file bytes to free.
  char* folderCopy = folder != nullptr ? CopyText(folder) : nullptr;
  if (folder != nullptr && folderCopy == nullptr) return nullptr;
  constexpr int32_t kNotOpened = INT32_MIN;
  // If this value survives the read, no length was reported and the caller's size stays untouched.
  int32_t length = kNotOpened;
  auto* bytes = reinterpret_cast<uint8_t*>(ReadWholeFile(name, &length));
  if (size != nullptr && length != kNotOpened) *size = length;
  if (bytes == nullptr) {
    delete[] folderCopy;
    return nullptr;
  }
  entries[count] = Entry{number, bytes, folderCopy};
  ++count;
  return bytes;
}

void GDataFileCache::Unload(int32_t number, const char* folder) {
  const int32_t i = Find(number, folder);
  if (i < 0) return;
  delete[] reinterpret_cast<char*>(entries[i].bytes);
  delete[] entries[i].folder;
  --count;
  // With three entries, unloading index 0 moves index 2 there; resetting the old place leaves each
  // pointer with one owner.
  entries[i] = entries[count];
  entries[count] = Entry();
}

void GDataFileCache::Clear() {
  for (int32_t i = 0; i < count; ++i) {
    delete[] reinterpret_cast<char*>(entries[i].bytes);
    delete[] entries[i].folder;
  }
  count = 0;
  delete[] entries;
  entries = nullptr;
  capacity = 0;
}
