#pragma once
// Another program holding the X clipboard, for the clipboard's tests: a
// connection of its own whose thread answers requests in its own way (late,
// never, in pieces, in pieces that drip for ever), and the count of the
// server's clients.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>

namespace clipboard_test {

struct Offer {
  const char* target;
  const char* type;
  std::string bytes;
  size_t piece = 0;      // sent in pieces of this size (INCR), else whole
  int piece_ms = 0;      // each piece this long after the one before was taken
  bool endless = false;  // the pieces go on for ever, the bytes over and over
  long announced = -1;   // the size INCR announces (a lower bound); -1: the bytes' size
};

constexpr int kNeverAnswers = -1;

// When the owner takes the clipboard: at once, or as soon as another
// client (the program) has taken it.
enum class Claim { kNow, kAfterAnother };

// The number of clients the server has now.
inline int ClientCount(Display* display) {
  int count = 0;
  XResClient* clients = nullptr;
  if (XResQueryClients(display, &count, &clients) == 0) _exit(35);
  if (clients != nullptr) XFree(clients);
  return count;
}

namespace detail {

// The owners' connections: their errors (a requestor's window gone while
// pieces still come) are the other program's own, never the program's,
// whose handler ends it for any error.
struct OwnerErrors {
  std::mutex mutex;
  std::vector<Display*> displays;
  XErrorHandler program = nullptr;
};

inline OwnerErrors& Errors() {
  static OwnerErrors errors;
  return errors;
}

inline int OnError(Display* display, XErrorEvent* error) {
  OwnerErrors& e = Errors();
  XErrorHandler program = nullptr;
  {
    std::lock_guard<std::mutex> lock(e.mutex);
    if (std::find(e.displays.begin(), e.displays.end(), display) != e.displays.end()) return 0;
    program = e.program;
  }
  return program != nullptr ? program(display, error) : 0;
}

inline void KeepErrorsOf(Display* display, bool keep) {
  OwnerErrors& e = Errors();
  std::lock_guard<std::mutex> lock(e.mutex);
  if (keep) {
    const XErrorHandler before = XSetErrorHandler(OnError);
    if (before != OnError) e.program = before;
    e.displays.push_back(display);
  } else {
    e.displays.erase(std::remove(e.displays.begin(), e.displays.end(), display), e.displays.end());
  }
}

}  // namespace detail

// Another program holding CLIPBOARD: answers requests for the targets it
// offers `delay_ms` after they come, or never.
class OtherOwner {
 public:
  OtherOwner(const std::string& display_name, std::vector<Offer> offers, int delay_ms,
             Claim claim = Claim::kNow)
      : display_(XOpenDisplay(display_name.c_str())), offers_(std::move(offers)), delay_ms_(delay_ms) {
    if (display_ == nullptr) _exit(30);
    detail::KeepErrorsOf(display_, true);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    if (claim == Claim::kNow) {
      TakeClipboard();
      if (XGetSelectionOwner(display_, clipboard_) != window_) _exit(31);
    } else {
      int error_base = 0;
      if (XFixesQueryExtension(display_, &fixes_events_, &error_base) == False) _exit(33);
      XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), clipboard_,
                                 XFixesSetSelectionOwnerNotifyMask);
      XSync(display_, False);
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~OtherOwner() {
    const uint64_t one = 1;
    if (write(stop_, &one, sizeof one) != sizeof one) _exit(32);
    thread_.join();
    close(stop_);
    detail::KeepErrorsOf(display_, false);
    XCloseDisplay(display_);
  }
  OtherOwner(const OtherOwner&) = delete;
  OtherOwner& operator=(const OtherOwner&) = delete;

  Window WindowId() const { return window_; }

  // Claim::kAfterAnother: whether it has taken the clipboard (within ten
  // seconds).
  bool WaitForClaim() {
    std::unique_lock<std::mutex> lock(mutex_);
    return claimed_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return claimed_; });
  }

  // The number of the server's clients when each request came.
  std::vector<int> ClientsAtRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_at_requests_;
  }

 private:
  void TakeClipboard() {
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XSync(display_, False);
  }
  // Waits `ms` unless the test asks the thread to stop first (false).
  bool Pause(int ms) {
    pollfd stop{stop_, POLLIN, 0};
    return poll(&stop, 1, ms) == 0;
  }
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
    while (NextEvent(&event)) {
      if (event.type == SelectionRequest) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          clients_at_requests_.push_back(ClientCount(display_));
        }
        if (delay_ms_ != kNeverAnswers) Answer(event.xselectionrequest);
      } else if (fixes_events_ != 0 && event.type == fixes_events_ + XFixesSelectionNotify) {
        ClaimAfter(reinterpret_cast<const XFixesSelectionNotifyEvent&>(event));
      }
    }
  }
  void ClaimAfter(const XFixesSelectionNotifyEvent& news) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (claimed_ || news.owner == 0 || news.owner == window_) return;
    TakeClipboard();
    claimed_ = true;
    claimed_changed_.notify_all();
  }
  // Each piece once the requestor has deleted the one before, then an
  // empty one (or, endless, the next piece again).
  void SendInPieces(const XSelectionRequestEvent& request, const Offer& offer) {
    size_t at = 0;
    for (bool more = true; more;) {
      XEvent event;
      do {
        if (!NextEvent(&event)) return;
      } while (event.type != PropertyNotify || event.xproperty.window != request.requestor ||
               event.xproperty.atom != request.property || event.xproperty.state != PropertyDelete);
      if (offer.piece_ms > 0 && !Pause(offer.piece_ms)) return;
      const size_t size = std::min(offer.piece, offer.bytes.size() - at);
      XChangeProperty(display_, request.requestor, request.property, XInternAtom(display_, offer.type, False),
                      8, PropModeReplace, reinterpret_cast<const unsigned char*>(offer.bytes.data() + at),
                      static_cast<int>(size));
      XFlush(display_);
      at = offer.endless ? (at + size) % offer.bytes.size() : at + size;
      more = offer.endless || size > 0;
    }
  }
  void Answer(const XSelectionRequestEvent& request) {
    if (!Pause(delay_ms_)) return;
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
      const long size = answer->announced >= 0 ? answer->announced : static_cast<long>(answer->bytes.size());
      XChangeProperty(display_, request.requestor, request.property, XInternAtom(display_, "INCR", False), 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
    } else if (answer != nullptr) {
      XChangeProperty(display_, request.requestor, request.property,
                      XInternAtom(display_, answer->type, False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(answer->bytes.data()),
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
  int fixes_events_ = 0;  // XFixes' first event code, when it watches for another's claim
  int stop_ = eventfd(0, EFD_CLOEXEC);
  std::mutex mutex_;
  std::condition_variable claimed_changed_;
  bool claimed_ = false;
  std::vector<int> clients_at_requests_;
  std::thread thread_;
};

}  // namespace clipboard_test
