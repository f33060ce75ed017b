#pragma once
// Little-endian fields of the files the engine reads.

#include <cstdint>

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return ReadLe16(p) | static_cast<uint32_t>(ReadLe16(p + 2)) << 16;
}
