#pragma once
// The program's start: AppMain makes the main window object, creates the
// window and runs the main loop. WinMain (host/window/w32entry.h) is defined with it.

class GAppWindow;

// Supplied by the program: allocates its main window object, or returns null
// when there is no memory for it (new (std::nothrow)).
GAppWindow* NewMainWindow();

// 0 after a run, 1 when the window could not be created, 2 when the window
// object could not be allocated; the user has been told in the last two.
int AppMain();
