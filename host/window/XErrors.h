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

// Whether another program destroyed the own window `window`. SDL must then
// not be asked to hide or destroy it: it would wait for ever for the news
// of its unmapping. The process ends soon, and the window's memory with it.
bool OwnWindowGone(SDL_Window* window);

// While it lives, errors of the requests this thread makes on `display`
// pass silently and are only counted: for a question about a window that
// may have gone (another program's, a manager's that ended), or for the
// whole life of a connection a dialog of the program's opened for a window
// of its own (another program may destroy it under the dialog, which only
// closes). Other threads and other connections keep the program's answer.
// Requests with a reply (a property read, a geometry) meet their error
// inside the scope; others, when the thread reads its connection next.
class PassXErrors {
 public:
  explicit PassXErrors(Display* display);
  ~PassXErrors();
  PassXErrors(const PassXErrors&) = delete;
  PassXErrors& operator=(const PassXErrors&) = delete;
  // Whether a request made in the scope met an error.
  bool Met() const { return met_; }

 private:
  friend bool PassedOver(Display* display, unsigned long serial);
  Display* display_;
  unsigned long first_;  // the serial of the scope's first request
  bool met_ = false;
  PassXErrors* outer_;
};

}  // namespace host
