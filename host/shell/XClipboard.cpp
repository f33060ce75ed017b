#include "host/shell/XClipboard.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "host/shell/ClipboardAnswer.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // a connection's client: the base and mask of its resource ids

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

struct Atoms {
  Atom clipboard, utf8, text, incr, property;
};

// The reader's connection, to the server of SDL's connection `sdl`.
struct Reader {
  Display* display = nullptr;
  Display* sdl = nullptr;
  Atoms atoms{};
};

// Never freed: SDL's connection may close at the program's end, after
// statics.
struct ReaderState {
  std::mutex mutex;
  Reader reader;
};

ReaderState& State() {
  static auto* state = new ReaderState;
  return *state;
}

void CloseReader(Reader& r) {
  if (r.display != nullptr) XCloseDisplay(r.display);
  r = Reader{};
}

void CloseWithSdl(Display* sdl) {
  ReaderState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.reader.sdl == sdl) CloseReader(s.reader);
}

// The reader for SDL's connection `sdl`, opened when it has none; null when
// the server cannot be reached, or the end of `sdl` cannot be followed
// (the reader would outlive it).
const Reader* OpenReader(Reader& r, Display* sdl) {
  if (r.display != nullptr && r.sdl == sdl) return &r;
  CloseReader(r);
  if (!CallOnClose(sdl, CloseWithSdl)) return nullptr;
  Display* display = XOpenDisplay(DisplayString(sdl));
  if (display == nullptr) return nullptr;
  r.display = display;
  r.sdl = sdl;
  r.atoms = {XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
             XInternAtom(display, "TEXT", False), XInternAtom(display, "INCR", False),
             XInternAtom(display, "QUORVEL_PASTE", False)};
  return &r;
}

// Whether `window` was made on the connection `display`: the server gives
// each client ids of its own.
bool MadeOn(Window window, Display* display) {
  return (window & ~display->resource_mask) == display->resource_base;
}

// A small unmapped window of the paste's own, which receives the owner's
// answer in a property. It is destroyed, and the server has done so, when
// the paste ends: whatever the owner sends later goes nowhere (its own
// error), and no news of it is left for a later paste.
class PasteWindow {
 public:
  explicit PasteWindow(Display* display) : display_(display) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    id_ = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                        CopyFromParent, CWEventMask, &attributes);
  }
  ~PasteWindow() {
    XDestroyWindow(display_, id_);
    XSync(display_, True);
  }
  PasteWindow(const PasteWindow&) = delete;
  PasteWindow& operator=(const PasteWindow&) = delete;

  Window Id() const { return id_; }

 private:
  Display* display_;
  Window id_ = 0;
};

// The next event of `type` for `window`; false when none came by
// `deadline`.
bool WaitForEvent(Display* display, Window window, int type, Clock::time_point deadline, XEvent* event) {
  while (XCheckTypedWindowEvent(display, window, type, event) == False) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
  return true;
}

struct Property {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long first = 0;  // a format-32 property's first item (INCR's size)
};

// Reads the answer's property and deletes it; its bytes go to `answer`,
// which takes no more than its limit.
Property TakeProperty(const Reader& r, Window window, ClipboardAnswer* answer) {
  Property p;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const long longs = static_cast<long>(kClipboardMostBytes / 4 + 1);
  if (XGetWindowProperty(r.display, window, r.atoms.property, 0, longs, True, AnyPropertyType, &p.type,
                         &p.format, &p.items, &after, &data) != Success)
    return Property{};
  if (data != nullptr && p.format == 8) answer->Add(reinterpret_cast<const char*>(data), p.items, after);
  if (data != nullptr && p.format == 32 && p.items > 0)
    p.first = static_cast<unsigned long>(reinterpret_cast<const long*>(data)[0]) & 0xffffffffUL;
  if (data != nullptr) XFree(data);
  if (after != 0) XDeleteProperty(r.display, window, r.atoms.property);
  return p;
}

enum class Outcome { kAnswered, kRefused, kLate, kTooLarge };

