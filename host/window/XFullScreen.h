#pragma once
// What full screen asks of an X server and its window manager, and what it
// reads back: the requests the window's full-screen state (FullScreenState)
// decides on, and the facts it decides from. Nothing here waits for the
// manager: a request is sent, and its outcome comes as the window's events
// (FullScreenEvent). SDL's own full screen is not used on X: it leaves full
// screen by itself whenever it finds the window hidden, writes the
// manager's state on an unmapped window, and puts the pointer back where it
// was; the program keeps one account of it instead. Off X11 the video
// driver's full screen needs no one, and these do SDL's part.

#include <SDL.h>

#include <string>

#include "host/window/FullScreenState.h"

struct SDL_SysWMmsg;

namespace host {

// Whether a window manager looks after the window's screen: the root
// window names its check window (_NET_SUPPORTING_WM_CHECK) and that window
// exists and names itself (a manager that ended may leave the name
// behind). True off X11.
bool FullScreenManaged(SDL_Window* window);

// The name the manager that looks after the window's screen gives itself
// (_NET_WM_NAME of its live check window; "Mutter"), empty when none does
// or off X11.
std::string WindowManagerName(SDL_Window* window);

// Whether that manager says it carries full screen out: the root's
// _NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN. One that says so may still
// be slow to, on a busy machine; one that does not may never. False off X11.
bool FullScreenAdvertised(SDL_Window* window);

// Whether a window manager keeps the window minimised (its WM_STATE is
// Iconic). False off X11.
bool Iconic(SDL_Window* window);

// The window system's side of the facts (all but `shown`, which is the
// program's view as well): whether the window covers `monitor` (root
// coordinates) and what the manager says of it. Off X11: SDL's full screen.
FullScreenFacts ReadFullScreenFacts(SDL_Window* window, const SDL_Rect& monitor);

// Asks the manager to put the window in full screen or take it out: a
// message to the manager for a window it manages (shown or minimised),
// the state the window will be mapped with for one not mapped yet. Going
// full screen, the size the window was given as fixed is lifted (a
// manager refuses full screen to a window that cannot be sized); leaving,
// `windowed` (client size) is fixed again. Off X11: SDL's full screen.
void AskFullScreen(SDL_Window* window, bool full, SDL_Point windowed);

// Whether the window is one a window manager has not taken yet (never
// shown, or hidden): its full-screen state must then be written into it
// again before it is mapped (AskFullScreen), as SDL writes its own there.
bool Withdrawn(SDL_Window* window);

// Asks for the window's frame (the decorations a manager draws), or none,
// without waiting for the manager to carry it out. Off X11: SDL's.
void AskFrame(SDL_Window* window, bool framed);

// Stands the window above the others without asking for the keyboard (an
// activation request from a program in the background makes a manager
// ask for the player's attention). SDL's raise off X11.
void RaiseWithoutActivating(SDL_Window* window);

// The X window that an event of the window system tells of, when it may
// change the window's full screen: its manager's state (_NET_WM_STATE,
// WM_STATE), its place or size, its mapping. 0 for other events.
unsigned long FullScreenEvent(const SDL_SysWMmsg* message);

}  // namespace host
