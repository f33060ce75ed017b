#include "host/window/XWindowOf.h"

#include <SDL_syswm.h>

#include "host/test/w32test_window.h"

namespace host {

XWindowOf X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return {};
  return {info.info.x11.display, info.info.x11.window};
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
