#include "host/window/XErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "host/window/EndRequest.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32wndinternal.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>

namespace host {

namespace {

pid_t g_program = 0;
std::atomic<bool> g_fault_reported{false};   // the one line has been written
std::atomic<bool> g_own_window_gone{false};  // one was destroyed by another program, or its display lost
bool g_display_lost = false;                 // under g_own_mutex

struct OwnWindow {
  SDL_Window* sdl = nullptr;
  unsigned long id = 0;  // X's
  bool gone = false;     // destroyed by another program
};

// Read by the error handler, which may run on any thread that calls Xlib.
std::mutex g_own_mutex;
std::vector<OwnWindow>& OwnWindows() {
  static auto* windows = new std::vector<OwnWindow>;  // never freed: errors may come after statics
  return *windows;
}

// Marks the own window of X id `id` gone; false when it is none of ours.
bool MarkGone(unsigned long id) {
  std::lock_guard<std::mutex> lock(g_own_mutex);
  for (OwnWindow& window : OwnWindows())
    if (window.id == id) {
      window.gone = true;
      g_own_window_gone = true;
      return true;
    }
  return false;
}

// The connections whose errors pass (QuietXErrors), each with whether one
// came; read by the error handler.
std::mutex g_quiet_mutex;
std::vector<std::pair<Display*, bool>>& QuietDisplays() {
  static auto* displays = new std::vector<std::pair<Display*, bool>>;  // never freed, as above
  return *displays;
}

// Notes an error met on `display` when its errors pass; false otherwise.
bool PassedQuietly(Display* display) {
  std::lock_guard<std::mutex> lock(g_quiet_mutex);
  for (auto& quiet : QuietDisplays())
    if (quiet.first == display) {
      quiet.second = true;
      return true;
    }
  return false;
}

const char* DisplayName(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  return name != nullptr ? name : "";
}

// The first fault writes its line and asks for the end; later ones are its
// echoes, or come while the program ends anyway.
template <typename Tell>
void EndForFault(Tell tell) {
  if (g_fault_reported.exchange(true)) return;
  tell();
  std::fflush(stderr);
  RequestEndForFault();
}

void EndForDestroyedWindow(Display* display) {
  EndForFault([display] {
    std::fprintf(stderr, "%s: its window on the X display %s was destroyed by another program\n",
                 program_invocation_short_name, DisplayName(display));
  });
}

int OnXError(Display* display, XErrorEvent* error) {
  if (::getpid() != g_program) {
    std::fflush(stderr);
    ::_exit(1);
  }
  if (PassedQuietly(display)) return 0;
  if (ForeignWindowError(error->resourceid, error->error_code, error->request_code)) return 0;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && MarkGone(error->resourceid)) {
    EndForDestroyedWindow(display);
    return 0;
  }
  EndForFault([display, error] {
    // Xlib's words for the error, on one line.
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr,
                 "%s: X Error of failed request: %s (request %u.%u, resource 0x%lx) on the X display %s\n",
                 program_invocation_short_name, text, static_cast<unsigned>(error->request_code),
                 static_cast<unsigned>(error->minor_code), error->resourceid, DisplayName(display));
  });
  return 0;
}

}  // namespace

void CatchXErrors() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_program = ::getpid();
    XSetErrorHandler(OnXError);
  });
}

void NoteOwnWindow(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.window == 0) return;
  EndInOrderWhenLost(x.display);
  std::lock_guard<std::mutex> lock(g_own_mutex);
  OwnWindows().push_back(OwnWindow{window, x.window, g_display_lost});
}

void ForgetOwnWindow(SDL_Window* window) {
  std::lock_guard<std::mutex> lock(g_own_mutex);
  auto& windows = OwnWindows();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const OwnWindow& w) { return w.sdl == window; }),
                windows.end());
}

void NoteOwnWindowEvent(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message->msg.x11.event;
  if (event.type == DestroyNotify)
    NoteOwnWindowDestroyed(event.xdestroywindow.display, event.xdestroywindow.window);
}

void NoteOwnWindowDestroyed(Display* display, unsigned long window) {
  if (MarkGone(window)) EndForDestroyedWindow(display);
}

void EndForLostDisplay(Display* display) {
  {
    std::lock_guard<std::mutex> lock(g_own_mutex);
    g_display_lost = true;
    for (OwnWindow& window : OwnWindows()) window.gone = true;
    g_own_window_gone = true;
  }
  EndForFault([display] {
    std::fprintf(stderr, "%s: the X display %s is gone\n", program_invocation_short_name,
                 DisplayName(display));
  });
}

QuietXErrors::QuietXErrors(Display* display) : display_(display) {
  std::lock_guard<std::mutex> lock(g_quiet_mutex);
  QuietDisplays().emplace_back(display, false);
}

QuietXErrors::~QuietXErrors() {
  std::lock_guard<std::mutex> lock(g_quiet_mutex);
  auto& displays = QuietDisplays();
  displays.erase(
      std::remove_if(displays.begin(), displays.end(),
                     [this](const std::pair<Display*, bool>& quiet) { return quiet.first == display_; }),
      displays.end());
}

bool QuietXErrors::Met() const {
  std::lock_guard<std::mutex> lock(g_quiet_mutex);
  for (const auto& quiet : QuietDisplays())
    if (quiet.first == display_) return quiet.second;
  return false;
}

bool OwnWindowGone(SDL_Window* window) {
  if (!g_own_window_gone.load()) return false;
  std::lock_guard<std::mutex> lock(g_own_mutex);
  for (const OwnWindow& own : OwnWindows())
    if (own.sdl == window) return own.gone;
  return false;
}

}  // namespace host
