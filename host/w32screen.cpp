/*
 * Answers size and depth queries for SDL's display 0 through one shared token. GetDC with no
 * window takes a reference on SDL's video subsystem and ReleaseDC gives it back, so the calls must
 * pair; window requests go to the host functions.
 */
#include "host/w32screen.h"

#include <SDL.h>

#include "host/w32gdi.h"
#include "host/w32wndinternal.h"

namespace {
// The screen context is one token; the display is opened while any is out.
struct ScreenDc {
} g_screen;
HDC ScreenHandle() { return reinterpret_cast<HDC>(&g_screen); }
}  // namespace

HDC GetDC(HWND window) {
  if (window != nullptr) return host::GetWindowDc(window);
  // The reference is taken last, so a null result leaves nothing to release.
  return host::EnsureVideo() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? ScreenHandle() : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
  if (window != nullptr) return host::ReleaseWindowDc(window, dc);
  if (dc != ScreenHandle()) return 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  SDL_DisplayMode mode{};
  if (dc != ScreenHandle() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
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
