#include "host/window/XProperty.h"

#include "host/window/XErrors.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {

std::vector<long> ReadProperty(Display* display, unsigned long window, unsigned long property,
                               unsigned long type, long most) {
  std::vector<long> items;
  if (display == nullptr || window == 0 || property == 0) return items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const PassXErrors window_may_have_gone(display);
  if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      actual == type && format == 32 && data != nullptr) {
    // Xlib hands 32-bit items over as longs.
    const auto* longs = reinterpret_cast<const long*>(data);
    items.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return items;
}

std::vector<long> ReadProperty(Display* display, unsigned long window, const char* name, unsigned long type,
                               long most) {
  if (display == nullptr) return {};
  return ReadProperty(display, window, XInternAtom(display, name, True), type, most);
}

bool ListsAtom(Display* display, unsigned long window, const char* name, const char* wanted) {
  if (display == nullptr) return false;
  const Atom atom = XInternAtom(display, wanted, True);
  if (atom == 0) return false;
  for (long item : ReadProperty(display, window, name, XA_ATOM))
    if (static_cast<Atom>(item) == atom) return true;
  return false;
}

std::string ReadTextProperty(Display* display, unsigned long window, const char* name) {
  std::string text;
  if (display == nullptr || window == 0) return text;
  const Atom property = XInternAtom(display, name, True);
  if (property == 0) return text;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  constexpr long kMostLongs = 256;
  const PassXErrors window_may_have_gone(display);
  if (XGetWindowProperty(display, window, property, 0, kMostLongs, False, XInternAtom(display, "UTF8_STRING", False),
                         &actual, &format, &count, &after, &data) == Success &&
      format == 8 && data != nullptr)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return text;
}

unsigned long NamedWindow(Display* display, unsigned long window, const char* name) {
  const std::vector<long> named = ReadProperty(display, window, name, XA_WINDOW, 1);
  return named.size() == 1 ? static_cast<unsigned long>(named[0]) : 0;
}

}  // namespace host
