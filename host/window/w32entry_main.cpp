// The process entry of the programs that define WinMain.
#include <SDL.h>

#include <string>

#include "host/window/EndRequest.h"
#include "host/window/w32entry.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

// A request to end (SIGTERM from the desktop's session or a service manager,
// SIGINT from Ctrl+C, SIGHUP from a closed terminal) is a request to close
// the windows, which lets the program save and end as after a click on the
// close box, with the exit code of that end.
int main(int argc, char** argv) {
  host::CatchEndSignals();
  if (!host::EnsureVideo()) return 1;
  // Asked to end while the display was being opened: nothing has started.
  if (host::EndRequested()) host::EndProcessNow(host::EndExitCode());
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWNORMAL);
  // A fault ended it (its window destroyed by another program, its display
  // lost): what the program's end saves is saved; what it did not take down
  // stays up, as SDL would wait for ever on a lost display to take it down.
  if (host::EndExitCode() != 0) host::EndProcessNow(host::EndExitCode());
  SDL_Quit();
  return result;
}
