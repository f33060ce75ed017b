#pragma once
// Images for the raster tests: sources of every kind a draw mode reads,
// filled at random or by hand, and whole-image comparisons.

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"

namespace testimg {

struct ImageDeleter {
  void operator()(GImage* image) const { delete image; }
};
using ImagePtr = std::unique_ptr<GImage, ImageDeleter>;

// What a draw mode reads from its source.
enum class Kind { Direct, PlaneOnly, Table, Indexed };

inline Kind KindOfMode(int mode) {
  if (mode == 13 || mode == 14) return Kind::PlaneOnly;
  if (mode == 10 || mode == 12) return Kind::Table;
  if (mode >= 16) return Kind::Indexed;
  return Kind::Direct;
}

inline bool ModeReadsPlane(int mode) {
  return mode == 2 || mode == 3 || mode == 10 || mode == 12 || mode == 13 || mode == 14 || mode == 20 ||
         mode == 21;
}

// Byte offset of the pixel data and bytes per pixel and row, by kind.
struct Layout {
  size_t offset;
  int bytesPerPixel;
  int stride;
};

inline Layout LayoutOf(const GImage& image, Kind kind) {
  switch (kind) {
    case Kind::Direct:
      return {0, 3, image.width * 3};
    case Kind::Table:
      return {0, 1, image.width};
    case Kind::Indexed:
      return {GImage::kIndexedHeaderSize, 1, image.width};
    case Kind::PlaneOnly:
      break;
  }
  return {0, 0, 0};
}

// A source image for `mode` whose blocks are all made here, cleared. Every
// kind gets a plane when its mode reads one.
inline ImagePtr MakeSource(int mode, int width, int height) {
  const Kind kind = KindOfMode(mode);
  GMemBlock* pixels = nullptr;
  if (kind == Kind::Table) pixels = GMemBlock::Create(static_cast<size_t>(width) * (height + 1) + 1, nullptr);
  GMemBlock* plane =
      ModeReadsPlane(mode) ? GMemBlock::Create(GImage::PlaneBlockSize(width, height), nullptr) : nullptr;
  const uint8_t type = kind == Kind::PlaneOnly ? 14 : static_cast<uint8_t>(mode);
  return ImagePtr(
      GImage::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, type, pixels, plane));
}

// Plane bytes favour the values the rules treat apart: 0 and 255.
inline uint8_t RandomPlaneByte(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:
      return 0;
    case 1:
      return 255;
    default:
      return static_cast<uint8_t>(rng());
  }
}

// Random pixels, plane and palette; the colour key is set to a colour that
// some pixels have, and the palette holds repeated colours.
inline void FillRandom(GImage& image, int mode, std::mt19937& rng) {
  const Kind kind = KindOfMode(mode);
  const int area = image.width * image.height;
  if (uint8_t* plane = image.GetPlane()) {
    for (int i = 0; i < area; ++i) plane[i] = RandomPlaneByte(rng);
  }
  uint8_t* block = image.GetPixels();
  if (kind == Kind::PlaneOnly || block == nullptr) return;
  const Layout layout = LayoutOf(image, kind);
  if (kind == Kind::Indexed) {
    for (int i = 0; i < 256 * 3; ++i) block[2 + i] = static_cast<uint8_t>(rng() % 4 * 85);
  }
  for (int i = 0; i < area * layout.bytesPerPixel; ++i) {
    block[layout.offset + i] = static_cast<uint8_t>(kind == Kind::Direct ? rng() % 4 * 85 : rng());
  }
  const uint8_t* colour = kind == Kind::Indexed ? block + 2 + 3 * block[layout.offset] : block;
  image.colourKey = colour[0] | (colour[1] << 8) | (colour[2] << 16);
}

// A copy of the part of `image` from (left, top) of the given size, of the
// same type and key, with new blocks; turned over left-right and/or
// top-bottom within that part when asked. The palette goes along unchanged.
inline ImagePtr Region(const GImage& image, int mode, int left, int top, int w, int h, bool flipX = false,
                       bool flipY = false) {
  ImagePtr out = MakeSource(mode, w, h);
  out->colourKey = image.colourKey;
  const Kind kind = KindOfMode(mode);
  auto copy = [&](const uint8_t* from, uint8_t* to, Layout in, Layout layout) {
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const int fc = left + (flipX ? w - 1 - c : c), fr = top + (flipY ? h - 1 - r : r);
        std::memcpy(to + layout.offset + static_cast<size_t>(r) * layout.stride + c * layout.bytesPerPixel,
                    from + in.offset + static_cast<size_t>(fr) * in.stride + fc * in.bytesPerPixel,
                    layout.bytesPerPixel);
      }
    }
  };
  if (image.GetPlane()) copy(image.GetPlane(), out->GetPlane(), {0, 1, image.width}, {0, 1, w});
  if (kind != Kind::PlaneOnly) {
    if (kind == Kind::Indexed) std::memcpy(out->GetPixels(), image.GetPixels(), GImage::kIndexedHeaderSize);
    copy(image.GetPixels(), out->GetPixels(), LayoutOf(image, kind), LayoutOf(*out, kind));
  }
  return out;
}

inline ImagePtr Flipped(const GImage& image, int mode, bool flipX, bool flipY) {
  return Region(image, mode, 0, 0, image.width, image.height, flipX, flipY);
}

// A target with a pitch above width x 3 (a surface 13 pixels wide has rows
// of 40 bytes), locked, its bits filled at random. Drawing must never touch
// the row padding or the spare row, so comparisons cover all bytes.
struct Target {
  Target(int width, int height, std::mt19937& rng)
      : surface(GDibSurface::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 24)) {
    surface->Lock();
    for (size_t i = 0; i < Size(); ++i) surface->GetBits()[i] = static_cast<uint8_t>(rng());
  }
  Target(const Target& other)
      : surface(GDibSurface::Create(other.surface->width, other.surface->height, 24)) {
    surface->Lock();
    std::memcpy(surface->GetBits(), other.surface->GetBits(), Size());
  }
  size_t Size() const { return static_cast<size_t>(surface->GetPitch()) * (surface->height + 1); }
  std::vector<uint8_t> Bytes() const { return {surface->GetBits(), surface->GetBits() + Size()}; }
  const uint8_t* Pixel(int x, int y) const { return surface->GetBits() + y * surface->GetPitch() + x * 3; }
  uint8_t* Pixel(int x, int y) { return surface->GetBits() + y * surface->GetPitch() + x * 3; }
  GImage* get() { return surface.get(); }

  std::unique_ptr<GDibSurface, ImageDeleter> surface;
};

}  // namespace testimg
