#pragma once
// Full screen on an X server that no window manager looks after (a kiosk,
// a startx session, a bare server). SDL's desktop full screen asks the
// window manager to place the window; with none there, nobody answers: the
// window stays where and as large as it was while SDL takes it to cover the
// screen. The window manager's part then falls to the program itself.

#include <SDL.h>

namespace host {

// Whether a window manager that takes full-screen requests looks after the
// window's screen: the root window names its check window
// (_NET_SUPPORTING_WM_CHECK) and that window exists and names itself (a
// manager that ended may leave the name behind). True off X11, where the
// video driver's full screen needs no one.
bool FullScreenManaged(SDL_Window* window);

// Whether that manager says it carries full screen out: the root's
// _NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN. One that says so may still
// be slow to, on a busy machine; one that does not may never. False off X11.
bool FullScreenAdvertised(SDL_Window* window);

// Whether the window, shown and asked to go full screen, comes to cover
// `area` (root coordinates) within `limit_ms`. True off X11.
bool ComesToCover(SDL_Window* window, const SDL_Rect& area, int limit_ms);

// Where the pointer stands on the screen now, as the X server has it (SDL's
// global position may be one it kept). False off X11.
bool PointerOnScreen(SDL_Window* window, SDL_Point* point);

// A window that stayed in full screen while a window manager kept it
// minimised, shown again: when the state the manager publishes for it
// (_NET_WM_STATE) has lost full screen, the manager is asked to leave it and
// take it again, and the state is waited for up to `limit_ms`. SDL leaves
// full screen as its window is hidden, and writes that state itself while
// it finds the window unmapped, as a minimised window is: a manager that
// keeps its own books still holds the window full screen, takes a request
// for it as done, and never publishes it again. Nothing off X11.
void RenewFullScreenState(SDL_Window* window, int limit_ms);

// Whether a window manager keeps the window minimised (its WM_STATE is
// Iconic). False off X11.
bool Iconic(SDL_Window* window);

// The window was placed anew under a pointer that stayed where it was: the
// X server reports no move, so SDL and the program would go on taking the
// pointer for where it was in the window before. Reports, as a move, where
// the pointer stands in the window now, or, when it stands elsewhere, that
// it left the window (nothing off X11).
void ReportPointerAgain(SDL_Window* window);

// Keeps the pointer where it stands while a full-screen window is unmapped
// (a minimise, the manager's or the program's). SDL leaves full screen as
// it finds its window hidden, inside its own event pump, and puts the
// pointer back at the place it had in the window, which then stands at its
// windowed place: the pointer would jump there (to the screen's edge when
// that lies outside), and the window, shown again, would find it there.
// Watches SDL's events from now until the video ends; nothing off X11.
void KeepPointerWhileHidden();

}  // namespace host
