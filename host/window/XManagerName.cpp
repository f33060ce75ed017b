#include "host/window/XManagerName.h"

#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {
namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The property's data when it is of `type` and `format` (Xlib hands a
// 32-bit item over as a long). The window asked about may have gone: the
// error that causes is passed over.
bool Property(Display* display, Window window, Atom property, Atom type, int format, std::string* value) {
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(IgnoreError);
  Atom got_type = 0;
  int got_format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, window, property, 0, 256, False, type, &got_type, &got_format,
                                       &count, &after, &data) == Success &&
                    got_type == type && got_format == format && data != nullptr;
  const size_t item = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
  if (read) value->assign(reinterpret_cast<const char*>(data), count * item);
  if (data != nullptr) XFree(data);
  XSync(display, False);
  XSetErrorHandler(previous);
  return read;
}

Window NamedWindow(Display* display, Window window, Atom property) {
  std::string bytes;
  if (!Property(display, window, property, XA_WINDOW, 32, &bytes) || bytes.size() < sizeof(unsigned long)) return 0;
  return static_cast<Window>(*reinterpret_cast<const unsigned long*>(bytes.data()));
}

}  // namespace

std::string WindowManagerName(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return {};
  const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
  const Window named = check != 0 ? NamedWindow(x.display, DefaultRootWindow(x.display), check) : 0;
  if (named == 0 || NamedWindow(x.display, named, check) != named) return {};
  std::string name;
  Property(x.display, named, XInternAtom(x.display, "_NET_WM_NAME", False),
           XInternAtom(x.display, "UTF8_STRING", False), 8, &name);
  return name;
}

}  // namespace host
