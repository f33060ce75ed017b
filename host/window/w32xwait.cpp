#include "host/window/w32xwait.h"

#include "host/window/XDisplayClose.h"
#include "host/window/XWindowOf.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // the output buffer
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace host {

namespace {

// SDL's own work over time gets pumps of its own: a focus change settles
// 200 ms after it came, so a pump follows every pump that read something
// this long after (unless more came meanwhile); the rest (the screensaver's
// keep-alive every 30 s) waits at most a second.
constexpr Uint64 kFocusSettledMs = 210;
constexpr Uint64 kPumpPeriodMs = 1000;

// A wait no longer than this ends with a frame: the main loop's waits last
// until its next frame (some 30 ms), other waits longer.
constexpr int kInputJoinsFrameMs = 40;

std::atomic<bool> g_pump_due{true};
bool g_pump_reads = true;  // the pump PumpDue allowed last has something to read
Uint64 g_next_timed_pump_ms = 0;

// The display of the last window asked about. Asking SDL takes its lock
// and fills a large record, twice a frame; a window's display never
// changes. Window ids start again when SDL's video does, so the entry is
// also dropped when its connection closes.
struct DisplayOfWindow {
  SDL_Window* window = nullptr;
  Uint32 id = 0;
  Display* display = nullptr;
};
DisplayOfWindow g_known;

void ForgetClosedDisplay(Display* display) {
  if (g_known.display == display) g_known = {};
}

Display* X11Display(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  const Uint32 id = SDL_GetWindowID(window);
  if (window == g_known.window && id == g_known.id && g_known.display != nullptr) return g_known.display;
  Display* display = X11WindowOf(window).display;
  if (display == nullptr) return nullptr;
  if (!CallOnClose(display, ForgetClosedDisplay)) return display;  // not remembered: asked again next time
  g_known = {window, id, display};
  return display;
}

// Written by WakeInputWait, polled beside the X connection.
int WakeFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

}  // namespace

bool PumpDue(SDL_Window* window) {
  Display* display = g_pump_due ? nullptr : X11Display(window);
  g_pump_reads = g_pump_due || display == nullptr || XEventsQueued(display, QueuedAlready) > 0;
  return g_pump_reads || SDL_GetTicks64() >= g_next_timed_pump_ms;
}

void PumpSdlEvents(SDL_Window* window) {
  if (Display* display = X11Display(window)) {
    ReadWhatCame(display);
    // Xlib keeps what it had queued before the loss, but no answer comes
    // now: SDL gets none of it, here or in a later wait of its own.
    if (ConnectionBroken(display)) {
      XEvent dropped;
      while (XQLength(display) > 0) XNextEvent(display, &dropped);
      return;
    }
  }
  const QuickEndOnDisplayLoss asks_the_server;
  SDL_PumpEvents();
}

void NotePumped() {
  g_pump_due = false;
  g_next_timed_pump_ms = SDL_GetTicks64() + (g_pump_reads ? kFocusSettledMs : kPumpPeriodMs);
}

bool WaitForX11Input(SDL_Window* window, int milliseconds) {
  Display* display = X11Display(window);
  if (display == nullptr || WakeFd() < 0) return false;
  // What SDL queued for the server goes out before the sleep, as SDL's own
  // wait does. Flushing also reads the connection, so it is left out when
  // nothing waits to go (the frame's picture was flushed as it was put).
  if (display->bufptr != display->buffer) XFlush(display);
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    g_pump_due = true;
    return true;
  }
  pollfd fds[2] = {{WakeFd(), POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
  bool input = XEventsQueued(display, QueuedAlready) > 0, woken = false;
  if (milliseconds <= kInputJoinsFrameMs) {
    // A wait that ends with the frame keeps the window system's input for
    // then: the frame reads it all in one pump, not one pump for each event
    // that comes (a moving pointer sends one every few milliseconds), and
    // shows what it did no later. Only a wake ends it sooner; the
    // connection is looked at when it ends.
    woken = poll(fds, 1, milliseconds) > 0;
    input = input || poll(fds + 1, 1, 0) > 0;
  } else if (!input) {
    const int ready = poll(fds, 2, milliseconds);
    woken = ready > 0 && (fds[0].revents & POLLIN) != 0;
    input = ready > 0 && fds[1].revents != 0;
  }
  if (input || woken) g_pump_due = true;
  if (woken) {
    uint64_t count;
    [[maybe_unused]] const ssize_t read_bytes = read(WakeFd(), &count, sizeof count);
  }
  return true;
}

void WakeInputWait() {
  g_pump_due = true;
  if (WakeFd() < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(WakeFd(), &one, sizeof one);
}

}  // namespace host
