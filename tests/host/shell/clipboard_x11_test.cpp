#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/w32clipboard.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct Offer {
  const char* target;
  const char* type;
  std::string bytes;
  size_t piece = 0;  // sent in pieces of this size (INCR), else whole
};

constexpr int kNeverAnswers = -1;

// Another program holding CLIPBOARD: a connection of its own whose thread
// answers requests for the targets it offers `delay_ms` after they come,
// or never.
class OtherOwner {
 public:
  OtherOwner(const std::string& display_name, std::vector<Offer> offers, int delay_ms)
      : display_(XOpenDisplay(display_name.c_str())), offers_(std::move(offers)), delay_ms_(delay_ms) {
    if (display_ == nullptr) _exit(30);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
    if (XGetSelectionOwner(display_, clipboard_) != window_) _exit(31);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OtherOwner() {
    const uint64_t one = 1;
    if (write(stop_, &one, sizeof one) != sizeof one) _exit(32);
    thread_.join();
    close(stop_);
    XCloseDisplay(display_);
  }
  Window WindowId() const { return window_; }

 private:
  // The next event; false once the test asks the thread to stop.
  bool NextEvent(XEvent* event) {
    while (XPending(display_) == 0) {
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_, POLLIN, 0}};
      poll(fds, 2, -1);
      if (fds[1].revents != 0) return false;
    }
    XNextEvent(display_, event);
    return true;
  }
  void Serve() {
    XEvent event;
    while (NextEvent(&event))
      if (event.type == SelectionRequest && delay_ms_ != kNeverAnswers) Answer(event.xselectionrequest);
  }
  // Each piece once the requestor has deleted the one before, then an
  // empty one.
  void SendInPieces(const XSelectionRequestEvent& request, const Offer& offer) {
    for (size_t at = 0, size = 1; size > 0; at += size) {
      XEvent event;
      do {
        if (!NextEvent(&event)) return;
      } while (event.type != PropertyNotify || event.xproperty.window != request.requestor ||
               event.xproperty.atom != request.property || event.xproperty.state != PropertyDelete);
      size = std::min(offer.piece, offer.bytes.size() - at);
      XChangeProperty(display_, request.requestor, request.property, XInternAtom(display_, offer.type, False), 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(offer.bytes.data() + at),
                      static_cast<int>(size));
      XFlush(display_);
    }
  }
  void Answer(const XSelectionRequestEvent& request) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
    XEvent notify{};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = request.requestor;
    notify.xselection.selection = request.selection;
    notify.xselection.target = request.target;
    notify.xselection.time = request.time;
    const Offer* answer = nullptr;
    for (const Offer& offer : offers_)
      if (request.target == XInternAtom(display_, offer.target, False)) answer = &offer;
    if (answer != nullptr && answer->piece > 0) {
      XSelectInput(display_, request.requestor, PropertyChangeMask);
      const long size = static_cast<long>(answer->bytes.size());
      XChangeProperty(display_, request.requestor, request.property, XInternAtom(display_, "INCR", False), 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
    } else if (answer != nullptr) {
      XChangeProperty(display_, request.requestor, request.property, XInternAtom(display_, answer->type, False), 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(answer->bytes.data()),
                      static_cast<int>(answer->bytes.size()));
    }
    if (answer != nullptr) notify.xselection.property = request.property;
    XSendEvent(display_, request.requestor, False, NoEventMask, &notify);
    XFlush(display_);
    if (answer != nullptr && answer->piece > 0) SendInPieces(request, *answer);
  }

  Display* display_;
  std::vector<Offer> offers_;
  int delay_ms_;
  Window window_ = 0;
  Atom clipboard_ = 0;
  int stop_ = eventfd(0, EFD_CLOEXEC);
  std::thread thread_;
};

// SDL's video on the test's X display, as the program brings it up.
Display* OpenVideo(const std::string& display_name) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!host::EnsureVideo()) _exit(10);
  Display* checker = XOpenDisplay(display_name.c_str());
  if (checker == nullptr) _exit(11);
  return checker;
}

Window ClipboardOwner(Display* display) {
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

// The windows of all clients on the screen, bottom to top: a paste leaves
// none of its own.
std::vector<Window> WindowsOnScreen(Display* display) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  return windows;
}

// What a paste gets, as the program's text fields take it.
std::string Paste() {
  if (!OpenClipboard(nullptr)) _exit(12);
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT))
    text = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data)));
  CloseClipboard();
  return text;
}

// The program's copy; `emptied` as it does it, first emptying the clipboard
// (SDL takes it twice), else handing the text over at once.
void Copy(const std::string& text, bool emptied = true) {
  if (!OpenClipboard(nullptr) || (emptied && !EmptyClipboard())) _exit(13);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  if (SetClipboardData(CF_TEXT, memory) == nullptr) _exit(14);
  CloseClipboard();
}

