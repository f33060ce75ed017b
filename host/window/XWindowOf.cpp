/*
 * Links SDL windows to their X ids and puts questions to the server through them. SdlXDisplay runs
 * X11WindowOf on a throwaway window to learn SDL's connection, then keeps it in g_sdl_display
 * until ForgetSdlDisplay clears it on close. FocusCameIn judges an X event wrapped by SDL, and
 * InjectFocusCameIn queues one that passes its test.
 */
#include "host/window/XWindowOf.h"

#include <SDL_syswm.h>

#include <cstring>

#include "host/test/w32test_window.h"
#include "host/window/XDisplayClose.h"

namespace host {

namespace {

// SDL's connection once known; forgotten when it closes (SDL opens another
// when its video starts again).
Display* g_sdl_display = nullptr;

void ForgetSdlDisplay(Display* display) {
  if (g_sdl_display == display) g_sdl_display = nullptr;
}

}  // namespace

XWindowOf X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills in the rest, and fails when it is unset.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return {};
  return {info.info.x11.display, info.info.x11.window};
}

bool XPlaceOnScreen(Display* display, unsigned long window, SDL_Rect* place, bool* viewable) {
  XWindowAttributes a{};
  Window child = 0;
  // The attributes give x and y relative to the parent, which may be a frame, so the window's own
  // corner (0, 0) is translated to the root instead.
  if (XGetWindowAttributes(display, window, &a) == 0 ||
      XTranslateCoordinates(display, window, a.root, 0, 0, &place->x, &place->y, &child) == 0)
    return false;
  place->w = a.width;
  place->h = a.height;
  if (viewable != nullptr) *viewable = a.map_state == IsViewable;
  return true;
}

Display* SdlXDisplay() {
  if (g_sdl_display != nullptr) return g_sdl_display;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return nullptr;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return nullptr;
  Display* display = X11WindowOf(probe).display;
  SDL_DestroyWindow(probe);
  if (display == nullptr) return nullptr;
  XSync(display, False);
  // Kept only if the close callback was registered; otherwise a closed connection could be
  // returned later, so each call probes anew.
  if (CallOnClose(display, ForgetSdlDisplay)) g_sdl_display = display;
  return display;
}

bool FocusCameIn(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XFocusChangeEvent& focus = message->msg.x11.event.xfocus;
  return focus.type == FocusIn && focus.mode != NotifyGrab && focus.mode != NotifyUngrab &&
         focus.detail != NotifyInferior;
}

}  // namespace host

namespace w32test {

void InjectFocusCameIn() {
  // Static because SDL's queue holds just the pointer, which is read after this function returns.
  static SDL_SysWMmsg message;
  message = SDL_SysWMmsg{};
  SDL_VERSION(&message.version);
  message.subsystem = SDL_SYSWM_X11;
  message.msg.x11.event.xfocus.type = FocusIn;
  message.msg.x11.event.xfocus.mode = NotifyNormal;
  message.msg.x11.event.xfocus.detail = NotifyPointer;
  SDL_Event event{};
  event.type = SDL_SYSWMEVENT;
  event.syswm.msg = &message;
  SDL_PushEvent(&event);
}

}  // namespace w32test
