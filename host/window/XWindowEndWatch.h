#pragma once
// Watches one of the program's own X windows for its end over an X
// connection of its own. While the main thread waits for a dialog (SDL's
// message box, zenity), nobody reads SDL's connection, so the news that
// another program destroyed the window would wait there until the dialog
// closed. The watch reads its own connection on the dialog's watch thread.

struct SDL_Window;
typedef struct _XDisplay Display;  // as Xlib declares it

namespace host {

class XWindowEndWatch {
 public:
  // Opens the connection and asks for the window's structure news; watches
  // nothing (Descriptor gives -1) when `window` is null or not an X window.
  // A window already gone is met here as an X error, and so reported.
  explicit XWindowEndWatch(SDL_Window* window);
  ~XWindowEndWatch();
  XWindowEndWatch(const XWindowEndWatch&) = delete;
  XWindowEndWatch& operator=(const XWindowEndWatch&) = delete;

  // For the tests: `hook` (null: none) runs on each new watch's connection
  // once the window's news has been asked for, before the watch waits for
  // the server to have taken that request.
  static void SetAskedHookForTest(void (*hook)(Display* display));

  // What to poll for news; -1 when nothing is watched.
  int Descriptor() const;
  // Reads the news that came, also what the opening read into Xlib's queue,
  // which no poll of Descriptor shows: so it is called once before the
  // first poll. When the news says the window was destroyed, the window is
  // marked gone and the end asked for, as XErrors does for a window another
  // program destroyed (one line on stderr, exit code 1). A connection that
  // broke asks for the end in order (XDisplayClose.h).
  void ReadNews();

 private:
  Display* display_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace host
