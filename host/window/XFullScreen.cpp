#include "host/window/XFullScreen.h"

#include <SDL_syswm.h>

#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {
namespace {

// The window a window's property names (0 when it names none). The window
// asked about may have gone: the error that causes is passed over.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
Window NamedWindow(Display* display, Window window, Atom property) {
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  XSync(display, False);
  XSetErrorHandler(previous);
  return named;
}

bool Covers(Display* display, Window window, const SDL_Rect& area) {
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0) return false;
  if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) == 0) return false;
  return x <= area.x && y <= area.y && x + static_cast<int>(width) >= area.x + area.w &&
         y + static_cast<int>(height) >= area.y + area.h;
}

// Whether the window's list of atoms `property` holds `wanted`.
bool Lists(Display* display, Window window, Atom property, Atom wanted) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) listed = listed || atoms[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return listed;
}

void AskState(Display* display, Window window, Atom state, long action, Atom which) {
  constexpr long kNormalSource = 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = action;
  event.xclient.data.l[1] = static_cast<long>(which);
  event.xclient.data.l[3] = kNormalSource;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
             &event);
}

// Where the pointer stood as SDL began to read an event that may hide the
// full-screen window under it; `window` is 0 when no such read is under way.
struct PointerAtUnmap {
  Uint32 window = 0;
  Display* display = nullptr;
  Window root = 0;
  int x = 0, y = 0;
};
PointerAtUnmap g_at_unmap;

// Whether SDL may find `window` hidden by the X event: it is unmapped, or
// the manager states it hidden (mutter does so before it unmaps it).
bool MayHide(const XEvent& event, Window window) {
  if (event.type == UnmapNotify) return event.xunmap.window == window;
  return event.type == PropertyNotify && event.xproperty.window == window &&
         event.xproperty.atom == XInternAtom(event.xproperty.display, "_NET_WM_STATE", False);
}

// SDL hands each X event to the watch before it acts on it, and reports
// the hide (having left full screen and moved the pointer) while it still
// acts on that event: any other event in between ends the read.
int KeepPointerWatch(void*, SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT) {
    g_at_unmap = PointerAtUnmap{};
    const SDL_SysWMmsg* message = event->syswm.msg;
    SDL_Window* focus = SDL_GetMouseFocus();
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11 || focus == nullptr ||
        (SDL_GetWindowFlags(focus) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN)) !=
            (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN))
      return 1;
    const XEvent& x = message->msg.x11.event;
    if (!MayHide(x, X11WindowOf(focus).window)) return 1;
    Window child = 0;
    int window_x = 0, window_y = 0;
    unsigned int state = 0;
    if (XQueryPointer(x.xany.display, DefaultRootWindow(x.xany.display), &g_at_unmap.root, &child,
                      &g_at_unmap.x, &g_at_unmap.y, &window_x, &window_y, &state) != 0) {
      g_at_unmap.window = SDL_GetWindowID(focus);
      g_at_unmap.display = x.xany.display;
    }
  } else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_HIDDEN &&
             event->window.windowID == g_at_unmap.window && g_at_unmap.window != 0) {
    const PointerAtUnmap at = g_at_unmap;
    g_at_unmap = PointerAtUnmap{};
    XWarpPointer(at.display, 0, at.root, 0, 0, 0, 0, at.x, at.y);
    XFlush(at.display);
  }
  return 1;
}

}  // namespace

bool FullScreenManaged(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return true;
  const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  const Window named = NamedWindow(x.display, DefaultRootWindow(x.display), check);
  return named != 0 && NamedWindow(x.display, named, check) == named;
}

bool FullScreenAdvertised(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  const Atom supported = XInternAtom(x.display, "_NET_SUPPORTED", True);
  const Atom full = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", True);
  return supported != 0 && full != 0 && Lists(x.display, DefaultRootWindow(x.display), supported, full);
}

bool ComesToCover(SDL_Window* window, const SDL_Rect& area, int limit_ms) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return true;
  constexpr int kPollMs = 10;
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(limit_ms);
  while (!Covers(x.display, x.window, area)) {
    if (SDL_GetTicks64() >= end) return false;
    SDL_Delay(kPollMs);
  }
  return true;
}

bool PointerOnScreen(SDL_Window* window, SDL_Point* point) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  Window root = 0, child = 0;
  int window_x = 0, window_y = 0;
  unsigned int state = 0;
  return XQueryPointer(x.display, x.window, &root, &child, &point->x, &point->y, &window_x, &window_y,
                       &state) != 0;
}

void RenewFullScreenState(SDL_Window* window, int limit_ms) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return;
  const Atom state = XInternAtom(x.display, "_NET_WM_STATE", False);
  const Atom full = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  if (Lists(x.display, x.window, state, full)) return;
  constexpr long kRemove = 0, kAdd = 1;
  AskState(x.display, x.window, state, kRemove, full);
  AskState(x.display, x.window, state, kAdd, full);
  XFlush(x.display);
  constexpr int kPollMs = 10;
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(limit_ms);
  while (!Lists(x.display, x.window, state, full) && SDL_GetTicks64() < end) SDL_Delay(kPollMs);
}

bool Iconic(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return false;
  constexpr long kIconicState = 3;
  const Atom wm_state = XInternAtom(x.display, "WM_STATE", True);
  if (wm_state == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool iconic = XGetWindowProperty(x.display, x.window, wm_state, 0, 1, False, wm_state, &type, &format,
                                         &count, &after, &data) == Success &&
                      type == wm_state && format == 32 && count == 1 && data != nullptr &&
                      *reinterpret_cast<long*>(data) == kIconicState;
  if (data != nullptr) XFree(data);
  return iconic;
}

void ReportPointerAgain(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return;
  XEvent event{};
  XMotionEvent& motion = event.xmotion;
  Window child = 0;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (!XQueryPointer(x.display, x.window, &motion.root, &child, &motion.x_root, &motion.y_root, &motion.x,
                     &motion.y, &motion.state))
    return;
  const bool inside = motion.x >= 0 && motion.y >= 0 && motion.x < width && motion.y < height;
  motion.type = MotionNotify;
  motion.display = x.display;
  motion.window = x.window;
  motion.time = CurrentTime;
  motion.same_screen = True;
  if (!inside) {
    // The same fields, read as the pointer's leaving the window.
    XCrossingEvent crossing{};
    crossing.type = LeaveNotify;
    crossing.display = x.display;
    crossing.window = x.window;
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
    event.xcrossing = crossing;
  }
  XSendEvent(x.display, x.window, False, inside ? PointerMotionMask : LeaveWindowMask, &event);
  XFlush(x.display);
}

void KeepPointerWhileHidden() {
  SDL_DelEventWatch(KeepPointerWatch, nullptr);
  SDL_AddEventWatch(KeepPointerWatch, nullptr);
}

}  // namespace host
