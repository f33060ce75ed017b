#include "host/window/XDisplayClose.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/window/EndRequest.h"
#include "host/window/XErrors.h"

// Xlib's macros (min, max, None...) stay below every other include.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XESetCloseDisplay, a display's exit handler, reading the connection

namespace host {

namespace {

using Watch = std::pair<Display*, DisplayClosed>;

// Never freed: connections may close at the program's end, after statics.
std::vector<Watch>& Watches() {
  static auto* watches = new std::vector<Watch>;
  return *watches;
}

int OnClose(Display* display, XExtCodes*) {
  std::vector<Watch> due;
  auto& watches = Watches();
  for (const Watch& w : watches)
    if (w.first == display) due.push_back(w);
  watches.erase(std::remove_if(watches.begin(), watches.end(), [display](const Watch& w) { return w.first == display; }),
                watches.end());
  for (const Watch& w : due) w.second(display);
  return 0;
}

pid_t g_program = 0;
thread_local int t_quick_end = 0;  // QuickEndOnDisplayLoss objects alive on this thread

// Xlib calls it once the handler below has returned; returning here leaves
// the connection broken but the program running.
void GoOn(Display*, void*) {}

int OnLostDisplay(Display* display) {
  if (::getpid() != g_program) {
    std::fflush(stderr);
    ::_exit(1);
  }
  EndForLostDisplay(display);
  if (t_quick_end > 0 || display == nullptr || display->exit_handler != GoOn) EndProcessNow(1);
  return 0;
}

}  // namespace

void EndWhenDisplayLost() {
  g_program = ::getpid();
  XSetIOErrorHandler(OnLostDisplay);
}

void EndInOrderWhenLost(Display* display) {
  if (display != nullptr) XSetIOErrorExitHandler(display, GoOn, nullptr);
}

QuickEndOnDisplayLoss::QuickEndOnDisplayLoss() { ++t_quick_end; }
QuickEndOnDisplayLoss::~QuickEndOnDisplayLoss() { --t_quick_end; }

void ReadWhatCame(Display* display) {
  LockDisplay(display);
  _XEventsQueued(display, QueuedAfterFlush);
  UnlockDisplay(display);
}

bool ConnectionBroken(Display* display) { return (display->flags & XlibDisplayIOError) != 0; }

bool CallOnClose(Display* display, DisplayClosed closed) {
  auto& watches = Watches();
  const bool known = std::any_of(watches.begin(), watches.end(), [display](const Watch& w) { return w.first == display; });
  if (std::find(watches.begin(), watches.end(), Watch{display, closed}) != watches.end()) return true;
  if (!known) {
    XExtCodes* codes = XAddExtension(display);
    if (codes == nullptr) return false;
    XESetCloseDisplay(display, codes->extension, OnClose);
  }
  watches.emplace_back(display, closed);
  return true;
}

}  // namespace host
