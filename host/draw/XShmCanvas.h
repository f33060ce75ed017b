#pragma once
// A window's pixels in memory shared with the X server, shown with one
// XShmPutImage per rectangle and a flush. SDL's window surface on X waits
// for a round trip to the server on every update and keeps a copy of the
// picture of its own; the program shows its picture 30 times a second, so
// that wait and that copy were a good part of what a frame cost.
//
// The server reads the pixels some time after a Put: it copies them while
// it carries the Put out, and then sends the completion event the Put asks
// for. The writable rows are handed out only once it has (Row waits for
// it), so what a Put hands over is what the canvas held at the Put, never
// a mix with what is drawn after. Main thread only (SDL's X connection).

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
  // Rows are Width() pixels of the bytes blue, green, red, unused. Rows to
  // write are handed out once the server has finished reading the last
  // Put (AwaitServer); reading them never waits.
  uint32_t* Row(int y) {
    AwaitServer();
    return pixels_ + static_cast<ptrdiff_t>(y) * width_;
  }
  const uint32_t* Row(int y) const { return pixels_ + static_cast<ptrdiff_t>(y) * width_; }

  // Hands the rectangles (inside the canvas) to the server and flushes,
  // without waiting for it.
  void Put(const SDL_Rect* rects, int count);
  // Returns once the server has read what the last Put handed it: at once
  // when it has said so already (to this canvas, or to SDL's pump, which
  // passes the completion on as a window system event), else when its word
  // comes, the connection breaks, or kServerAnswersWithinMs have passed (a
  // server that does not answer must not stop the program: the pixels are
  // then written all the same, and their own Put shows them right).
  void AwaitServer() {
    if (put_outstanding_) WaitForServer();
  }
  static constexpr int kServerAnswersWithinMs = 250;

  // Stops Fit from succeeding, as on a machine without shared memory.
  static void DisableForTest(bool disabled);
  // Calls `hook` (null: nothing) each time a write has to wait for the
  // server, before it waits; returns how many waits ran out of time.
  static void OnWaitForTest(void (*hook)());
  static int WaitsTimedOutForTest();

  struct X;  // the Xlib handles, kept out of this header (Xlib's macros)

 private:
  // Makes the image and has the server attach it; false when it cannot.
  bool Make(SDL_Window* window, int width, int height);
  void WaitForServer();

  struct Refusal {
    SDL_Window* window = nullptr;
    int width = 0, height = 0;
  };
  Refusal refused_;  // the window and size last refused
  X* x_ = nullptr;
  SDL_Window* window_ = nullptr;
  int width_ = 0, height_ = 0;
  uint32_t* pixels_ = nullptr;
  // A Put the server may not have finished reading, and its request's
  // number on the connection (the last of its rectangles).
  bool put_outstanding_ = false;
  unsigned long put_serial_ = 0;
};

}  // namespace host
