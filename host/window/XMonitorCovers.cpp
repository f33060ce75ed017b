#include "host/window/XMonitorCovers.h"

#include <SDL_syswm.h>

#include <algorithm>

#include "host/window/Monitors.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32keys.h"
#include "host/window/w32queue.h"
#include "host/window/w32wndinternal.h"

// Xlib's macros (None, Bool...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {

namespace {

// The covers alive, so that the close of their connection reaches them.
std::vector<XMonitorCovers*>& Live() {
  static std::vector<XMonitorCovers*> live;
  return live;
}

// The key message's code for a key pressed over a cover: the saver ends on
// any key, so only the keys a person most likely presses are named; the
// others give 0xFF, the code Windows gives a key it has no code for.
WPARAM KeyCode(XKeyEvent* key) {
  const KeySym sym = XLookupKeysym(key, 0);
  if (sym >= XK_a && sym <= XK_z) return static_cast<WPARAM>('A' + (sym - XK_a));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<WPARAM>('0' + (sym - XK_0));
  switch (sym) {
    case XK_space:
      return VK_SPACE;
    case XK_Return:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    default:
      return 0xFF;
  }
}

// The mouse-key flags of a pointer event's state (MK_*).
WPARAM MouseKeys(unsigned int state) {
  WPARAM keys = 0;
  if ((state & Button1Mask) != 0) keys |= MK_LBUTTON;
  if ((state & Button2Mask) != 0) keys |= MK_MBUTTON;
  if ((state & Button3Mask) != 0) keys |= MK_RBUTTON;
  if ((state & ShiftMask) != 0) keys |= MK_SHIFT;
  if ((state & ControlMask) != 0) keys |= MK_CONTROL;
  return keys;
}

LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The window events after which the window may stand elsewhere, or be
// shown or hidden (the pointer's and the keyboard's are not).
bool MovesTheWindow(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<SDL_Rect> MonitorsToCover(const SDL_Rect& window, const std::vector<SDL_Rect>& monitors) {
  const bool full_screen =
      std::any_of(monitors.begin(), monitors.end(), [&](const SDL_Rect& m) { return RectWithin(m, window); });
  std::vector<SDL_Rect> covered;
  if (!full_screen) return covered;
  for (const SDL_Rect& monitor : monitors)
    if (SDL_HasIntersection(&window, &monitor) != SDL_TRUE) covered.push_back(monitor);
  return covered;
}

XMonitorCovers::XMonitorCovers(HWND hwnd, MonitorList monitors)
    : hwnd_(hwnd), monitors_(std::move(monitors)) {
  DrawTarget target;
  if (!GetDrawTarget(hwnd, &target)) return;
  const XWindowOf x = X11WindowOf(target.sdl);
  if (x.display == nullptr || !CallOnClose(x.display, DisplayClosed)) return;
  display_ = x.display;
  window_ = x.window;
  windowId_ = SDL_GetWindowID(target.sdl);
  // A cursor of no pixels: a screensaver shows no pointer.
  const Pixmap empty = XCreatePixmap(display_, DefaultRootWindow(display_), 1, 1, 1);
  XColor black{};
  blankCursor_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display_, empty);
  bypassCompositor_ = XInternAtom(display_, "_NET_WM_BYPASS_COMPOSITOR", False);
  Live().push_back(this);
  SDL_AddEventWatch(Watch, this);
  Update();
}

XMonitorCovers::~XMonitorCovers() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (display_ == nullptr) return;
  SDL_DelEventWatch(Watch, this);
  DropAll();
  XFreeCursor(display_, blankCursor_);
  XFlush(display_);
}

std::vector<SDL_Rect> XMonitorCovers::Places() const {
  std::vector<SDL_Rect> places;
  for (const Cover& cover : covers_) places.push_back(cover.place);
  return places;
}

std::vector<unsigned long> XMonitorCovers::Windows() const {
  std::vector<unsigned long> windows;
  for (const Cover& cover : covers_) windows.push_back(cover.window);
  return windows;
}

// SDL calls its watches as it queues each event, on the thread that reads
// the window system (the main thread) for the events that matter here;
// the X requests made here wait for no answer.
int SDLCALL XMonitorCovers::Watch(void* self, SDL_Event* event) {
  auto* covers = static_cast<XMonitorCovers*>(self);
  if (!IsMainThread() || covers->display_ == nullptr) return 0;
  switch (event->type) {
    case SDL_WINDOWEVENT:
      if (event->window.windowID == covers->windowId_ && MovesTheWindow(event->window.event)) covers->Update();
      break;
    case SDL_DISPLAYEVENT:
      covers->Update();
      break;
    case SDL_SYSWMEVENT:
      covers->Forward(event->syswm.msg);
      break;
    default:
      break;
  }
  return 0;
}

// The connection's windows went with it: nothing is left to destroy.
void XMonitorCovers::DisplayClosed(Display* display) {
  for (XMonitorCovers* covers : Live()) {
    if (covers->display_ != display) continue;
    SDL_DelEventWatch(Watch, covers);
    covers->covers_.clear();
    covers->display_ = nullptr;
  }
}

