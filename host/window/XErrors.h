#pragma once
// The program's answer to X errors, and to another program destroying one
// of its own windows (a misbehaving tool, a crashed compositor). Xlib's own
// answer to an error ends the process from inside the call that met it,
// exit handlers and static destructors running while the program's threads
// (the sound's) still wait. Here the program instead ends as when a signal
// asks it to (EndRequest.h), saving what its own end saves, but with exit
// code 1 (EndExitCode), after one line on stderr saying what happened.
// Errors about other programs' windows that have gone pass silently
// (ForeignWindowError), and so does every error once the end has been asked
// for this way. A copy of the program that SDL forked for a message
// box ends at once, silently, with code 1.

struct SDL_Window;
struct SDL_SysWMmsg;
typedef struct _XDisplay Display;  // as Xlib declares it

namespace host {

// Installs the handler; called before SDL's video starts, so that SDL's own
// handler, which it puts back when it ends, passes errors on to it.
void CatchXErrors();

// The program's own top-level windows, as SDL makes them and before it
// destroys them: only the end of a window noted and not forgotten is
// another program's doing.
void NoteOwnWindow(SDL_Window* window);
void ForgetOwnWindow(SDL_Window* window);

// An event of the window system (X11: a window's end) read for SDL.
void NoteOwnWindowEvent(const SDL_SysWMmsg* message);

// News, read on any connection to `display`, that the window `window` was
// destroyed: when it is an own window, it is marked gone and the end asked
// for, with the one line said once whichever connection told first.
void NoteOwnWindowDestroyed(Display* display, unsigned long window);

// The connection to `display` broke (XDisplayClose.h): every own window
// counts as gone, those noted later too, and the end is asked for, with the
// line saying that the display is gone unless another fault said its line.
void EndForLostDisplay(Display* display);

// While an object lives, X errors met on `display`, a connection that a
// dialog of the program's opened for a window of its own (a message box),
// are the dialog's: they pass, and Met tells whether one came. Another
// program may destroy the dialog's window under it, which only closes it.
class QuietXErrors {
 public:
  explicit QuietXErrors(Display* display);
  ~QuietXErrors();
  QuietXErrors(const QuietXErrors&) = delete;
  QuietXErrors& operator=(const QuietXErrors&) = delete;
  bool Met() const;

 private:
  Display* display_;
};

// Whether another program destroyed the own window `window`. SDL must then
// not be asked to hide or destroy it: it would wait for ever for the news
// of its unmapping. The process ends soon, and the window's memory with it.
bool OwnWindowGone(SDL_Window* window);

}  // namespace host
