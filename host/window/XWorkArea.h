#pragma once
// Where a window stands among what a window manager puts on the screen:
// the room the manager leaves to windows beside its panels and docks, and
// the window's own place apart from the frame the manager puts around it.

#include <SDL.h>

namespace host {

// The part of the screen a window's place is reckoned in (root
// coordinates): the work area the window manager publishes for the current
// desktop (_NET_WORKAREA), or the whole screen where no manager looks after
// the window's screen (FullScreenManaged: one that ended may leave its work
// area behind) or it names none. False off X11.
bool WorkArea(SDL_Window* window, SDL_Rect* area);

// Asks window managers to take a place given for the window as that of the
// window itself, its frame around it (static gravity). By default they take
// it for the frame's corner, and a place given while the frame is changing
// (a window leaving full screen gets its frame back) lands the window a
// frame's width lower. Nothing off X11.
void PlaceWithoutFrame(SDL_Window* window);

// Whether the window stands at (x, y) of the screen now, as the X server
// has it. False off X11.
bool StandsAt(SDL_Window* window, int x, int y);

}  // namespace host
