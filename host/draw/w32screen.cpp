#include "host/draw/w32screen.h"

#include <SDL2/SDL.h>

namespace {

// The desktop's mode. When nothing has opened the display yet (a report
// written before any window), it is opened here and kept open: opening and
// closing it for each question would make a display server that resets with
// its last client drop the next one.
bool DesktopMode(SDL_DisplayMode& mode) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  return SDL_GetDesktopDisplayMode(0, &mode) == 0;
}

}  // namespace

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr || dc != GetDC(nullptr)) {
    HostUnsupported("GetDeviceCaps", "window device context");
    return 0;
  }
  SDL_DisplayMode mode{};
  if (!DesktopMode(mode)) return 0;
  switch (index) {
    case HORZRES:
      return mode.w;
    case VERTRES:
      return mode.h;
    case BITSPIXEL:
      return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    case PLANES:
      return 1;
    default:
      HostUnsupported("GetDeviceCaps", "index");
      return 0;
  }
}
