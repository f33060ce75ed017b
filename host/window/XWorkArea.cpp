#include "host/window/XWorkArea.h"

#include <vector>

#include "host/window/XFullScreen.h"
#include "host/window/XWindowOf.h"

#include <SDL_syswm.h>

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host {
namespace {

// A window's CARDINAL list `name` (empty when it has none).
std::vector<long> Cardinals(Display* display, Window window, const char* name) {
  std::vector<long> values;
  const Atom property = XInternAtom(display, name, True);
  if (property == 0) return values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  constexpr long kMostValues = 4 * 64;  // four for each of many desktops
  if (XGetWindowProperty(display, window, property, 0, kMostValues, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && data != nullptr) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

}  // namespace

bool WorkArea(SDL_Window* window, SDL_Rect* area) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  const int screen = DefaultScreen(x.display);
  *area = SDL_Rect{0, 0, DisplayWidth(x.display, screen), DisplayHeight(x.display, screen)};
  if (!FullScreenManaged(window)) return true;
  const Window root = DefaultRootWindow(x.display);
  const std::vector<long> areas = Cardinals(x.display, root, "_NET_WORKAREA");
  const std::vector<long> current = Cardinals(x.display, root, "_NET_CURRENT_DESKTOP");
  size_t first = current.empty() || current[0] < 0 ? 0 : static_cast<size_t>(current[0]) * 4;
  if (first + 4 > areas.size()) first = 0;
  if (areas.size() >= 4 && areas[first + 2] > 0 && areas[first + 3] > 0)
    *area = SDL_Rect{static_cast<int>(areas[first]), static_cast<int>(areas[first + 1]),
                     static_cast<int>(areas[first + 2]), static_cast<int>(areas[first + 3])};
  return true;
}

FrameSides ManagerFrame(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr || !FullScreenManaged(window)) return FrameSides{};
  const std::vector<long> sides = Cardinals(x.display, x.window, "_NET_FRAME_EXTENTS");
  if (sides.size() < 4) return FrameSides{};
  return FrameSides{static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
                    static_cast<int>(sides[3])};
}

bool FrameChangeEvent(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  return event.type == PropertyNotify &&
         event.xproperty.atom == XInternAtom(event.xproperty.display, "_NET_FRAME_EXTENTS", False);
}

void PlaceWithoutFrame(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long given = 0;
  XGetWMNormalHints(x.display, x.window, hints, &given);
  hints->flags |= PWinGravity;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(x.display, x.window, hints);
  XFree(hints);
}

bool StandsAt(SDL_Window* window, int x_place, int y_place) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  Window child = 0;
  int x_now = 0, y_now = 0;
  return XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0, &x_now, &y_now,
                               &child) != 0 &&
         x_now == x_place && y_now == y_place;
}

}  // namespace host
