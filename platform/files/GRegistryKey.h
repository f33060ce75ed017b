#pragma once
// One open registry key with typed reads and writes. Every operation records
// in `failed` whether it worked; nothing is shown or logged, callers test the
// flag. The game keeps its screensaver settings here, the screensaver reads
// the game's folder, and the log's system report reads the machine's
// description.

#include <string>

#include "host/files/w32registry.h"

class GRegistryKey {
 public:
  GRegistryKey() = default;
  ~GRegistryKey();
  GRegistryKey(const GRegistryKey&) = delete;
  GRegistryKey& operator=(const GRegistryKey&) = delete;

  // Opens `path` below `root`; leading '\' and '/' are skipped. With `create`
  // the key and its missing levels are made; otherwise it must exist.
  void Open(HKEY root, const char* path, bool create, bool read_only);
  void Close();
  void DeleteValue(const char* name);

  // Reads up to 4 bytes into `value` and returns it (the caller's value when
  // nothing was read).
  int ReadDword(const char* name, int& value);
  // Reads up to `size` bytes; the buffer always ends in a zero, at the
  // reported length when that is below `size`, else at `size` - 1. Returns
  // the length the registry reported, which exceeds `size` when the value
  // does not fit (that case does not set `failed`).
  int ReadString(const char* name, char* buffer, int size);
  // Reads up to `size` bytes, unterminated; returns the reported length.
  int ReadBinary(const char* name, void* buffer, int size);
  // Stores the text without its terminating zero.
  void WriteString(const char* name, const char* text);
  void WriteBinary(const char* name, const void* data, int size);

  // The sub-key path as opened, without leading separators; null when closed.
  const char* SubKey() const { return key ? subKey.c_str() : nullptr; }

  HKEY root = nullptr;
  HKEY key = nullptr;
  int failed = 0;

 private:
  // Both set `failed`; Query returns the reported length, 0 on failure.
  int Query(const char* name, void* buffer, int size);
  void Write(const char* name, DWORD type, const void* data, int size);

  std::string subKey;
};
