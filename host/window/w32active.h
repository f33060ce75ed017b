#pragma once
// The active window. The window manager owns activation and reports every
// change through host::NoteActiveWindow; message boxes read it to find their
// owner.

#include "host/core/w32base.h"

// The window that is active now, or null when none of ours is.
HWND GetActiveWindow();
// This layer has no owned pop-ups, so the last active pop-up of a window is the
// window itself (null stays null).
HWND GetLastActivePopup(HWND window);

namespace host {
// Called by the window manager whenever activation changes (null: none).
void NoteActiveWindow(HWND window);
}  // namespace host
