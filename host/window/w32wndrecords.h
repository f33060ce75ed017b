#pragma once
// The window manager's records of window classes and windows, shared by its
// files: w32window.cpp (the window functions the program calls),
// w32placement.cpp (where windows stand and whether they show),
// w32wndinternal.cpp (the queue hooks and what the rest of the host asks of
// windows) and WindowFullScreen.cpp (full screen). Nothing else includes it.

#include <SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/draw/WindowPicture.h"
#include "host/window/FullScreenState.h"
#include "host/window/XWorkArea.h"
#include "host/window/w32window.h"

namespace host {

struct ClassRec {
  WNDCLASSEXA wc;
  std::string name;
};

struct WindowRec {
  const ClassRec* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  HWND parent = nullptr;
  RECT outer{};  // screen coordinates; a child's are relative to its parent's client area
  std::string title;
  bool visible = false;
  bool minimized = false;
  // Full screen (WindowFullScreen.h), and the monitor the window belongs
  // to: the primary at first, the one it stands on once placed while
  // windowed (NoteWindowPlaced), the one it covers while full screen, and
  // the one a window leaving full screen is centred on.
  host::FullScreenState full;
  SDL_Rect monitor{};
  // The frame last asked of the window system (ApplyFrame), and the place
  // (its own area, in root coordinates) last asked (SyncSdlGeometry).
  bool framed = false;
  SDL_Rect asked_place{};
  LONG_PTR user_data = 0;
  DWORD thread = 0;
  RECT update{};  // client coordinates, empty when nothing needs painting
  SDL_Window* sdl = nullptr;
  unsigned long xid = 0;  // its X window (0 off X11)
  host::WindowPicture picture;  // what the client area shows (top-level windows)
  // Another program's window: the program draws into it through its
  // children, and never moves, sizes, shows, hides or renames it.
  bool foreign = false;
  // DestroyWindow has begun: the messages of the window's end still reach
  // it, but its SDL window is no longer shown, sized or redrawn. A game
  // leaving full screen as it ends would otherwise redraw the whole
  // picture at the desktop's size just before the window goes.
  bool destroying = false;
  // The program's last placing of the window centred it in the work area:
  // its client area's corner went to `centred_at`, reckoned with the frame
  // the manager published then (none before it frames the window, or while
  // it gives a window leaving full screen its frame back).
  bool centred = false;
  POINT centred_at{};
  FrameSides centred_frame{};
  // Under mutter the whole picture is shown again a few times after the
  // window system asked for it (ShowAgainWhenDue): the next time is step
  // `reshow_step` after `reshow_from` (SDL ticks); -1: none is due.
  int reshow_step = -1;
  Uint64 reshow_from = 0;
};

struct WindowState {
  std::mutex mutex;  // guards the tables; window procedures run without it
  std::map<std::string, std::unique_ptr<ClassRec>> classes;
  std::map<HWND, std::unique_ptr<WindowRec>> windows;
  HWND active = nullptr;
  int border = 3;
  int caption = 22;
  bool fail_register = false;
  bool fail_create = false;
  std::vector<MSG> default_log;
};

WindowState& State();
WindowRec* Find(HWND hwnd);

// Set from a signal handler; the next pump posts WM_CLOSE to every top-level
// window.
extern std::atomic<bool> g_close_requested;

bool HasCaption(DWORD style);
// Frame widths of a style: left/right border, top (border and caption), bottom.
RECT FrameOf(DWORD style);
int Width(const RECT& r);
int Height(const RECT& r);
bool IsEmpty(const RECT& r);
// The client area in the coordinates the outer rectangle uses.
RECT ClientArea(const WindowRec& w);
// The SDL window the program may change: none for another program's window.
SDL_Window* OwnSdl(const WindowRec& w);
// Moves the SDL window to follow the outer rectangle while it is windowed
// (not while minimised: it is placed again when shown); over its monitor
// while it covers the monitor itself; a window manager's full screen is
// left to the manager.
void SyncSdlGeometry(WindowRec& w);
// A window the program centred, whose manager has published another frame
// since, is centred again with it, unless it stands elsewhere by now (the
// player moved it).
void KeepCentred(WindowRec& w);
// A child placed or sized in another program's window may change what of
// the window's picture is shown, and where.
void RefitForeignParent(const WindowRec& w);
std::vector<HWND> ChildrenOf(HWND parent);
// Where a top-level window's picture lies in its client area.
RECT PictureArea(HWND hwnd, const WindowRec& w);
// Calls a window's procedure (on the window's own thread only).
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Plugs the window manager into the message queues (once).
void InstallHooks();

}  // namespace host
