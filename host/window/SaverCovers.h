#pragma once
// The screensaver's black covers over the monitors its full-screen window
// leaves uncovered (XMonitorCovers.h), for code that sees no SDL.

#include "host/window/w32window.h"

namespace host {

// From now on the monitors the top-level window `hwnd` leaves uncovered
// while it is full screen are black, and a key, a click or a pointer move
// over them reaches `hwnd` as its own input would; until UncoverMonitors
// or the window goes. A second call follows the new window. Nothing
// happens where the window is not an X window. Main thread only.
void CoverOtherMonitors(HWND hwnd);
void UncoverMonitors();

}  // namespace host
