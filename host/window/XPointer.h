#pragma once
// The pointer's place as the program sees it, kept where the real one is.
// The X server reports a move only when the pointer moves: a window placed
// or sized anew under a pointer that stayed where it was leaves SDL and the
// program taking the pointer for where it was in the window before. The
// program never moves the real pointer itself.

#include <SDL.h>

namespace host {

// Reports, as a move, where the pointer stands in the window now, or, when
// it stands elsewhere, that it left the window (nothing off X11). Called
// after each change of the window's place or size the window system tells.
void ReportPointerAgain(SDL_Window* window);

}  // namespace host
