#pragma once
// The monitors a window may stand on, as SDL counts them (its displays: one
// for each monitor the X server's RandR reports), the primary first.
// Windows stand wholly on one monitor: full screen covers the one its
// window stands on, and a window the program centres is centred on one.

#include <SDL.h>

#include <vector>

namespace host {

// The bounds of every monitor, the primary's first; never empty (a video
// driver that counts none gives the primary's desktop size at the origin).
int MonitorCount();
SDL_Rect MonitorBounds(int index);
std::vector<SDL_Rect> AllMonitors();

// The monitor holding `point` (root coordinates), else the one nearest it.
int MonitorAt(SDL_Point point);

// Whether `inner`, not empty, lies wholly inside `outer`.
bool RectWithin(const SDL_Rect& inner, const SDL_Rect& outer);

// The monitor a rectangle mostly lies on (its centre's monitor).
int MonitorOfRect(const SDL_Rect& rect);

}  // namespace host
