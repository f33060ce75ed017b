// The process entry of the programs that define WinMain.
#include <SDL.h>

#include <csignal>
#include <string>

#include "host/window/w32entry.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

namespace {
// A request to end (from the desktop's session, a service manager or Ctrl+C)
// is a request to close the windows, which lets the program save and end as
// after a click on the close box.
void OnTerminate(int) { host::RequestCloseAll(); }
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, OnTerminate);
  std::signal(SIGINT, OnTerminate);
  if (!host::EnsureVideo()) return 1;
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWNORMAL);
  SDL_Quit();
  return result;
}
