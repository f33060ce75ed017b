#pragma once
// Word of an X connection's close. SDL closes its connection when its video
// ends and may open another at the same address later, so whatever is kept
// per connection must be dropped at the close.

typedef struct _XDisplay Display;  // as Xlib declares it

namespace host {

using DisplayClosed = void (*)(Display* display);

// Calls `closed` once when `display` closes. Asking again for the same pair
// before the close changes nothing. False when Xlib cannot report the close:
// the caller must then not keep anything for `display`.
bool CallOnClose(Display* display, DisplayClosed closed);

// Reads what the server sent into Xlib's queue without waiting for more,
// also when events are queued already (XEventsQueued would then return
// without reading). An event SDL would read next stays there for its pump,
// which looks there first.
void ReadWhatCame(Display* display);

// Whether the connection has broken: Xlib's calls on it return at once
// with nothing read.
bool ConnectionBroken(Display* display);

}  // namespace host

namespace host {

// When the connection to the X server breaks (the server ended, or another
// client closed the connection: `xdotool windowkill`), the program says so
// in one line on stderr naming the display and ends with exit code 1.
// A connection handed to EndInOrderWhenLost (those of the program's own
// windows) ends it in order: its windows count as gone (XErrors.h), and the
// program ends as after a signal (EndRequest.h), saving what its end saves,
// while Xlib's calls on the connection return at once with nothing read.
// Any other connection ends it at once, as does a loss met inside
// QuickEndOnDisplayLoss: Xlib's own end would run the exit handlers while
// the program's threads still run. What the program saved before is whole
// either way: every save replaces its file in one step. A copy of the
// program that SDL forked for a message box ends silently.
void EndWhenDisplayLost();

// From now on the loss of `display` ends the program in order.
void EndInOrderWhenLost(Display* display);

// While an object lives, a loss met on the calling thread ends the process
// at once. For SDL's window changes that wait for the server's answer
// (showing, hiding, destroying a window, taking its frame away): after a
// loss that answer never comes, and SDL would wait for ever.
class QuickEndOnDisplayLoss {
 public:
  QuickEndOnDisplayLoss();
  ~QuickEndOnDisplayLoss();
  QuickEndOnDisplayLoss(const QuickEndOnDisplayLoss&) = delete;
  QuickEndOnDisplayLoss& operator=(const QuickEndOnDisplayLoss&) = delete;
};

}  // namespace host
