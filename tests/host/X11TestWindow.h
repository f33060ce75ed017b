#pragma once
// An SDL window on a test's own X display (VirtualDisplay.h), opened in the
// run of the test program that makes the checks. Include it after every
// other header: it brings Xlib's macros (None, Bool, Status...).

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace quorvel_test {

struct X11TestWindow {
  SDL_Window* sdl = nullptr;
  Display* display = nullptr;  // SDL's connection
  Window xid = 0;
};

// Brings SDL's video up on the X display named and opens a window there,
// as the program does (SDL's surface X's own, not a renderer's). Ends the
// run with 10, 11 or 12 when it cannot.
inline X11TestWindow OpenX11TestWindow(const std::string& display_name, const char* title, int width,
                                       int height, Uint32 flags) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // On a loaded machine the virtual server can turn a connection away now
  // and then (seen once in a full run): a few tries before giving up.
  int tries = 0;
  while (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    if (++tries == 5) _exit(10);
    SDL_Delay(200);
  }
  X11TestWindow window;
  window.sdl = SDL_CreateWindow(title, 0, 0, width, height, flags);
  if (window.sdl == nullptr) _exit(11);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window.sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) _exit(12);
  window.display = info.info.x11.display;
  window.xid = info.info.x11.window;
  return window;
}

}  // namespace quorvel_test
