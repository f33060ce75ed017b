#pragma once
#include <cstdint>

#include "graphics/store/GInputStream.h"

// Reads a block of memory that someone else owns; re-aimed at each payload
// with SetBuffer, so one stream serves a whole file of pictures.
class GMemoryStream : public GInputStream {
 public:
  // The stream reads `data` (not copied, not owned) from its first byte on.
  void SetBuffer(uint32_t size, const uint8_t* data);

  int32_t Read(uint8_t* buffer, int32_t maximum, int32_t* end) override;

 private:
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
};
