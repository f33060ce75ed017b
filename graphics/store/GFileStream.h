#pragma once
#include <cstdint>

#include "graphics/store/GMemoryStream.h"
#include "host/core/Closers.h"

// A whole file read into memory and handed out front to back, exactly as a
// memory stream would; the picture loader feeds the JPEG decoder with it.
class GFileStream : public GMemoryStream {
 public:
  GFileStream() = default;
  GFileStream(const GFileStream&) = delete;
  GFileStream& operator=(const GFileStream&) = delete;
  ~GFileStream() override;

  // Frees what was read before, then reads the file (any path, through the
  // host's file layer) in one read. A missing, unreadable or empty file, or
  // one of 2 GB or more, leaves the stream without data.
  void OpenFile(const char* path);
  const uint8_t* GetData() const { return data_.get(); }
  uint32_t GetSize() const { return size_; }

 private:
  void Free();

  host::MallocPtr<uint8_t> data_;
  uint32_t size_ = 0;
};
