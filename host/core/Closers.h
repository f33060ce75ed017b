#pragma once
// Owners for what C functions hand over: a FILE* from host::FOpen (or fopen)
// and a buffer from malloc. Whoever takes one holds it in these, so every
// early return closes or frees it.

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
// An open file, closed when it goes. Where a failed close must be reported
// (a file written), close it with CloseFile instead.
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// Closes the file now; false when it was not open or the close failed (the
// data written may not have reached the disk).
inline bool CloseFile(UniqueFile& file) {
  FILE* f = file.release();
  return f != nullptr && std::fclose(f) == 0;
}

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
// A block from malloc, freed when it goes.
template <typename T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace host
