#pragma once
// Where a window stands among what a window manager puts on the screen:
// the room the manager leaves to windows beside its panels and docks, and
// the window's own place apart from the frame the manager puts around it.

#include <SDL.h>

#include <vector>

namespace host {

// The part of monitor `monitor` (root coordinates) a window's place is
// reckoned in: the room the window manager leaves beside its panels and
// docks there. Where no manager looks after the window's screen
// (FullScreenManaged: one that ended may leave its work area behind), the
// monitor itself. With one monitor, the work area the manager publishes for
// the current desktop (_NET_WORKAREA); with several (the manager publishes
// one work area over all of them), the monitor's own as the manager
// publishes it for each (_GTK_WORKAREAS_D<desktop>), else the monitor less
// what the panels standing on it reserve (_NET_WM_STRUT_PARTIAL). False off
// X11.
bool WorkArea(SDL_Window* window, const SDL_Rect& monitor, SDL_Rect* area);

// A monitor less what panels reserve of it. Each reservation is a panel's
// strut (_NET_WM_STRUT_PARTIAL: the widths reserved along the screen's
// left, right, top and bottom edges, then the span of each edge they
// cover), measured from the edges of the whole screen (`screen`: its
// size): a band reaching one of the monitor's edges takes from that edge.
// One that would take the monitor's larger part is another monitor's
// panel measured across this one, and is passed over.
SDL_Rect MonitorLessStruts(const SDL_Rect& monitor, SDL_Point screen, const std::vector<std::vector<long>>& struts);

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

// Fixes the size of the window at `size` in the hints a manager sizes it
// by (the program's windows cannot be resized by the player), or lifts
// it (a manager refuses full screen to a window that cannot be sized).
// Nothing off X11.
void FixWindowSize(SDL_Window* window, bool fixed, SDL_Point size);

// Puts the window's own area (its frame around it) at `place`, in root
// coordinates and with its size, in one request that asks nothing else:
// SDL's sizing of a window that cannot be resized also moves it to the
// place SDL last knew and raises it, and waits for the manager. `asked`
// holds the place last asked: nothing is asked again of a window that
// stands so already and was last asked for it. The server's geometry alone
// cannot tell, as a manager carries out a request later: a window may still
// stand as it did before another place was asked. Off X11: SDL's place and
// size.
void PlaceWindow(SDL_Window* window, const SDL_Rect& place, SDL_Rect* asked);

// Whether the window stands at (x, y) of the screen now, as the X server
// has it. False off X11.
bool StandsAt(SDL_Window* window, int x, int y);

}  // namespace host
