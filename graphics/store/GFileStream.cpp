#include "graphics/store/GFileStream.h"

#include <cstdio>
#include <cstdlib>

#include "host/w32file.h"

namespace {
constexpr int64_t kLargestFile = 0x7FFFFFFF;
}

GFileStream::~GFileStream() { Free(); }

void GFileStream::Free() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
  SetBuffer(0, nullptr);
}

void GFileStream::OpenFile(const char* path) {
  Free();
  FILE* file = host::FOpen(path, "rb");
  if (file == nullptr) return;
  const int64_t length = host::FileLength(file);
  if (length > 0 && length < kLargestFile) {
    data_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (data_ != nullptr &&
        std::fread(data_, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length)) {
      size_ = static_cast<uint32_t>(length);
    } else {
      std::free(data_);
      data_ = nullptr;
    }
  }
  std::fclose(file);
  SetBuffer(size_, data_);
}
