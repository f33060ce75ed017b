// The displays SDL counts on the X display, for the whole-program tests
// that play on several monitors: they must be the monitors the test laid
// out, as SDL reports them to the programs, or the test proves nothing.
//
//   qdisplays
//     One line per display in SDL's order (the primary first on X):
//     "x y w h", its bounds in screen pixels. Exits 1 when SDL's video
//     cannot start (no display), 2 on a usage error.
//
// It asks SDL's X11 driver, as the programs do (SDL_VIDEODRIVER=x11 unless
// the caller names another), and opens no window.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: %s\n", argv[0]);
    return 2;
  }
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "qdisplays: %s\n", SDL_GetError());
    return 1;
  }
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) {
      std::fprintf(stderr, "qdisplays: display %d: %s\n", i, SDL_GetError());
      SDL_Quit();
      return 1;
    }
    std::printf("%d %d %d %d\n", bounds.x, bounds.y, bounds.w, bounds.h);
  }
  SDL_Quit();
  return count > 0 ? 0 : 1;
}
