#pragma once
// What a top-level window's client area shows, kept in memory at the client
// size, and the showing of it on the window system's window through the
// window's viewport: 1:1, or scaled to fill a full screen or a window the
// user made larger. Keeping the picture lets a scaled view blend the pixels
// around a presented rectangle with what is really shown there, and lets a
// window uncovered or resized by the system be shown again at once.
// On X the picture is shown through memory shared with the server; while
// the window shows it 1:1, that memory is the picture itself, so a frame is
// drawn once and handed over without a copy.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/draw/PictureScaler.h"
#include "host/draw/Viewport.h"
#include "host/draw/XShmCanvas.h"

namespace host {

class WindowPicture {
 public:
  // Takes the client size; the picture starts (and restarts) black.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Valid until the next Resize, Show or ShowAll. In the canvas, a row to
  // write waits until the window system has read the last Show's pixels.
  uint32_t* Row(int y) {
    if (in_canvas_) canvas_.AwaitServer();
    return rows_ + static_cast<ptrdiff_t>(y) * width_;
  }
  const uint32_t* Row(int y) const { return rows_ + static_cast<ptrdiff_t>(y) * width_; }

  // Shows the client rectangle (exclusive edges) on the window through its
  // viewport and hands the window's changed pixels to the window system.
  void Show(SDL_Window* window, const Viewport& viewport, const RECT& client_rect);
  // Shows several client rectangles and hands them to the window system in
  // one update: only their pixels are converted or scaled and sent.
  void Show(SDL_Window* window, const Viewport& viewport, const RECT* client_rects, int count);
  // Shows the whole picture, black around the viewport. The window system
  // may read the pixels while they are being written (shared memory): the
  // picture's own area goes straight from the old picture to the new,
  // never through black.
  void ShowAll(SDL_Window* window, const Viewport& viewport);

  // Pixels of the window system's window as last handed over.
  struct Pixels {
    uint8_t* data = nullptr;
    int pitch = 0, width = 0, height = 0;
    Uint32 format = 0;
  };
  // What the window was given to show (null data when nothing can tell).
  Pixels Shown(SDL_Window* window);
  // Blackens the target but for the rectangle kept (nothing kept: all).
  static void BlackenAround(const Pixels& target, const SDL_Rect& kept);

 private:
  // Where this window's pixels are written: the shared canvas, or SDL's
  // surface (locked until Close). False when there is none.
  bool Open(SDL_Window* window, const Viewport& viewport, Pixels* target);
  void Close(SDL_Window* window, bool whole);
  // Writes the rectangle into the target; false when nothing was written.
  bool Draw(const Pixels& target, const Viewport& viewport, const RECT& client_rect, SDL_Rect* changed);
  // Moves the picture into the canvas and back out.
  void EnterCanvas();
  void LeaveCanvas();

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;  // blue, green, red, unused; empty in the canvas
  uint32_t* rows_ = nullptr;      // pixels_, or the canvas
  bool in_canvas_ = false;
  XShmCanvas canvas_;
  SDL_Surface* locked_ = nullptr;
  PictureScaler scaler_;
  std::vector<uint32_t> converted_;  // a scaled region, for surfaces of other layouts
  std::vector<SDL_Rect> changed_;    // the window rectangles of one update
};

}  // namespace host
