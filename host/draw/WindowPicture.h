#pragma once
// What a top-level window's client area shows, kept in memory at the client
// size, and the showing of it on the window system's window through the
// window's viewport: 1:1, or scaled to fill a full screen or a window the
// user made larger. Keeping the picture lets a scaled view blend the pixels
// around a presented rectangle with what is really shown there, and lets a
// window uncovered or resized by the system be shown again at once.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/draw/PictureScaler.h"
#include "host/draw/Viewport.h"

namespace host {

class WindowPicture {
 public:
  // Takes the client size; the picture starts (and restarts) black.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t* Row(int y) { return &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)]; }
  const uint32_t* Row(int y) const { return &pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_)]; }

  // Shows the client rectangle (exclusive edges) on the window through its
  // viewport and hands the window's changed pixels to the window system.
  void Show(SDL_Window* window, const Viewport& viewport, const RECT& client_rect);
  // Shows several client rectangles and hands them to the window system in
  // one update: only their pixels are converted or scaled and sent.
  void Show(SDL_Window* window, const Viewport& viewport, const RECT* client_rects, int count);
  // Blackens everything around the viewport and shows the whole picture.
  void ShowAll(SDL_Window* window, const Viewport& viewport);

 private:
  // Writes the rectangle into the surface; false when nothing was written.
  bool Draw(SDL_Surface* surface, const Viewport& viewport, const RECT& client_rect, SDL_Rect* changed);

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;  // blue, green, red, unused
  PictureScaler scaler_;
  std::vector<uint32_t> converted_;  // a scaled region, for surfaces of other layouts
  std::vector<SDL_Rect> changed_;    // the window rectangles of one update
};

}  // namespace host
