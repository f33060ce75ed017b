#include "host/shell/XClipboard.h"

#include <poll.h>

#include <chrono>
#include <optional>

#include "host/core/w32codepage.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kAnswer{kClipboardAnswerMs};

// A text larger than this (in 32-bit units) is cut; the program takes far
// less from a paste.
constexpr long kMostLongs = 1L << 20;

struct Atoms {
  Atom clipboard, utf8, text, incr, property;
};

// A connection of its own with a small unmapped window to receive the
// owner's answers in a property.
struct Requestor {
  Requestor() : display(XOpenDisplay(nullptr)) {
    if (display == nullptr) return;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWEventMask, &attributes);
    atoms = {XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
             XInternAtom(display, "TEXT", False), XInternAtom(display, "INCR", False),
             XInternAtom(display, "QUORVEL_PASTE", False)};
  }
  ~Requestor() {
    if (display == nullptr) return;
    if (window != 0) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  Display* const display;
  Window window = 0;
  Atoms atoms{};
};

// The next event of `type` for the requestor's window; false when none came
// by `deadline`.
bool WaitForEvent(const Requestor& r, int type, Clock::time_point deadline, XEvent* event) {
  while (XCheckTypedWindowEvent(r.display, r.window, type, event) == False) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(r.display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
  return true;
}

// The property's value as bytes, deleted from the window.
std::string TakeProperty(const Requestor& r, Atom* type) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string bytes;
  *type = 0;
  if (XGetWindowProperty(r.display, r.window, r.atoms.property, 0, kMostLongs, True, AnyPropertyType, type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 8)
    bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  if (after != 0) XDeleteProperty(r.display, r.window, r.atoms.property);
  return bytes;
}

// A large answer in pieces: each new value of the property is the next
// piece, an empty one the end. Empty when a piece is late.
std::optional<std::string> TakePieces(const Requestor& r, Atom* type) {
  std::string whole;
  for (;;) {
    XEvent event;
    do {
      if (!WaitForEvent(r, PropertyNotify, Clock::now() + kAnswer, &event))
        return std::nullopt;
    } while (event.xproperty.atom != r.atoms.property || event.xproperty.state != PropertyNewValue);
    Atom piece_type = 0;
    const std::string piece = TakeProperty(r, &piece_type);
    if (piece.empty()) return whole;
    *type = piece_type;
    whole += piece;
  }
}

bool PlainAscii(const std::string& bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\x1b') return false;
  return true;
}

// The text of an answer of type `type`; none for a type not taken.
std::optional<std::string> AsUtf8(const Atoms& atoms, Atom type, const std::string& bytes) {
  if (type == atoms.utf8) return bytes;
  if (type == XA_STRING) return Latin1ToUtf8(bytes);
  if (PlainAscii(bytes)) return bytes;
  return std::nullopt;
}

}  // namespace

unsigned long XClipboardOwner() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Window owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
  XCloseDisplay(display);
  return owner;
}

XClipboardText ReadXClipboard(unsigned long own_window) {
  XClipboardText result;
  const Requestor r;
  if (r.display == nullptr || r.window == 0) return result;
  const Atoms& atoms = r.atoms;
  const Window owner = XGetSelectionOwner(r.display, atoms.clipboard);
  if (owner == 0) return result;
  if (owner == own_window) {
    result.own = true;
    return result;
  }
  for (const Atom target : {atoms.utf8, XA_STRING, atoms.text}) {
    XConvertSelection(r.display, atoms.clipboard, target, atoms.property, r.window, CurrentTime);
    XEvent event;
    if (!WaitForEvent(r, SelectionNotify, Clock::now() + kAnswer, &event))
      return result;  // a hung owner would not answer the next request either
    if (event.xselection.property == 0) continue;  // refused
    // News of the answer's property so far: the pieces of a large answer
    // come only once it is deleted.
    XEvent earlier;
    while (XCheckTypedWindowEvent(r.display, r.window, PropertyNotify, &earlier) == True) {
    }
    Atom type = 0;
    std::optional<std::string> bytes = TakeProperty(r, &type);
    if (type == atoms.incr) bytes = TakePieces(r, &type);
    if (!bytes) return result;
    if (std::optional<std::string> text = AsUtf8(atoms, type, *bytes)) {
      result.text = std::move(*text);
      return result;
    }
  }
  return result;
}

}  // namespace host
