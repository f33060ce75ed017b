// The start of SDL's video: the window system the program's windows are
// made on, or none.
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/window/XDisplayClose.h"
#include "host/window/XErrors.h"
#include "host/window/w32wndinternal.h"

namespace {

// Whether SDL settled on a driver that draws into memory only, as it does
// when no display can be opened. Tests ask for such a driver by name; a
// program nobody can see must not run for ever.
bool FellBackToMemory() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// The desktop bus library, asked by SDL for the session bus, starts
// "dbus-launch" to find one when neither the environment nor the runtime
// folder names it: a process made and waited for before the window can show.
// Without that tool the attempt can only fail, so the library is told at once
// that there is no bus (an address it does not know) while the video starts.
bool SessionBusUnreachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return false;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0' && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0)
    return false;
  return access("/usr/bin/dbus-launch", X_OK) != 0;
}

bool InitVideoSubsystem() {
  const bool noBus = SessionBusUnreachable();
  if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return started;
}

}  // namespace

namespace host {

bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  const char* headless = std::getenv("QUORVEL_HEADLESS");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool driverChosen = driver != nullptr && driver[0] != '\0';
  const bool headlessRun = headless != nullptr && std::strcmp(headless, "0") != 0;
  if (headlessRun && !driverChosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // A release outside the window is not delivered (no capture); the program
  // minimises itself when it loses the focus in full screen; closing the last
  // window and signals are the program's own business.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The pictures are drawn in memory and only copied out: the window system's
  // own framebuffer does that cheaply, where SDL's default would load OpenGL
  // (a software rasteriser with a thread per core on a display without one).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  CatchXErrors();
  if (!InitVideoSubsystem()) {
    std::fprintf(stderr, "host: cannot open a display: %s\n", SDL_GetError());
    return false;
  }
  if (!headlessRun && !driverChosen && FellBackToMemory()) {
    std::fprintf(stderr, "host: cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)\n");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  EndWhenDisplayLost();
  // The window system's own events: the end of a window of ours, or of
  // another program's that we draw into.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

}  // namespace host
