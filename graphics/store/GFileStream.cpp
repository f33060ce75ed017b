/*
 * Loads a whole file into a block it owns and aims the inherited memory stream at it. Free also
 * detaches that stream, which keeps its own pointer to the block.
 */
#include "graphics/store/GFileStream.h"

#include <cstdio>
#include <cstdlib>

#include "host/core/Closers.h"
#include "host/files/w32file.h"

namespace {
constexpr int64_t kLargestFile = 0x7FFFFFFF;
}

GFileStream::~GFileStream() { Free(); }

void GFileStream::Free() {
  data_.reset();
  size_ = 0;
  SetBuffer(0, nullptr);
}

void GFileStream::OpenFile(const char* path) {
  Free();
  const host::UniqueFile file(host::FOpen(path, "rb"));
  if (file == nullptr) return;
  const int64_t length = host::FileLength(file.get());
  if (length > 0 && length < kLargestFile) {
    data_.reset(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length))));
    if (data_ != nullptr &&
        std::fread(data_.get(), 1, static_cast<size_t>(length), file.get()) == static_cast<size_t>(length)) {
      // Set after a complete read only; otherwise SetBuffer below gets 0 and null.
      size_ = static_cast<uint32_t>(length);
    } else {
      data_.reset();
    }
  }
  SetBuffer(size_, data_.get());
}
