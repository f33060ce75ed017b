/*
 * Asks SDL afresh on each call and stores nothing, so the answers follow monitors that come and
 * go. MonitorOfRect reduces a rectangle to its centre, and MonitorAt measures that point against
 * the bounds of each index.
 */
#include "host/window/Monitors.h"

#include <algorithm>
#include <climits>

namespace host {

int MonitorCount() { return std::max(SDL_GetNumVideoDisplays(), 1); }

SDL_Rect MonitorBounds(int index) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(index, &bounds) == 0) return bounds;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return SDL_Rect{0, 0, mode.w, mode.h};
  return SDL_Rect{0, 0, 800, 600};
}

std::vector<SDL_Rect> AllMonitors() {
  std::vector<SDL_Rect> monitors;
  for (int i = 0; i < MonitorCount(); ++i) monitors.push_back(MonitorBounds(i));
  return monitors;
}

int MonitorAt(SDL_Point point) {
  int nearest = 0;
  long long nearest_distance = LLONG_MAX;
  for (int i = 0; i < MonitorCount(); ++i) {
    const SDL_Rect m = MonitorBounds(i);
    // The right and bottom edges lie outside: with x 0 and w 800, a point at 799 is 0 away and one
    // at 800 is 1 away.
    const long long dx = point.x < m.x ? m.x - point.x : point.x >= m.x + m.w ? point.x - (m.x + m.w - 1) : 0;
    const long long dy = point.y < m.y ? m.y - point.y : point.y >= m.y + m.h ? point.y - (m.y + m.h - 1) : 0;
    const long long distance = dx * dx + dy * dy;
    // Strictly less, so the lowest index wins a tie.
    if (distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  return nearest;
}

bool RectWithin(const SDL_Rect& inner, const SDL_Rect& outer) {
  return inner.w > 0 && inner.h > 0 && inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

int MonitorOfRect(const SDL_Rect& rect) { return MonitorAt(SDL_Point{rect.x + rect.w / 2, rect.y + rect.h / 2}); }

}  // namespace host
