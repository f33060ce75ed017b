#pragma once
// Numbered resource files "Data%d.dat" ("<folder>/Data%d.dat" with a
// folder), read whole into memory and remembered by number and folder. A
// cache has a fixed number of entries; the picture loaders make one with room
// for a single file for each load. Files are looked for under the base folder.

#include <cstdint>

class GDataFileCache {
 public:
  // A cache with `capacity` empty entries, or null when out of memory.
  static GDataFileCache* Create(int32_t capacity);
  ~GDataFileCache() { Clear(); }
  GDataFileCache(const GDataFileCache&) = delete;
  GDataFileCache& operator=(const GDataFileCache&) = delete;

  // The bytes of file `number` (of `folder`, may be null), now held by the
  // cache and followed by one spare byte; null when the cache is full, holds
  // that file already, or the file is missing, empty or unreadable. `size`
  // (may be null) gets the file's length once it has opened.
  uint8_t* Load(int32_t number, int32_t* size, const char* folder);
  // Forgets the first entry with the number (and, when given, the folder)
  // and frees its bytes; the last entry moves into its place.
  void Unload(int32_t number, const char* folder);
  // 1 when an entry has the number and, when a folder is given, that folder
  // byte for byte; without a folder any entry with the number counts.
  int Contains(int32_t number, const char* folder) const;
  int32_t GetCount() const { return count; }

 private:
  struct Entry {
    int32_t number = 0;
    uint8_t* bytes = nullptr;
    char* folder = nullptr;
  };

  explicit GDataFileCache(Entry* entries, int32_t capacity) : entries(entries), capacity(capacity) {}
  // Frees every entry and the entry array.
  void Clear();
  // The index of the first entry in use that matches, or -1.
  int32_t Find(int32_t number, const char* folder) const;

  Entry* entries;
  int32_t capacity;
  int32_t count = 0;
};
