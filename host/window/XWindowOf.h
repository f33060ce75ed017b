#pragma once
// The X display and window behind an SDL window, for the few things SDL
// does not do itself. Xlib's header (and its macros) stays out of here.

#include <SDL.h>

typedef struct _XDisplay Display;  // as Xlib declares it

namespace host {

struct XWindowOf {
  Display* display = nullptr;
  unsigned long window = 0;
};

// Both empty when `window` is null or not shown through X.
XWindowOf X11WindowOf(SDL_Window* window);

// Where `window` stands on the screen as the server has it now: its area in
// root coordinates (inside a reparenting manager's frame too, where SDL's
// own record keeps the frame's corner), and in `viewable` whether it is
// shown. False when the server has no such window: a caller asking about a
// window that may have gone passes the error (XErrors.h).
bool XPlaceOnScreen(Display* display, unsigned long window, SDL_Rect* place, bool* viewable = nullptr);

// SDL's own connection to the X server, that of the program's windows and
// of SDL's clipboard; null off X11 or when SDL can make no window. SDL
// names it only for a window: a hidden one is made and destroyed for the
// question, once for each connection (it is gone again, also for the
// server, when this returns). Main thread.
Display* SdlXDisplay();

// Whether the window system's event tells that the keyboard focus came to a
// window of the program (X11: FocusIn, but for a grab or a move inside the
// window; only the program's own windows report their focus to it).
bool FocusCameIn(const SDL_SysWMmsg* message);

}  // namespace host
