#pragma once
// Shared between the host's window manager, input translation, drawing and
// full-screen files; the program's code never includes it. The window
// manager's part is in w32wndinternal.cpp.

#include <SDL.h>

#include <string>

#include "host/draw/Viewport.h"
#include "host/draw/WindowPicture.h"
#include "host/window/WindowFullScreen.h"
#include "host/window/w32window.h"

namespace host {

// What the drawing code needs of a window: the SDL window that shows it (that
// of its top-level ancestor), where its client area starts in the top-level
// window's picture, its client size, that picture and where it stands on the
// SDL window. The picture is the top-level client area, or, in another
// program's window, the part of it that our centred children cover.
struct DrawTarget {
  SDL_Window* sdl = nullptr;
  int origin_x = 0;
  int origin_y = 0;
  int width = 0;
  int height = 0;
  Viewport viewport;
  WindowPicture* picture = nullptr;
};
bool GetDrawTarget(HWND hwnd, DrawTarget* target);

// The update rectangle of a window in client coordinates (exclusive edges),
// emptied by BeginPaint.
bool TakeUpdateRect(HWND hwnd, RECT* rect);

// The window an SDL window stands for (null when none of ours).
HWND WindowFromSdl(Uint32 window_id);
// Where a top-level window's picture stands on its SDL window: 1:1 at the
// corner while the window has the picture's size, else scaled to the
// largest size that fits, centred on black (a full screen, a window the
// system made another size, or another program's window of another size
// than the scene centred in it).
Viewport ViewportOf(HWND hwnd);

// Activation: sends WM_ACTIVATEAPP and WM_ACTIVATE when the active window
// really changes. Null deactivates.
void Activate(HWND hwnd);
// The display stand-in's part in activation: a window that had the display
// in full screen and gave it back when it lost the activation takes it
// again when it is activated.
void ResumeExclusiveMode(HWND hwnd);

// A dialog of the program's own (a message box, a file dialog) over its
// windows. The program's own windows do not take the activation from one
// another, so the focus its window loses to the dialog does not deactivate
// the program (a full screen stays as it is). Begin names the system window
// the dialog belongs above: the owner's, else the program's shown window
// (null: none). End drops the focus loss the dialog caused and the keys,
// clicks and wheel turns the program's windows got while it was up (a modal
// dialog leaves them without input), keeps those that came after the focus
// came back to one of them (the dialog had closed), and gives that window
// the focus back.
// Main thread only.
SDL_Window* BeginOwnDialog(HWND owner);
void EndOwnDialog(SDL_Window* window);

// Posts the messages for one SDL event (main thread).
void TranslateEvent(const SDL_Event& event);
// Takes note of a key press or a character as the program retrieves it.
void NoteRetrievedInput(const MSG* msg);
// Brings SDL's video up (once) with the hints the program relies on.
bool EnsureVideo();

// The style of a window's class (0 for an unknown window).
UINT ClassStyle(HWND hwnd);
// After the system changed or uncovered the SDL window: shows the client
// area's picture again on black and invalidates the whole client area.
void RefreshSurface(HWND hwnd);

// The window manager moved a top-level window: its client area now starts
// at (x, y) of the screen. Only the record follows (screen coordinates of
// messages, ClientToScreen); the system window stays where it is, unless
// the program centred it and its manager published another frame since
// (KeepCentred).
void NoteWindowMoved(HWND hwnd, int x, int y);
// An event of the window system: where it tells that a window manager
// published a window's frame anew, the windows the program centred in the
// work area are centred again with their frames (unless moved since), and
// those covering their monitor are placed over it again.
void NoteFrameEvent(const SDL_SysWMmsg* message);
// Records the pointer at a client position of a window.
void NotePointer(HWND hwnd, int x, int y);
// The last pointer position seen, in screen coordinates.
POINT PointerPosition();
// Input state put back by the tests' reset.
void ResetInput();
void ResetCursor();
void ResetClipboard();
void ResetDisplay();

// Asks every top-level window to close (WM_CLOSE is posted by the next pump
// that finds one); safe from a signal handler.
void RequestCloseAll();

// Sends WM_SETCURSOR for the pointer over a window.
void SendSetCursor(HWND hwnd, UINT mouse_message);

// Another program's window, shown by an SDL window that wraps it: a top-level
// window of the default handling that the program's children draw into. It
// is blackened at once and whenever it is uncovered or sized.
HWND AdoptForeignWindow(SDL_Window* sdl);
// Whether an X error is one that other programs' windows cause once they
// have gone, to be let pass (X11 only; the handler is XErrors.h's).
bool ForeignWindowError(unsigned long resource, int error_code, int request_code);
// An event of the window system (X11: the end of another program's window).
void NoteForeignEvent(const SDL_SysWMmsg* message);
// Destroys, with their children, the other programs' windows that have gone
// since the last call (main thread, outside any window-system call).
void CloseVanishedForeignWindows();
// Forgets the other programs' windows (the tests' reset).
void ResetForeignWindows();

}  // namespace host
