#include "host/window/XWindowEndWatch.h"

#include "host/window/XDisplayClose.h"
#include "host/window/XErrors.h"
#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>

namespace host {

namespace {
void (*g_asked_hook)(Display*) = nullptr;
}  // namespace

void XWindowEndWatch::SetAskedHookForTest(void (*hook)(Display*)) { g_asked_hook = hook; }

XWindowEndWatch::XWindowEndWatch(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.window == 0) return;
  display_ = XOpenDisplay(DisplayString(x.display));
  if (display_ == nullptr) return;
  window_ = x.window;
  EndInOrderWhenLost(display_);
  // The window itself, not the frame a window manager may have put it in.
  XSelectInput(display_, window_, StructureNotifyMask);
  if (g_asked_hook != nullptr) g_asked_hook(display_);
  XSync(display_, False);
}

XWindowEndWatch::~XWindowEndWatch() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

int XWindowEndWatch::Descriptor() const { return display_ != nullptr ? ConnectionNumber(display_) : -1; }

void XWindowEndWatch::ReadNews() {
  if (display_ == nullptr) return;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == window_)
      NoteOwnWindowDestroyed(display_, window_);
  }
}

}  // namespace host
