#include "host/draw/w32bmp.h"

#include <SDL.h>

#include <cstdlib>

namespace host {

namespace {

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int Le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// The sides the header declares (a negative height is a top-down picture);
// false when the bytes are too short for a header.
bool DeclaredSides(const uint8_t* bytes, size_t size, int64_t* width, int64_t* height) {
  constexpr size_t kInfoAt = 14;  // the info header follows the file header
  if (size < kInfoAt + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  if (Le32(bytes + kInfoAt) == 12) {  // the oldest form: 16-bit sides
    *width = Le16(bytes + kInfoAt + 4);
    *height = Le16(bytes + kInfoAt + 6);
    return true;
  }
  if (size < kInfoAt + 16) return false;
  *width = Le32(bytes + kInfoAt + 4);
  *height = Le32(bytes + kInfoAt + 8);
  return true;
}

}  // namespace

SDL_Surface* DecodeBmpFile(const uint8_t* bytes, size_t size, int max_side) {
  int64_t width = 0, height = 0;
  if (bytes == nullptr || size > INT32_MAX || !DeclaredSides(bytes, size, &width, &height)) return nullptr;
  if (width < 1 || width > max_side || height == 0 || std::llabs(height) > max_side) return nullptr;
  return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
}

}  // namespace host
