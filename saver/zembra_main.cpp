// The screensaver program: its window is the saver's.
#include <memory>
#include <new>

#include "host/files/w32file.h"
#include "host/window/w32entry.h"
#include "host/system/w32sysinfo.h"
#include "saver/GSaverWindow.h"
#include "saver/SaverStartup.h"

// The exit code is 0 whatever happened in a window of the saver's own:
// failures have been shown to the user. Drawing in a window another program
// gave, a failure ends the process with code 1 instead (EndWithoutBox).
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The game's log keeps its name; the saver's goes to a folder of its own,
  // so a saver run never empties the game's.
  host::SetOwnLogFolder("zembra");
  SaverAppMain(GetCommandLineA(),
               [] { return std::unique_ptr<GSaverShell>(new (std::nothrow) GSaverWindow); });
  return 0;
}
