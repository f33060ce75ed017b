#pragma once
// What the application window needs of its back buffer, which the graphics
// engine makes (its DIB surface): the GDI bitmap to copy from, and the lock
// that completes pending drawing before the copy.

#include <cstdint>

#include "host/core/w32base.h"

class GBackBuffer {
 public:
  virtual ~GBackBuffer() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Null when the bitmap could not be made; the window then presents nothing.
  virtual HBITMAP GetBitmap() const = 0;
};

// Makes a back buffer of that size and depth (null only without memory).
using GBackBufferFactory = GBackBuffer* (*)(int16_t width, int16_t height, int bitsPerPixel);
