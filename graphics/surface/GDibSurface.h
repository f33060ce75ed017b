#pragma once
// The window's back buffer: an image whose pixels are the bits of a top-down
// 24-bit DIB section with one spare row, drawn into by the whole engine and
// presented by the window. Its pixels are reachable only while it is locked:
// every drawing happens between Lock and Unlock.

#include <cstdint>

#include "graphics/surface/GImage.h"
#include "host/draw/w32gdi.h"
#include "platform/window/GBackBuffer.h"

class GDibSurface : public GImage, public GBackBuffer {
 public:
  // Always returns a surface (null only when the object itself cannot be
  // allocated); when the DIB section could not be made its bits are null and
  // the owner decides what to do.
  static GDibSurface* Create(int16_t width, int16_t height, int bitsPerPixel);
  ~GDibSurface() override;

  uint8_t* GetPixels() const override { return lockedPixels; }
  uint8_t* GetPlane() const override { return nullptr; }
  int GetPitch() const override { return pitch; }
  int GetBytesPerPixel() const override { return 3; }

  // The application window's back buffer (a GBackBufferFactory).
  static GBackBuffer* CreateBackBuffer(int16_t width, int16_t height, int bitsPerPixel) {
    return Create(width, height, bitsPerPixel);
  }
  // The window's back buffer as the surface it is.
  static GDibSurface* From(GBackBuffer* buffer) { return static_cast<GDibSurface*>(buffer); }

  void Lock() override;
  void Unlock() override { lockedPixels = nullptr; }
  HBITMAP GetBitmap() const override { return bitmap; }
  // The section's bits whether locked or not; null when it was not made.
  uint8_t* GetBits() const { return bits; }

 private:
  GDibSurface(int16_t width, int16_t height);
  void CreateSection(int bitsPerPixel);

  uint8_t* bits = nullptr;
  uint8_t* lockedPixels = nullptr;
  int pitch = 0;
  HBITMAP bitmap = nullptr;
  BITMAPINFO* header = nullptr;
};
