// A window icon file ("icons/<n>.bmp" in the game folder) as a user could
// change it: read as the icon loader reads it and given to a window, as a
// top-level window shows its class's icon. The seeds are the data set's
// icons.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "host/window/w32window.h"

namespace {

SDL_Window* Window() {
  static SDL_Window* window = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
    return SDL_CreateWindow("icon", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
  }();
  return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SDL_Window* window = Window();
  fuzz::WriteFile("icon.bmp", data, size);
  SDL_Surface* icon = host::ReadIconFile((fuzz::Folder() / "icon.bmp").string());
  if (icon == nullptr) return 0;
  if (icon->w < 1 || icon->w > 256 || icon->h < 1 || icon->h > 256) std::abort();
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
  return 0;
}
