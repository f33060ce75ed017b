#include "host/window/w32xwait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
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

Display* X11Display(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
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
  // wait does.
  XFlush(display);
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
