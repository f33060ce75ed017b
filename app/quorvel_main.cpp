// The game program: its main window is the game's.
#include <new>

#include "app/core/GMainWindow.h"
#include "platform/window/AppMain.h"

GAppWindow* NewMainWindow() { return new (std::nothrow) GMainWindow; }