// A large answer in pieces: each new value of the property is the next
// piece, an empty one the end.
Outcome TakePieces(const Reader& r, Window window, Clock::time_point deadline, ClipboardAnswer* answer,
                   Atom* type) {
  for (;;) {
    XEvent event;
    do {
      if (!WaitForEvent(r.display, window, PropertyNotify, deadline, &event)) return Outcome::kLate;
    } while (event.xproperty.atom != r.atoms.property || event.xproperty.state != PropertyNewValue);
    const Property piece = TakeProperty(r, window, answer);
    if (answer->TooLarge()) return Outcome::kTooLarge;
    if (piece.items == 0) return Outcome::kAnswered;
    if (piece.format != 8) return Outcome::kRefused;
    *type = piece.type;
  }
}

// Asks the owner for CLIPBOARD as `target`; its answer goes to `answer`,
// the type it came in to `type`.
Outcome Ask(const Reader& r, Window window, Atom target, Clock::time_point deadline, ClipboardAnswer* answer,
            Atom* type) {
  XConvertSelection(r.display, r.atoms.clipboard, target, r.atoms.property, window, CurrentTime);
  XEvent event;
  if (!WaitForEvent(r.display, window, SelectionNotify, deadline, &event)) return Outcome::kLate;
  if (event.xselection.property == 0) return Outcome::kRefused;
  // News of the answer's property so far: the pieces of a large answer
  // come only once it is deleted.
  XEvent earlier;
  while (XCheckTypedWindowEvent(r.display, window, PropertyNotify, &earlier) == True) {
  }
  const Property whole = TakeProperty(r, window, answer);
  if (answer->TooLarge()) return Outcome::kTooLarge;
  *type = whole.type;
  if (whole.type == r.atoms.incr) {
    if (!answer->Announce(whole.first)) return Outcome::kTooLarge;
    return TakePieces(r, window, deadline, answer, type);
  }
  return whole.format == 8 ? Outcome::kAnswered : Outcome::kRefused;
}

ClipboardAnswer::Encoding EncodingOf(const Atoms& atoms, Atom type) {
  if (type == atoms.utf8) return ClipboardAnswer::Encoding::kUtf8;
  if (type == XA_STRING) return ClipboardAnswer::Encoding::kLatin1;
  return ClipboardAnswer::Encoding::kOther;
}

// The text of CLIPBOARD's owner, another program, asked by `deadline`.
std::string AskOwner(const Reader& r, Clock::time_point deadline) {
  const PasteWindow window(r.display);
  for (const Atom target : {r.atoms.utf8, XA_STRING, r.atoms.text}) {
    ClipboardAnswer answer(kClipboardMostBytes);
    Atom type = 0;
    switch (Ask(r, window.Id(), target, deadline, &answer, &type)) {
      case Outcome::kAnswered:
        if (std::optional<std::string> text = answer.Text(EncodingOf(r.atoms, type))) return std::move(*text);
        break;
      case Outcome::kRefused:
        break;
      case Outcome::kLate:
        return std::string();  // a hung owner would not answer the next request either
      case Outcome::kTooLarge:
        std::fprintf(stderr, "host: the clipboard holds more than %zu MiB of text: nothing was pasted\n",
                     kClipboardMostBytes >> 20);
        return std::string();
    }
  }
  return std::string();
}

}  // namespace

void FinishSdlClaim() {
  if (Display* sdl = SdlXDisplay()) XSync(sdl, False);
}

XClipboardText ReadXClipboard() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kClipboardAnswerMs);
  XClipboardText result;
  Display* sdl = SdlXDisplay();
  if (sdl == nullptr) return result;
  ReaderState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Reader* r = OpenReader(s.reader, sdl);
  if (r == nullptr) return result;
  const Window owner = XGetSelectionOwner(r->display, r->atoms.clipboard);
  if (owner == 0) return result;
  if (MadeOn(owner, sdl)) {
    result.own = true;
    return result;
  }
  result.text = AskOwner(*r, deadline);
  return result;
}

void CloseXClipboardReader() {
  ReaderState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  CloseReader(s.reader);
}

}  // namespace host
