#pragma once
// A message box in a window of its own on the X display, drawn by the host
// (BoxPicture: letters from every installed face through fontconfig, which
// SDL's box, drawn with X's core fonts of 16-bit letters, cannot do for a
// pictograph). It stands over the program's window as its modal dialog
// (the window manager keeps it above, full screen included), fits the
// screen, and closes with its button: a click, Enter, Space or Escape, or
// the window manager's close. An end asked of the program (EndRequest.h: a
// signal, the loss of the display, the owner destroyed) closes it at once.
// It talks to the X server over a connection of its own, so it may be
// shown from any thread while the program's window waits.

#include <string>

#include "host/shell/BoxPicture.h"

struct SDL_Window;

namespace host {

enum XBoxEnd {
  xbAnswered,  // a person pressed the button or closed the box
  xbEnded,     // the program's end closed it, or another program destroyed it
  xbNotShown,  // no X display, no installed face, or a screen it cannot draw on
};

// Shows `text` under `caption` with `icon` and an OK button, as a dialog of
// `owner` (null: of no window, centred on the screen), and waits for its
// end.
XBoxEnd ShowXMessageBox(SDL_Window* owner, const std::string& caption, const std::string& text, BoxIcon icon);

}  // namespace host
