/*
 * Puts one process-wide prefix in front of file names and loads whole files into new
 * zero-terminated buffers, joining, opening, measuring, allocating and reading in that order.
 */
#include "base/data/FileReading.h"

#include <cstring>
#include <new>

#include "host/core/Closers.h"
#include "host/files/w32file.h"

namespace {

char g_base_folder[kBaseFolderSize] = "";

}  // namespace

char* BaseFolder() { return g_base_folder; }

bool JoinBaseFolder(const char* name, char* out) {
  const size_t base_length = std::strlen(g_base_folder);
  const size_t name_length = std::strlen(name);
  // Equality is refused too: the terminator, copied along with the name below, needs the last
  // byte.
  if (base_length + name_length >= kBaseFolderSize) return false;
  std::memcpy(out, g_base_folder, base_length);
  std::memcpy(out + base_length, name, name_length + 1);
  return true;
}

int ReadFileBlock(FILE* file, void* buffer, size_t size) {
  // The size is passed as one item, so a partial read counts as 0 items.
  return std::fread(buffer, size, 1, file) == 1 ? 1 : 0;
}

char* ReadWholeFile(const char* name, int32_t* length) {
  char path[kBaseFolderSize];
  if (!JoinBaseFolder(name, path)) return nullptr;
  host::UniqueFile file(host::FOpen(path, "rb"));
  if (file == nullptr) return nullptr;
  const int64_t size = host::FileLength(file.get());
  const bool fits = size >= 0 && size < INT32_MAX;
  char* buffer = fits ? new (std::nothrow) char[static_cast<size_t>(size) + 1] : nullptr;
  if (buffer != nullptr && ReadFileBlock(file.get(), buffer, static_cast<size_t>(size)) == 1) {
    buffer[size] = '\0';
  } else {
    // An empty file ends here as well, since fread returns 0 for a size of 0.
    delete[] buffer;
    buffer = nullptr;
  }
  if (length != nullptr) *length = fits ? static_cast<int32_t>(size) : -1;
  return buffer;
}
