#pragma once
// The program's entry point, as the game and the screensaver each define it.
// The process entry (quorvel_entry, host/window/w32entry_main.cpp) brings up the
// display, calls it with the program's module and its arguments as one line
// (the program name left out), and ends the process with its result.

#include "host/core/w32base.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
