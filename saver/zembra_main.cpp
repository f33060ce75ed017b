// The screensaver program: its window is the saver's.
#include <memory>
#include <new>

#include "host/window/w32entry.h"
#include "host/system/w32sysinfo.h"
#include "saver/GSaverWindow.h"
#include "saver/SaverStartup.h"

// The exit code is 0 whatever happened: failures have been shown to the user.
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SaverAppMain(GetCommandLineA(),
               [] { return std::unique_ptr<GSaverShell>(new (std::nothrow) GSaverWindow); });
  return 0;
}
