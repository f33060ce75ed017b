#include "host/window/XWorkArea.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/window/Monitors.h"
#include "host/window/XFullScreen.h"
#include "host/window/XProperty.h"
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
  constexpr long kMostValues = 4 * 64;  // four for each of many desktops or monitors
  return ReadProperty(display, window, name, XA_CARDINAL, kMostValues);
}

// The current desktop's rectangle in a list of four numbers a desktop.
bool CurrentDesktopArea(Display* display, const std::vector<long>& areas, SDL_Rect* area) {
  const std::vector<long> current = Cardinals(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP");
  size_t first = current.empty() || current[0] < 0 ? 0 : static_cast<size_t>(current[0]) * 4;
  if (first + 4 > areas.size()) first = 0;
  if (areas.size() < 4 || areas[first + 2] <= 0 || areas[first + 3] <= 0) return false;
  *area = SDL_Rect{static_cast<int>(areas[first]), static_cast<int>(areas[first + 1]),
                   static_cast<int>(areas[first + 2]), static_cast<int>(areas[first + 3])};
  return true;
}

// The monitor's work area as a manager publishes one for each monitor of
// the current desktop (a list of rectangles, one inside each monitor).
bool PublishedMonitorArea(Display* display, const SDL_Rect& monitor, SDL_Rect* area) {
  const std::vector<long> current = Cardinals(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP");
  const std::string name = "_GTK_WORKAREAS_D" + std::to_string(current.empty() ? 0 : current[0]);
  const std::vector<long> areas = Cardinals(display, DefaultRootWindow(display), name.c_str());
  for (size_t i = 0; i + 4 <= areas.size(); i += 4) {
    const SDL_Rect r{static_cast<int>(areas[i]), static_cast<int>(areas[i + 1]), static_cast<int>(areas[i + 2]),
                     static_cast<int>(areas[i + 3])};
    if (RectWithin(r, monitor)) {
      *area = r;
      return true;
    }
  }
  return false;
}

// A rectangle by its edges, the right and bottom ones outside it.
struct Edges {
  long left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

Edges Meet(const Edges& a, const Edges& b) {
  return Edges{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// The reservations of the panels and docks the manager lists.
std::vector<std::vector<long>> Struts(Display* display) {
  const int screen = DefaultScreen(display);
  const long root_w = DisplayWidth(display, screen), root_h = DisplayHeight(display, screen);
  std::vector<std::vector<long>> struts;
  constexpr long kMostClients = 4096;
  for (long client : ReadProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, kMostClients)) {
    std::vector<long> s = Cardinals(display, static_cast<Window>(client), "_NET_WM_STRUT_PARTIAL");
    if (s.size() < 12) {
      const std::vector<long> whole = Cardinals(display, static_cast<Window>(client), "_NET_WM_STRUT");
      if (whole.size() < 4) continue;
      s = {whole[0], whole[1], whole[2], whole[3], 0, root_h - 1, 0, root_h - 1, 0, root_w - 1, 0, root_w - 1};
    }
    s.resize(12);
    struts.push_back(s);
  }
  return struts;
}

// Reads the size hints a manager places and sizes the window by, lets
// `edit` change them and writes them back. Nothing off X11.
template <typename Edit>
void EditNormalHints(SDL_Window* window, Edit edit) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long given = 0;
  XGetWMNormalHints(x.display, x.window, hints, &given);
  edit(hints);
  XSetWMNormalHints(x.display, x.window, hints);
  XFree(hints);
}

}  // namespace

SDL_Rect MonitorLessStruts(const SDL_Rect& monitor, SDL_Point screen, const std::vector<std::vector<long>>& struts) {
  const Edges whole{monitor.x, monitor.y, monitor.x + monitor.w, monitor.y + monitor.h};
  Edges room = whole;
  for (const std::vector<long>& s : struts) {
    if (s.size() < 12) continue;
    // The bands along the screen's left, right, top and bottom edges.
    const Edges bands[4] = {Edges{0, s[4], s[0], s[5] + 1}, Edges{screen.x - s[1], s[6], screen.x, s[7] + 1},
                            Edges{s[8], 0, s[9] + 1, s[2]}, Edges{s[10], screen.y - s[3], s[11] + 1, screen.y}};
    for (int side = 0; side < 4; ++side) {
      const Edges met = Meet(bands[side], whole);
      if (met.Empty()) continue;
      if (side == 0 && met.left == whole.left) room.left = std::max(room.left, met.right);
      if (side == 1 && met.right == whole.right) room.right = std::min(room.right, met.left);
      if (side == 2 && met.top == whole.top) room.top = std::max(room.top, met.bottom);
      if (side == 3 && met.bottom == whole.bottom) room.bottom = std::min(room.bottom, met.top);
    }
  }
  // A band over the monitor's larger part is one of another monitor's
  // panels, measured across this one from the screen's edge.
  if (room.right - room.left < monitor.w / 2) room.left = whole.left, room.right = whole.right;
  if (room.bottom - room.top < monitor.h / 2) room.top = whole.top, room.bottom = whole.bottom;
  return SDL_Rect{static_cast<int>(room.left), static_cast<int>(room.top), static_cast<int>(room.right - room.left),
                  static_cast<int>(room.bottom - room.top)};
}

bool WorkArea(SDL_Window* window, const SDL_Rect& monitor, SDL_Rect* area) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  *area = monitor;
  if (!FullScreenManaged(window)) return true;
  const Window root = DefaultRootWindow(x.display);
  if (MonitorCount() == 1) {
    CurrentDesktopArea(x.display, Cardinals(x.display, root, "_NET_WORKAREA"), area);
    return true;
  }
  const int screen = DefaultScreen(x.display);
  if (!PublishedMonitorArea(x.display, monitor, area))
    *area = MonitorLessStruts(monitor, SDL_Point{DisplayWidth(x.display, screen), DisplayHeight(x.display, screen)},
                              Struts(x.display));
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
  EditNormalHints(window, [](XSizeHints* hints) {
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
  });
}

void FixWindowSize(SDL_Window* window, bool fixed, SDL_Point size) {
  EditNormalHints(window, [fixed, size](XSizeHints* hints) {
    if (fixed) {
      hints->flags |= PMinSize | PMaxSize;
      hints->min_width = hints->max_width = std::max(size.x, 1);
      hints->min_height = hints->max_height = std::max(size.y, 1);
    } else {
      hints->flags &= ~(PMinSize | PMaxSize);
    }
  });
}

void PlaceWindow(SDL_Window* window, const SDL_Rect& place, SDL_Rect* asked) {
  const bool asked_so = SDL_RectEquals(asked, &place) == SDL_TRUE;
  const bool sized_so = asked->w == place.w && asked->h == place.h;
  *asked = place;
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) {
    SDL_SetWindowPosition(window, place.x, place.y);
    SDL_SetWindowSize(window, place.w, place.h);
    return;
  }
  SDL_Rect now{};
  if (asked_so && XPlaceOnScreen(x.display, x.window, &now) && SDL_RectEquals(&now, &place) == SDL_TRUE)
    return;
  // A manager sizes the window within its hints, which SDL keeps at the
  // size it knows of.
  if (!sized_so) FixWindowSize(window, true, SDL_Point{place.w, place.h});
  XMoveResizeWindow(x.display, x.window, place.x, place.y, static_cast<unsigned>(std::max(place.w, 1)),
                    static_cast<unsigned>(std::max(place.h, 1)));
  XFlush(x.display);
}

bool StandsAt(SDL_Window* window, int x_place, int y_place) {
  const XWindowOf x = X11WindowOf(window);
  SDL_Rect now{};
  return x.display != nullptr && XPlaceOnScreen(x.display, x.window, &now) && now.x == x_place &&
         now.y == y_place;
}

}  // namespace host
