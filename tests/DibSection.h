#pragma once
// A top-down 24-bit DIB section, for tests that draw through GDI as the
// program presents its pictures.

#include "host/draw/w32gdi.h"

namespace quorvel_test {

// Null when it cannot be made; `bits` gets its pixels, blue, green, red,
// rows of width * 3 bytes padded to a multiple of 4.
inline HBITMAP MakeDibSection(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace quorvel_test
