#include "host/window/XFocus.h"

#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>

namespace host {

bool HasKeyboardNow(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x.display, &focus, &revert);
  return focus == x.window;
}

}  // namespace host
