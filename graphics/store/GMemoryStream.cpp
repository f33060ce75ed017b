/*
 * Hands out a borrowed block piece by piece, keeping position_ at or below size_ so that the
 * subtraction in Read cannot wrap.
 */
#include "graphics/store/GMemoryStream.h"

#include <cstring>

void GMemoryStream::SetBuffer(uint32_t size, const uint8_t* data) {
  data_ = data;
  size_ = data ? size : 0;
  position_ = 0;
}

int32_t GMemoryStream::Read(uint8_t* buffer, int32_t maximum, int32_t* end) {
  uint32_t count = 0;
  if (maximum > 0 && position_ < size_) {
    count = size_ - position_;
    // With 2 bytes left and a maximum of 4, count stays 2.
    if (count > static_cast<uint32_t>(maximum)) count = static_cast<uint32_t>(maximum);
    std::memcpy(buffer, data_ + position_, count);
    position_ += count;
  }
  *end = position_ >= size_ ? 1 : 0;
  return static_cast<int32_t>(count);
}
