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

}  // namespace host

namespace host {

// When the connection to the X server breaks (the server ended, or the
// connection was cut), the program ends at once with exit code 1 and one
// line on stderr naming the display; Xlib's own end would run the exit
// handlers while the program's threads still run. What the program saved
// before is whole: every save replaces its file in one step. A copy of the
// program that SDL forked for a message box ends silently.
void EndWhenDisplayLost();

}  // namespace host