void ReportMismatch(const std::string& got, const std::string& expected, int code) {
  if (got == expected) return;
  std::fprintf(stderr, "pasted %zu bytes \"%.60s\", expected %zu bytes \"%.60s\"\n", got.size(), got.c_str(),
               expected.size(), expected.c_str());
  _exit(code);
}

std::string LargeText() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "\xe5\xbc\xa0\xe4\xbc\x9f" + std::to_string(i);
  return text;
}

// Each owner answers in its own way, or never; the paste gets its text as
// UTF-8, or nothing, and the clipboard stays the owner's.
void CheckOwnersAnswers(const std::string& display_name) {
  Display* checker = OpenVideo(display_name);
  struct Case {
    std::vector<Offer> offers;
    int delay_ms;
    std::string expected;
  };
  const Case cases[] = {
      // Later than SDL's second: a starved owner on a busy machine.
      {{{"UTF8_STRING", "UTF8_STRING", "\xe5\xbc\xa0\xe4\xbc\x9f"}}, 1500, "\xe5\xbc\xa0\xe4\xbc\x9f"},
      // An owner of Latin-1 text only.
      {{{"STRING", "STRING", "Zo\xeb"}}, 0, "Zo\xc3\xab"},
      // Only TEXT, answered in a type of the owner's choosing.
      {{{"TEXT", "COMPOUND_TEXT", "Ann 2"}}, 0, "Ann 2"},
      // A large text in pieces, cut inside letters.
      {{{"UTF8_STRING", "UTF8_STRING", LargeText(), 1000}}, 0, LargeText()},
      // A hung owner.
      {{{"UTF8_STRING", "UTF8_STRING", "lost"}}, kNeverAnswers, ""},
  };
  int code = 40;
  for (const Case& c : cases) {
    const OtherOwner owner(display_name, c.offers, c.delay_ms);
    const std::vector<Window> windows = WindowsOnScreen(checker);
    ReportMismatch(Paste(), c.expected, code++);
    SDL_PumpEvents();  // whatever SDL would send for the paste goes out
    if (ClipboardOwner(checker) != owner.WindowId()) {
      std::fprintf(stderr, "the clipboard was taken from its owner\n");
      _exit(code + 10);
    }
    if (WindowsOnScreen(checker) != windows) {
      std::fprintf(stderr, "the paste left a window behind\n");
      _exit(code + 20);
    }
  }
  XCloseDisplay(checker);
  _exit(0);
}

// Another client closes the paste's connection while it waits (`xdotool
// windowkill` on its window): the program ends at once, saying so, as for
// any connection but its windows'.
void CheckConnectionKilledWhileWaiting(const std::string& display_name) {
  Display* checker = OpenVideo(display_name);
  const OtherOwner owner(display_name, {{"UTF8_STRING", "UTF8_STRING", "lost"}}, kNeverAnswers);
  const std::vector<Window> windows = WindowsOnScreen(checker);
  std::thread killer([checker, windows] {
    std::vector<Window> now;
    while ((now = WindowsOnScreen(checker)) == windows) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XKillClient(checker, now.back());  // the paste's, the newest
    XSync(checker, False);
  });
  killer.detach();
  Paste();
  std::fprintf(stderr, "the paste came back\n");
  _exit(50);
}

// The program's own text comes back without asking SDL's window (which
// answers only when the main thread pumps); once another program copies,
// the paste is that program's.
void CheckOwnText(const std::string& display_name) {
  Display* checker = OpenVideo(display_name);
  Copy("first copy", false);
  ReportMismatch(Paste(), "first copy", 20);
  Copy("\xe5\xbc\xa0 second");
  ReportMismatch(Paste(), "\xe5\xbc\xa0 second", 21);
  {
    const OtherOwner other(display_name, {{"UTF8_STRING", "UTF8_STRING", "theirs"}}, 0);
    ReportMismatch(Paste(), "theirs", 22);
  }
  Copy("mine again");
  ReportMismatch(Paste(), "mine again", 23);
  XCloseDisplay(checker);
  _exit(0);
}

TEST(ClipboardX11Test, PasteTakesEveryOwnersTextLateOrNotAtAllAndNeverTheClipboard) {
  quorvel_test::RunOnVirtualDisplay(CheckOwnersAnswers);
}

TEST(ClipboardX11Test, ConnectionKilledWhileWaitingEndsTheProgramAtOnce) {
  quorvel_test::RunOnVirtualDisplay(CheckConnectionKilledWhileWaiting, 1, "the X display :[0-9]+ is gone");
}

TEST(ClipboardX11Test, OwnTextPastesBackWithoutWaitingForSdl) {
  quorvel_test::RunOnVirtualDisplay(CheckOwnText);
}

}  // namespace
