#pragma once
// The name the window manager looking after a window's screen gives itself,
// for what one manager needs of the program that others do not.

#include <SDL.h>

#include <string>

namespace host {

// The _NET_WM_NAME of the check window the root names
// (_NET_SUPPORTING_WM_CHECK), when that window exists and names itself;
// empty with no manager, one that ended, or off X11.
std::string WindowManagerName(SDL_Window* window);

}  // namespace host
