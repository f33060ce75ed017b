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

}  // namespace host
