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

// The frame a window manager draws around the window, as it publishes it
// (_NET_FRAME_EXTENTS) once it has framed the window: none (all zero)
// before that, where no manager looks after the window's screen (one that
// ended may leave it behind), and off X11.
struct FrameSides {
  int left = 0, right = 0, top = 0, bottom = 0;
};
inline bool operator==(const FrameSides& a, const FrameSides& b) {
  return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}
FrameSides ManagerFrame(SDL_Window* window);

// Whether the window system's event tells that a window manager published
// the frame of a window anew (X11: _NET_FRAME_EXTENTS changed).
bool FrameChangeEvent(const SDL_SysWMmsg* message);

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
