#pragma once
// The full screen of the program's top-level windows. Each window keeps a
// FullScreenState (in its record); this file feeds it what the program
// wants (SetDesktopFullScreen), what the window system tells
// (NoteFullScreenEvent, NoteFullScreenShowing) and the main loop's clock
// (AdvanceFullScreens), and carries out the actions it decides on. The
// window manager's part in full screen and in showing the window is
// asked, never waited for.

#include <SDL.h>

#include "host/window/w32window.h"

struct SDL_SysWMmsg;

namespace host {

struct WindowRec;

// Switches a top-level window into or out of desktop full screen over the
// monitor it stands on (a window never shown: the primary). The change
// comes as the window system carries it out; false only for a window that
// cannot have it (none of the program's, or another program's).
bool SetDesktopFullScreen(HWND hwnd, bool on);

// An event of the window system that may tell of a window's full screen.
void NoteFullScreenEvent(const SDL_SysWMmsg* message);

// The main loop's turn: a window whose manager is late past its deadline
// moves on.
void AdvanceFullScreens();

// ShowWindow's part. Before a window not mapped yet is shown: the full
// screen asked of its manager is written into it (the manager reads it as
// it maps the window). After the program shows, minimises or hides it.
void PrepareFullScreenForMap(WindowRec& w);
void NoteFullScreenShowing(HWND hwnd);

// The window was placed anew (by the program, or by the window system, as
// the player moved it): while windowed, the monitor its place is reckoned
// on (WindowRec::monitor) is the one it stands on now. Full screen keeps
// the monitor it covers, and a window leaving it is centred there.
void NoteWindowPlaced(WindowRec& w);

// Gives the window the frame its style asks for (none while it covers the
// monitor itself). A frame that would have to be taken off a shown window
// under a window manager is left on until the window is shown again: the
// manager would unmap, reparent and map it again, taking the keyboard away
// and back, and a compositor (mutter's) would go on drawing it at the old
// frame's size; a manager takes the frame off a full-screen window itself.
void ApplyFrame(WindowRec& w);

}  // namespace host
