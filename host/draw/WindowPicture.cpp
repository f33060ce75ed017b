#include "host/draw/WindowPicture.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// The picture's layout for SDL's conversion (its fourth byte is never
// shown, so reading it as alpha changes nothing on a surface without one).
constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_BGRA32;

RECT Clip(const RECT& r, const RECT& bounds) {
  return RECT{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
              std::min(r.bottom, bounds.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

uint8_t* PixelAt(SDL_Surface* surface, int x, int y) {
  return static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
         x * surface->format->BytesPerPixel;
}

// Whether a surface keeps its pixels as the bytes blue, green, red and one
// more, as the picture does and window surfaces on X usually do.
bool IsBgrx(const SDL_Surface* surface) {
  const Uint32 f = surface->format->format;
  return SDL_BYTEORDER == SDL_LIL_ENDIAN && (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

void WindowPicture::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

bool WindowPicture::Draw(SDL_Surface* surface, const Viewport& viewport, const RECT& client_rect,
                         SDL_Rect* changed) {
  const RECT r = Clip(client_rect, RECT{0, 0, width_, height_});
  if (IsEmpty(r) || viewport.Empty()) return false;
  const RECT surface_bounds{0, 0, surface->w, surface->h};
  if (!viewport.Scaled()) {
    const RECT on =
        Clip(RECT{r.left + viewport.x, r.top + viewport.y, r.right + viewport.x, r.bottom + viewport.y},
             surface_bounds);
    if (IsEmpty(on)) return false;
    const int w = static_cast<int>(on.right - on.left);
    for (LONG y = on.top; y < on.bottom; ++y) {
      const uint32_t* from = Row(static_cast<int>(y - viewport.y)) + (on.left - viewport.x);
      uint8_t* to = PixelAt(surface, static_cast<int>(on.left), static_cast<int>(y));
      if (IsBgrx(surface))
        std::memcpy(to, from, static_cast<size_t>(w) * 4);
      else
        SDL_ConvertPixels(w, 1, kPictureFormat, from, w * 4, surface->format->format, to, surface->pitch);
    }
    *changed = SDL_Rect{static_cast<int>(on.left), static_cast<int>(on.top), w,
                        static_cast<int>(on.bottom - on.top)};
    return true;
  }
  // The scaled pixels that depend on the rectangle, kept on the surface.
  RECT region = viewport.Affected(r);
  region = Clip(region, RECT{-viewport.x, -viewport.y, surface->w - viewport.x, surface->h - viewport.y});
  if (IsEmpty(region)) return false;
  scaler_.Configure(width_, height_, viewport.width, viewport.height);
  const int w = static_cast<int>(region.right - region.left),
            h = static_cast<int>(region.bottom - region.top);
  if (IsBgrx(surface) && surface->pitch % 4 == 0) {
    auto* corner = reinterpret_cast<uint32_t*>(PixelAt(surface, viewport.x, viewport.y));
    scaler_.Scale(pixels_.data(), width_, corner, surface->pitch / 4, region);
  } else {
    converted_.resize(static_cast<size_t>(viewport.width) * static_cast<size_t>(viewport.height));
    scaler_.Scale(pixels_.data(), width_, converted_.data(), viewport.width, region);
    const uint32_t* from = &converted_[static_cast<size_t>(region.top) * static_cast<size_t>(viewport.width) +
                                       static_cast<size_t>(region.left)];
    SDL_ConvertPixels(w, h, kPictureFormat, from, viewport.width * 4, surface->format->format,
                      PixelAt(surface, static_cast<int>(viewport.x + region.left),
                              static_cast<int>(viewport.y + region.top)),
                      surface->pitch);
  }
  *changed =
      SDL_Rect{static_cast<int>(viewport.x + region.left), static_cast<int>(viewport.y + region.top), w, h};
  return true;
}

void WindowPicture::Show(SDL_Window* window, const Viewport& viewport, const RECT& client_rect) {
  Show(window, viewport, &client_rect, 1);
}

void WindowPicture::Show(SDL_Window* window, const Viewport& viewport, const RECT* client_rects, int count) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || count <= 0) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  changed_.clear();
  for (int i = 0; i < count; ++i) {
    SDL_Rect changed{};
    if (Draw(surface, viewport, client_rects[i], &changed)) changed_.push_back(changed);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!changed_.empty())
    SDL_UpdateWindowSurfaceRects(window, changed_.data(), static_cast<int>(changed_.size()));
}

void WindowPicture::ShowAll(SDL_Window* window, const Viewport& viewport) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_Rect ignored{};
  Draw(surface, viewport, RECT{0, 0, width_, height_}, &ignored);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

}  // namespace host
