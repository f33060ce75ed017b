/*
 * Keeps a client-size picture and carries it to a window through a viewport. Each showing opens a
 * target, draws rectangles into it and closes it, which hands the pixels over; a draw reports the
 * window rectangle it covered so that the close can send just that. The target is the shared
 * canvas when one can be had, else SDL's surface. The picture sits in its own vector or, shown
 * 1:1, in the canvas itself, and rows_ must follow each move between the two.
 */
#include "host/draw/WindowPicture.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// The picture's layout for SDL's conversion (its fourth byte is never
// shown, so reading it as alpha changes nothing on a surface without one).
constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_BGRA32;

// Rectangles that don't overlap give crossed edges, not zeros, so the result needs IsEmpty before
// its width or height is used.
RECT Clip(const RECT& r, const RECT& bounds) {
  return RECT{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
              std::min(r.bottom, bounds.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The pitch is in bytes: row 2, column 5 at pitch 3200 and 4 bytes a pixel is byte 6420.
uint8_t* PixelAt(const WindowPicture::Pixels& target, int x, int y) {
  return target.data + static_cast<ptrdiff_t>(y) * target.pitch + x * SDL_BYTESPERPIXEL(target.format);
}

// Whether pixels are kept as the bytes blue, green, red and one more, as
// the picture's are and window surfaces on X usually are.
bool IsBgrx(Uint32 format) {
  // SDL's RGB888 is a 32-bit format too, with its top byte unused; in little-endian memory both
  // formats start with blue.
  return SDL_BYTEORDER == SDL_LIL_ENDIAN &&
         (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

void WindowPicture::Resize(int width, int height) {
  if (width == width_ && height == height_ && rows_ != nullptr) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // The canvas may still have the old size, so the new picture starts in the vector; the next Open
  // moves it over if it fits.
  in_canvas_ = false;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  rows_ = pixels_.data();
}

// Needs a canvas of exactly the picture's size, as Row() steps by width_ in either storage.
void WindowPicture::EnterCanvas() {
  for (int y = 0; y < height_; ++y)
    std::memcpy(canvas_.Row(y), &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)],
                static_cast<size_t>(width_) * 4);
  // Swapping with an empty vector gives the memory back, where clear() would keep its capacity.
  std::vector<uint32_t>().swap(pixels_);
  rows_ = canvas_.Row(0);
  in_canvas_ = true;
}

// The canvas must still be the one the picture entered, whatever size the window has now.
void WindowPicture::LeaveCanvas() {
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y)
    std::memcpy(&pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)], canvas_.Row(y),
                static_cast<size_t>(width_) * 4);
  rows_ = pixels_.data();
  in_canvas_ = false;
}

