#pragma once
// The keyboard focus as the X server has it now, beside SDL's focus events,
// which the program may read some time after they came.

#include <SDL.h>

namespace host {

// Whether the X server gives the window the keyboard now (window managers
// and SDL give it to the window itself). False off X11.
bool HasKeyboardNow(SDL_Window* window);

}  // namespace host
