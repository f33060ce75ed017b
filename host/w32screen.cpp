#include "host/w32screen.h"

#include <SDL2/SDL.h>

namespace {

// The desktop's mode, opening the display for the question when nobody has.
bool DesktopMode(SDL_DisplayMode& mode) {
  bool opened_here = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (opened_here && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
  if (opened_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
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
