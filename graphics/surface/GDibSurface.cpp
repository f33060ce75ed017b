/*
 * Wraps a GDI bitmap whose memory the program writes directly. Create runs CreateSection once,
 * which sets the pitch, header, bitmap and bits that the other methods only read or release; after
 * a failure bitmap and bits are null together.
 */
#include "graphics/surface/GDibSurface.h"

#include <new>

namespace {
// 72 dots per inch.
constexpr LONG kPixelsPerMetre = 2816;
}  // namespace

GDibSurface::GDibSurface(int16_t width, int16_t height) : GImage(width, height, 0, 0) {}

GDibSurface* GDibSurface::Create(int16_t width, int16_t height, int bitsPerPixel) {
  auto* surface = new (std::nothrow) GDibSurface(width, height);
  if (surface != nullptr) surface->CreateSection(bitsPerPixel);
  return surface;
}

void GDibSurface::CreateSection(int bitsPerPixel) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return;
  // DIB rows are padded to a multiple of four bytes: 101 pixels at 24 bits take 303 bytes, and
  // (2424 + 31) / 32 * 4 gives 304.
  pitch = ((width * bitsPerPixel + 31) / 32) * 4;
  header = new (std::nothrow) BITMAPINFO{};
  if (header != nullptr) {
    BITMAPINFOHEADER& h = header->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    // A negative height puts the top row first in memory.
    h.biHeight = -(height + 1);
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>((height + 1) * pitch);
    h.biXPelsPerMeter = kPixelsPerMetre;
    h.biYPelsPerMeter = kPixelsPerMetre;
    void* sectionBits = nullptr;
    bitmap = CreateDIBSection(screen, header, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    bits = static_cast<uint8_t*>(sectionBits);
    if (bitmap == nullptr || bits == nullptr) {
      if (bitmap != nullptr) DeleteObject(bitmap);
      bitmap = nullptr;
      bits = nullptr;
    }
  }
  ReleaseDC(nullptr, screen);
}

void GDibSurface::Lock() {
  // GDI batches its calls, so pending drawing must finish before the pixels are touched directly.
  GdiFlush();
  lockedPixels = bits;
}

GDibSurface::~GDibSurface() {
  if (bitmap != nullptr) DeleteObject(bitmap);
  bits = nullptr;
  lockedPixels = nullptr;
  delete header;
}
