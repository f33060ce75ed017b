#include "host/window/w32xwait.h"

#include "host/window/XDisplayClose.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // the output buffer
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace host {

namespace {

// SDL's own work over time (focus changes it settles 200 ms after they
// come, the screensaver's keep-alive every 30 s) waits at most this long
// for a pump.
constexpr Uint64 kPumpPeriodMs = 100;

std::atomic<bool> g_pump_due{true};
Uint64 g_last_pump_ms = 0;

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
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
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
  if (g_pump_due) return true;
  Display* display = X11Display(window);
  if (display == nullptr) return true;
  return XEventsQueued(display, QueuedAlready) > 0 || SDL_GetTicks64() - g_last_pump_ms >= kPumpPeriodMs;
}

void NotePumped() {
  g_pump_due = false;
  g_last_pump_ms = SDL_GetTicks64();
}

bool WaitForX11Input(SDL_Window* window, int milliseconds) {
  Display* display = X11Display(window);
  if (display == nullptr || WakeFd() < 0) return false;
  // What SDL queued for the server goes out before the sleep, as SDL's own
  // wait does. Flushing also reads the connection, so it is left out when
  // nothing waits to go (the frame's picture was flushed as it was put).
  if (display->bufptr != display->buffer) XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
    g_pump_due = true;
    return true;
  }
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  // A wait that ran out with nothing come leaves nothing to pump.
  if (poll(fds, 2, milliseconds) != 0) g_pump_due = true;
  if ((fds[1].revents & POLLIN) != 0) {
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
