#pragma once
// Loadable modules and the system settings the screensaver touches. There are
// no control-panel modules on this system: LoadLibraryA finds only the
// modules a test has put in the fake-module table, so by default a module
// such as "PASSWORD.CPL" is missing and its callers take their no-module
// path. SystemParametersInfoA knows the two screensaver actions the programs
// send.

#include "host/core/w32base.h"

using FARPROC = void (*)();

// A module from the fake-module table by name (case ignored), or null.
HMODULE LoadLibraryA(LPCSTR name);
// An export of a loaded module by name, or null.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// FALSE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);

// SPI_SETSCREENSAVEACTIVE: switches the desktop's screensaver on or off.
// No desktop here takes the setting from us: the call is recorded only.
constexpr UINT SPI_SETSCREENSAVEACTIVE = 17;
// SPI_SETSCREENSAVERRUNNING: TRUE while a screensaver runs. The desktop's
// own screen blanking is held off meanwhile.
constexpr UINT SPI_SETSCREENSAVERRUNNING = 97;

// Both actions above are recorded and succeed; any other action fails.
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT update);
