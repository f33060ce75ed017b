#include "platform/window/AppMain.h"

#include <cstring>

#include "host/window/EndRequest.h"
#include "host/window/w32entry.h"
#include "platform/window/GAppWindow.h"
#include "platform/files/PlatformUtils.h"

int AppMain() {
  std::memset(BaseFolder(), 0, kBaseFolderSize);
  GAppWindow* window = NewMainWindow();
  if (window == nullptr) {
    AlertBox("Not enough memory!! Close some application then try again!");
    return 2;
  }
  int result = 0;
  if (window->Create("Quorvel", "Quorvel", 800, 600)) {
    window->OnBeforeShow();
    window->ShowFirstFrame();
    window->RunMainLoop();
  } else if (host::EndRequested()) {
    // Asked to end while starting: nothing of the player's changed yet.
    host::EndProcessNow(host::EndExitCode());
  } else {
    AlertBox("Cannot initialize the application! Please reinstall.");
    result = 1;
  }
  delete window;
  return result;
}

// The exit code is 0 whatever happened: failures have been shown to the user.
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  AppMain();
  return 0;
}
