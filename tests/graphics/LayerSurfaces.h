#pragma once
// Back buffers for the sprite layer's tests: made filled with one colour,
// and read back pixel by pixel or as their visible rows.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"
#include "platform/core/GRect.h"

namespace layertest {

struct SurfaceDeleter {
  void operator()(GDibSurface* s) const { delete s; }
};
using SurfacePtr = std::unique_ptr<GDibSurface, SurfaceDeleter>;

inline SurfacePtr MakeSurface(int width, int height, uint32_t colour) {
  SurfacePtr surface(GDibSurface::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 24));
  surface->Lock();
  const GRect all(0, 0, width - 1, height - 1);
  FillRect24(surface.get(), colour, &all);
  surface->Unlock();
  return surface;
}

// The visible pixels, row by row, without the row padding.
inline std::vector<uint8_t> Pixels(const GDibSurface& surface) {
  std::vector<uint8_t> out;
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* row = surface.GetBits() + static_cast<size_t>(y) * surface.GetPitch();
    out.insert(out.end(), row, row + surface.width * 3);
  }
  return out;
}

// 0x00RRGGBB.
inline uint32_t PixelAt(const GDibSurface& surface, int x, int y) {
  const uint8_t* p = surface.GetBits() + static_cast<size_t>(y) * surface.GetPitch() + x * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

}  // namespace layertest