// Where the window stands on the screen, as the server has it: SDL's own
// record keeps the place it had before a reparenting manager moved its
// frame (the window's own ConfigureNotify then stays at the frame's corner).
// False while it is not shown, or gone.
bool XMonitorCovers::WindowPlace(SDL_Rect* place) const {
  bool viewable = false;
  return SDL_GetWindowFromID(windowId_) != nullptr && XPlaceOnScreen(display_, window_, place, &viewable) &&
         viewable;
}

void XMonitorCovers::Update() {
  std::vector<SDL_Rect> wanted;
  if (WindowPlace(&windowPlace_)) wanted = MonitorsToCover(windowPlace_, monitors_());
  while (covers_.size() > wanted.size()) {
    XDestroyWindow(display_, covers_.back().window);
    covers_.pop_back();
  }
  for (size_t i = 0; i < wanted.size(); ++i) {
    const SDL_Rect& place = wanted[i];
    if (i == covers_.size()) {
      covers_.push_back(Cover{MakeCover(place), place});
    } else if (SDL_RectEquals(&covers_[i].place, &place) != SDL_TRUE) {
      XMoveResizeWindow(display_, covers_[i].window, place.x, place.y, static_cast<unsigned>(place.w),
                        static_cast<unsigned>(place.h));
      XRaiseWindow(display_, covers_[i].window);
      covers_[i].place = place;
    }
  }
  XFlush(display_);
}

unsigned long XMonitorCovers::MakeCover(const SDL_Rect& place) {
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display_, screen);
  attributes.cursor = blankCursor_;
  attributes.event_mask = PointerMotionMask | ButtonPressMask | KeyPressMask | VisibilityChangeMask;
  const Window cover =
      XCreateWindow(display_, RootWindow(display_, screen), place.x, place.y, static_cast<unsigned>(place.w),
                    static_cast<unsigned>(place.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask, &attributes);
  XStoreName(display_, cover, "Monitor cover");
  // A compositing manager takes a window over a whole monitor for a game's
  // full screen and stops compositing for it (xfwm4 then showed nothing of
  // the other windows, the saver's own among them): 2 asks it to go on.
  const long keep_compositing = 2;
  XChangeProperty(display_, cover, bypassCompositor_, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&keep_compositing), 1);
  XMapRaised(display_, cover);
  return cover;
}

const XMonitorCovers::Cover* XMonitorCovers::CoverOf(unsigned long window) const {
  for (const Cover& cover : covers_)
    if (cover.window == window) return &cover;
  return nullptr;
}

void XMonitorCovers::Forward(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  XEvent event = message->msg.x11.event;
  // The window's own changes: SDL reports no move of a frame, nor the end
  // of its window (hidden first where the host destroys it).
  if (event.xany.window == window_) {
    const int type = event.type;
    if (type == ConfigureNotify || type == MapNotify || type == UnmapNotify || type == ReparentNotify ||
        type == DestroyNotify)
      Update();
    return;
  }
  const Cover* cover = CoverOf(event.xany.window);
  if (cover == nullptr) return;
  // Client coordinates of the window, from its place on the screen.
  const int wx = windowPlace_.x, wy = windowPlace_.y;
  switch (event.type) {
    case MotionNotify:
      PostMessageA(hwnd_, WM_MOUSEMOVE, MouseKeys(event.xmotion.state),
                   Point(event.xmotion.x_root - wx, event.xmotion.y_root - wy));
      break;
    case ButtonPress: {
      const XButtonEvent& b = event.xbutton;
      const LPARAM at = Point(b.x_root - wx, b.y_root - wy);
      const WPARAM keys = MouseKeys(b.state);
      if (b.button == Button1) PostMessageA(hwnd_, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
      if (b.button == Button2) PostMessageA(hwnd_, WM_MBUTTONDOWN, keys | MK_MBUTTON, at);
      if (b.button == Button3) PostMessageA(hwnd_, WM_RBUTTONDOWN, keys | MK_RBUTTON, at);
      // The wheel's notches come as buttons 4 (away) and 5 (towards);
      // WM_MOUSEWHEEL carries screen coordinates.
      if (b.button == Button4 || b.button == Button5) {
        const int delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        PostMessageA(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(delta)),
                     Point(b.x_root, b.y_root));
      }
      if (b.button == 8 || b.button == 9) {
        const WORD which = b.button == 8 ? XBUTTON1 : XBUTTON2;
        PostMessageA(hwnd_, WM_XBUTTONDOWN, MAKEWPARAM(static_cast<WORD>(keys), which), at);
      }
      break;
    }
    case KeyPress:
      PostMessageA(hwnd_, WM_KEYDOWN, KeyCode(&event.xkey), 1);
      break;
    case VisibilityNotify:
      // Another window came over it (a manager raising a panel): on top again.
      if (event.xvisibility.state != VisibilityUnobscured) XRaiseWindow(display_, cover->window);
      XFlush(display_);
      break;
    default:
      break;
  }
}

void XMonitorCovers::DropAll() {
  for (const Cover& cover : covers_) XDestroyWindow(display_, cover.window);
  covers_.clear();
}

}  // namespace host