bool WindowPicture::Open(SDL_Window* window, const Viewport& viewport, Pixels* target) {
  int window_w = 0, window_h = 0;
  SDL_GetWindowSize(window, &window_w, &window_h);
  // The picture stays in the canvas while the window shows it 1:1 and the
  // canvas stays as it is.
  const bool one_to_one = !viewport.Scaled() && viewport.x == 0 && viewport.y == 0 && window_w == width_ &&
                          window_h == height_ && width_ > 0 && height_ > 0;
  // This comes before Fit, which releases a canvas that no longer fits and would take the
  // picture's only copy with it.
  if (in_canvas_ && (!one_to_one || !canvas_.Fits(window, window_w, window_h))) LeaveCanvas();
  if (canvas_.Fit(window, window_w, window_h)) {
    // The canvas's rows to write wait for the server to have read it.
    if (one_to_one && !in_canvas_) EnterCanvas();
    *target = Pixels{reinterpret_cast<uint8_t*>(canvas_.Row(0)), canvas_.Width() * 4, canvas_.Width(),
                     canvas_.Height(), SDL_PIXELFORMAT_RGB888};
    return true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  // Set even when the surface needs no locking: a non-null locked_ is how Close knows that SDL's
  // surface was opened and not the canvas.
  locked_ = surface;
  *target = Pixels{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                   surface->format->format};
  return true;
}

void WindowPicture::Close(SDL_Window* window, bool whole) {
  if (locked_ == nullptr) {
    if (whole) {
      const SDL_Rect all{0, 0, canvas_.Width(), canvas_.Height()};
      canvas_.Put(&all, 1);
    } else if (!changed_.empty()) {
      canvas_.Put(changed_.data(), static_cast<int>(changed_.size()));
    }
    return;
  }
  if (SDL_MUSTLOCK(locked_)) SDL_UnlockSurface(locked_);
  locked_ = nullptr;
  if (whole)
    SDL_UpdateWindowSurface(window);
  else if (!changed_.empty())
    SDL_UpdateWindowSurfaceRects(window, changed_.data(), static_cast<int>(changed_.size()));
}

bool WindowPicture::Draw(const Pixels& target, const Viewport& viewport, const RECT& client_rect,
                         SDL_Rect* changed) {
  // Clipping to the picture first keeps the row reads below within its memory.
  const RECT r = Clip(client_rect, RECT{0, 0, width_, height_});
  if (IsEmpty(r) || viewport.Empty()) return false;
  const RECT target_bounds{0, 0, target.width, target.height};
  if (!viewport.Scaled()) {
    const RECT on =
        Clip(RECT{r.left + viewport.x, r.top + viewport.y, r.right + viewport.x, r.bottom + viewport.y},
             target_bounds);
    if (IsEmpty(on)) return false;
    const int w = static_cast<int>(on.right - on.left);
    // In the canvas, picture and target are the same memory, so no row is copied and only the
    // changed rectangle is reported. Otherwise the viewport's offset is taken off again to find
    // the source: with the viewport at x 5, client column 10 goes to window column 15 and is read
    // from 15 - 5.
    for (LONG y = on.top; y < on.bottom && !in_canvas_; ++y) {
      const uint32_t* from = Row(static_cast<int>(y - viewport.y)) + (on.left - viewport.x);
      uint8_t* to = PixelAt(target, static_cast<int>(on.left), static_cast<int>(y));
      if (IsBgrx(target.format))
        std::memcpy(to, from, static_cast<size_t>(w) * 4);
      else
        SDL_ConvertPixels(w, 1, kPictureFormat, from, w * 4, target.format, to, target.pitch);
    }
    *changed = SDL_Rect{static_cast<int>(on.left), static_cast<int>(on.top), w,
                        static_cast<int>(on.bottom - on.top)};
    return true;
  }
  // The scaled pixels that depend on the rectangle, kept on the target.
  RECT region = viewport.Affected(r);
  // The region counts from the viewport's corner, so the target's bounds are shifted to match: a
  // target 800 wide with the viewport at x 100 allows columns -100 to 700.
  region =
      Clip(region, RECT{-viewport.x, -viewport.y, target.width - viewport.x, target.height - viewport.y});
  if (IsEmpty(region)) return false;
  scaler_.Configure(width_, height_, viewport.width, viewport.height);
  const int w = static_cast<int>(region.right - region.left),
            h = static_cast<int>(region.bottom - region.top);
  // The scaler counts pitch in whole pixels, so a pitch that is no multiple of 4 bytes takes the
  // detour through converted_.
  if (IsBgrx(target.format) && target.pitch % 4 == 0) {
    auto* corner = reinterpret_cast<uint32_t*>(PixelAt(target, viewport.x, viewport.y));
    scaler_.Scale(Row(0), width_, corner, target.pitch / 4, region);
  } else {
    // Sized for the whole scaled picture so that the region's coordinates index it directly: at
    // width 800, top 2 and left 5 start at 1605. Pixels outside the region are stale and must not
    // be read.
    converted_.resize(static_cast<size_t>(viewport.width) * static_cast<size_t>(viewport.height));
    scaler_.Scale(Row(0), width_, converted_.data(), viewport.width, region);
    const uint32_t* from = &converted_[static_cast<size_t>(region.top) * static_cast<size_t>(viewport.width) +
                                       static_cast<size_t>(region.left)];
    SDL_ConvertPixels(w, h, kPictureFormat, from, viewport.width * 4, target.format,
                      PixelAt(target, static_cast<int>(viewport.x + region.left),
                              static_cast<int>(viewport.y + region.top)),
                      target.pitch);
  }
  *changed =
      SDL_Rect{static_cast<int>(viewport.x + region.left), static_cast<int>(viewport.y + region.top), w, h};
  return true;
}

void WindowPicture::Show(SDL_Window* window, const Viewport& viewport, const RECT& client_rect) {
  Show(window, viewport, &client_rect, 1);
}

void WindowPicture::Show(SDL_Window* window, const Viewport& viewport, const RECT* client_rects, int count) {
  Pixels target;
  if (count <= 0 || !Open(window, viewport, &target)) return;
  changed_.clear();
  for (int i = 0; i < count; ++i) {
    SDL_Rect changed{};
    if (Draw(target, viewport, client_rects[i], &changed)) changed_.push_back(changed);
  }
  // Runs even when no rectangle touched the window, since Open may have locked the surface.
  Close(window, false);
}

void WindowPicture::ShowAll(SDL_Window* window, const Viewport& viewport) {
  Pixels target;
  if (!Open(window, viewport, &target)) return;
  SDL_Rect drawn{};
  // With nothing drawn, the empty rectangle makes BlackenAround fill the whole target.
  if (!Draw(target, viewport, RECT{0, 0, width_, height_}, &drawn)) drawn = SDL_Rect{};
  // A picture in the canvas covers the window exactly and leaves no border.
  if (!in_canvas_) BlackenAround(target, drawn);
  Close(window, true);
}

void WindowPicture::BlackenAround(const Pixels& target, const SDL_Rect& kept) {
  // The surface only wraps the target's memory: fills land in the target itself, and freeing the
  // surface leaves the pixels alone.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(target.data, target.width, target.height, 32,
                                                            target.pitch, target.format);
  if (surface == nullptr) return;
  const SDL_Rect all{0, 0, target.width, target.height};
  SDL_Rect inside{};
  if (!SDL_IntersectRect(&kept, &all, &inside)) inside = SDL_Rect{0, 0, 0, 0};
  const int below = inside.y + inside.h, right = inside.x + inside.w;
  // The strips above and below take the full width, those beside only the kept height, so none
  // overlap. Keeping 600 x 600 at x 100 of an 800 x 600 target leaves two strips of 100 x 600, at
  // x 0 and x 700; the empty ones are skipped.
  const SDL_Rect around[] = {
      {0, 0, target.width, inside.h > 0 ? inside.y : target.height},  // above (all of it when none is kept)
      {0, below, target.width, inside.h > 0 ? target.height - below : 0},
      {0, inside.y, inside.x, inside.h},
      {right, inside.y, target.width - right, inside.h},
  };
  for (const SDL_Rect& r : around)
    if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_FreeSurface(surface);
}

WindowPicture::Pixels WindowPicture::Shown(SDL_Window* window) {
  int window_w = 0, window_h = 0;
  SDL_GetWindowSize(window, &window_w, &window_h);
  // Fits only asks, where Fit could release the canvas that holds the picture.
  if (canvas_.Fits(window, window_w, window_h)) {
    // Read only: no wait for the server.
    const XShmCanvas& canvas = canvas_;
    return Pixels{reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(canvas.Row(0))), canvas.Width() * 4,
                  canvas.Width(), canvas.Height(), SDL_PIXELFORMAT_RGB888};
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return Pixels{};
  return Pixels{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                surface->format->format};
}

}  // namespace host
