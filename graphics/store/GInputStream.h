#pragma once
#include <cstdint>

// A source of bytes read front to back. The JPEG decoder reads its whole input
// through this: packed-file payloads, resource files and picture files alike.
class GInputStream {
 public:
  virtual ~GInputStream() = default;

  // Copies up to `maximum` bytes into `buffer` and returns how many were
  // copied, or -1 when the source failed. Sets *end to 1 once the read
  // position has reached the end of the data, else to 0.
  virtual int32_t Read(uint8_t* buffer, int32_t maximum, int32_t* end) = 0;
};
