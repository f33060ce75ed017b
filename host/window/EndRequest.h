#pragma once
// A request from outside to end the program: SIGTERM (a desktop's logout or
// shutdown, a service manager), SIGINT (Ctrl+C) or SIGHUP (a closed
// terminal). The program then ends as after a click on its close box: the
// next pump posts WM_CLOSE to every top-level window (once there is one),
// whatever state the program is in, and it saves what its own end saves.
// A modal dialog that is up (a message box, the file dialog) is closed, and
// none opens afterwards, so nothing waits for a person who is gone.

#include <sys/types.h>

struct SDL_Window;

namespace host {

// Installs the handlers of the three signals (the process entry, first of
// all). The handler only stores the request and writes to descriptors,
// except during the start-up: until EndByClosingFromNow, nothing of the
// player's can be lost, so a signal ends the process at once with the code
// of EndExitCode, whatever step it is in (a round trip to a slow X server,
// a long load).
void CatchEndSignals();

// Ends the start-up's quick end: from now on a signal asks the windows to
// close, so that what the program's end saves is saved. Called before the
// first step that writes what the player keeps, before a dialog process
// starts, and by the main loop. If a signal is already ending the process,
// waits for that.
void EndByClosingFromNow();

// Whether an end has been asked for; once true it stays true.
bool EndRequested();
// A descriptor that polls readable once an end has been asked for, for a
// wait of the program's own to poll beside its own; -1 when none could be
// made.
int EndDescriptor();
// The signal that asked for the end, 0 when none did.
int EndSignal();

// Ends the process at once with `code`, stdio flushed, no exit handlers run:
// for a start-up that an end request stopped, which has nothing to save and
// need not take down what it loaded.
[[noreturn]] void EndProcessNow(int code);

// Asks for the end as the handler does (safe from a signal handler).
void RequestEnd(int signal);
// Asks for the same end for a fault the program cannot go on from (another
// program destroyed its window): its exit code is then 1. Safe from a
// signal handler and from Xlib's error handler.
void RequestEndForFault();
// The exit code of the end asked for: 0 after a signal, 1 after a fault
// (also when a signal came too).
int EndExitCode();
// Forgets the request (the tests' reset).
void ResetEndRequest();

// While an object lives, an end request closes the dialog that the calling
// thread waits for in a child process: `child` (a program the host runs,
// such as zenity) gets SIGTERM; with 0, the copies of this program that SDL
// forks to show its message boxes are killed (they inherit these handlers).
// The dialog's `owner`, when given, is watched meanwhile: should another
// program destroy it, or its display be lost, that asks for the end as
// XErrors.h and XDisplayClose.h say, and so closes the dialog.
class DialogProcessWatch {
 public:
  explicit DialogProcessWatch(pid_t child = 0, SDL_Window* owner = nullptr);
  ~DialogProcessWatch();
  DialogProcessWatch(const DialogProcessWatch&) = delete;
  DialogProcessWatch& operator=(const DialogProcessWatch&) = delete;

 private:
  struct Watcher;
  Watcher* watcher_;
};

}  // namespace host
