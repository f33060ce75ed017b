#pragma once
// A window's pixels in memory shared with the X server, shown with one
// XShmPutImage per rectangle and a flush. SDL's window surface on X waits
// for a round trip to the server on every update and keeps a copy of the
// picture of its own; the program shows its picture 30 times a second, so
// that wait and that copy were a good part of what a frame cost.
//
// The server reads the pixels some time after a Put; pixels written before
// it has read them may show for one frame, and the next Put of the same
// rectangle shows them right. Main thread only (SDL's X connection).

#include <SDL.h>

#include <cstdint>

namespace host {

class XShmCanvas {
 public:
  XShmCanvas() = default;
  XShmCanvas(const XShmCanvas&) = delete;
  XShmCanvas& operator=(const XShmCanvas&) = delete;
  ~XShmCanvas() { Release(); }

  // Makes the canvas the window's size (new pixels are black). False when
  // the window cannot be served this way: not an X window, a server
  // without shared memory (a remote one), a visual other than 24-bit
  // blue-green-red-unused, or no memory. The caller then shows through
  // SDL's surface; a later call tries again.
  bool Fit(SDL_Window* window, int width, int height);
  // Whether the canvas stands for this window at this size.
  bool Fits(SDL_Window* window, int width, int height) const;
  void Release();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Rows are Width() pixels of the bytes blue, green, red, unused.
  uint32_t* Row(int y) { return pixels_ + static_cast<ptrdiff_t>(y) * width_; }
  const uint32_t* Row(int y) const { return pixels_ + static_cast<ptrdiff_t>(y) * width_; }

  // Hands the rectangles (inside the canvas) to the server and flushes.
  void Put(const SDL_Rect* rects, int count);

  // Stops Fit from succeeding, as on a machine without shared memory.
  static void DisableForTest(bool disabled);

  struct X;  // the Xlib handles, kept out of this header (Xlib's macros)

 private:
  // Makes the image and has the server attach it; false when it cannot.
  bool Make(SDL_Window* window, int width, int height);

  struct Refusal {
    SDL_Window* window = nullptr;
    int width = 0, height = 0;
  };
  Refusal refused_;  // the window and size last refused
  X* x_ = nullptr;
  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0;
  uint32_t* pixels_ = nullptr;
};

}  // namespace host
