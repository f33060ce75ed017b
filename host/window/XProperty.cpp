#include "host/window/XProperty.h"

#include "host/window/XErrors.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {

namespace {

// A property's items as Xlib hands them over, freed with it.
struct Items {
  unsigned char* data = nullptr;
  unsigned long count = 0;
  Items() = default;
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  ~Items() {
    if (data != nullptr) XFree(data);
  }
};

// Reads at most `most` longs' worth of `window`'s property when it holds
// items of `type` and `format` (8, 16 or 32); false otherwise, or when the
// window has gone.
bool Read(Display* display, unsigned long window, unsigned long property, unsigned long type, int format,
          long most, Items* items) {
  if (display == nullptr || window == 0 || property == 0) return false;
  Atom actual = 0;
  int actual_format = 0;
  unsigned long after = 0;
  const PassXErrors window_may_have_gone(display);
  return XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &actual_format,
                            &items->count, &after, &items->data) == Success &&
         actual == type && actual_format == format && items->data != nullptr;
}

}  // namespace

std::vector<long> ReadProperty(Display* display, unsigned long window, unsigned long property,
                               unsigned long type, long most) {
  Items items;
  if (!Read(display, window, property, type, 32, most, &items)) return {};
  // Xlib hands 32-bit items over as longs.
  const auto* longs = reinterpret_cast<const long*>(items.data);
  return std::vector<long>(longs, longs + items.count);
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
  if (display == nullptr) return {};
  constexpr long kMostLongs = 256;
  Items items;
  if (!Read(display, window, XInternAtom(display, name, True), XInternAtom(display, "UTF8_STRING", False), 8,
            kMostLongs, &items))
    return {};
  return std::string(reinterpret_cast<const char*>(items.data), items.count);
}

unsigned long NamedWindow(Display* display, unsigned long window, const char* name) {
  const std::vector<long> named = ReadProperty(display, window, name, XA_WINDOW, 1);
  return named.size() == 1 ? static_cast<unsigned long>(named[0]) : 0;
}

}  // namespace host
