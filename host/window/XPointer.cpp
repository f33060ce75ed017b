/*
 * Asks the X server where the pointer stands relative to the window, then sends that window a
 * synthetic motion or leave event, so the answer arrives through the event queue like real input.
 */
#include "host/window/XPointer.h"

#include "host/window/XErrors.h"
#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>

namespace host {
namespace {

// The fields of a motion, read as the pointer's leaving the window.
XEvent LeaveOf(const XMotionEvent& motion) {
  XEvent event{};
  XCrossingEvent& crossing = event.xcrossing;
  crossing.type = LeaveNotify;
  crossing.display = motion.display;
  crossing.window = motion.window;
  crossing.root = motion.root;
  crossing.time = CurrentTime;
  crossing.x = motion.x;
  crossing.y = motion.y;
  crossing.x_root = motion.x_root;
  crossing.y_root = motion.y_root;
  crossing.mode = NotifyNormal;
  crossing.detail = NotifyNonlinear;
  crossing.same_screen = True;
  crossing.state = motion.state;
  return event;
}

}  // namespace

void ReportPointerAgain(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return;
  XEvent event{};
  // Refers into the event's union, so the query below fills in the very event that is sent.
  XMotionEvent& motion = event.xmotion;
  Window child = 0;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  {
    const PassXErrors window_may_have_gone(x.display);
    // Also false when the pointer is on another X screen; nothing is sent then.
    if (!XQueryPointer(x.display, x.window, &motion.root, &child, &motion.x_root, &motion.y_root, &motion.x,
                       &motion.y, &motion.state))
      return;
  }
  // In a window 800 wide, x = 799 is inside and x = 800 is outside.
  const bool inside = motion.x >= 0 && motion.y >= 0 && motion.x < width && motion.y < height;
  motion.type = MotionNotify;
  motion.display = x.display;
  motion.window = x.window;
  motion.time = CurrentTime;
  motion.same_screen = True;
  // LeaveOf builds a separate event because `motion` shares the storage overwritten here.
  if (!inside) event = LeaveOf(motion);
  XSendEvent(x.display, x.window, False, inside ? PointerMotionMask : LeaveWindowMask, &event);
  XFlush(x.display);
}

}  // namespace host
