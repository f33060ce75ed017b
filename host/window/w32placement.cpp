// Where the program's windows stand and whether they show: frames, places
// and sizes, the work area a centred window goes to, showing, minimising
// and hiding.
#include <algorithm>

#include "host/window/Monitors.h"
#include "host/window/WindowFullScreen.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XErrors.h"
#include "host/window/XFullScreen.h"
#include "host/window/XPointer.h"
#include "host/window/XWorkArea.h"
#include "host/window/w32active.h"
#include "host/window/w32wndinternal.h"
#include "host/window/w32wndrecords.h"

using host::ClientArea;
using host::Find;
using host::Height;
using host::OwnSdl;
using host::State;
using host::SyncSdlGeometry;
using host::Width;
using host::WindowRec;
using host::WindowState;

namespace host {

bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

RECT FrameOf(DWORD style) {
  if (!HasCaption(style)) return RECT{0, 0, 0, 0};
  const WindowState& s = State();
  return RECT{s.border, s.border + s.caption, s.border, s.border};
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT ClientArea(const WindowRec& w) {
  RECT f = FrameOf(w.style);
  RECT c{w.outer.left + f.left, w.outer.top + f.top, w.outer.right - f.right, w.outer.bottom - f.bottom};
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

SDL_Window* OwnSdl(const WindowRec& w) {
  return w.foreign || w.destroying || host::OwnWindowGone(w.sdl) ? nullptr : w.sdl;
}

void SyncSdlGeometry(WindowRec& w) {
  if (OwnSdl(w) == nullptr || w.minimized) return;
  SDL_Rect r{};
  if (w.full.Stage() == fsWindowed) {
    const RECT c = ClientArea(w);
    r = SDL_Rect{c.left, c.top, std::max(Width(c), 1), std::max(Height(c), 1)};
  } else if (w.full.Stage() == fsCovering) {
    r = w.monitor;
  } else {
    return;
  }
  host::PlaceWindow(w.sdl, r, &w.asked_place);
}

void RefitForeignParent(const WindowRec& w) {
  const WindowRec* parent = w.parent != nullptr ? Find(w.parent) : nullptr;
  if (parent != nullptr && parent->foreign) host::RefreshSurface(w.parent);
}

}  // namespace host

namespace {

POINT ClientOrigin(const WindowRec& w) {
  RECT c = ClientArea(w);
  POINT p{c.left, c.top};
  if (w.parent != nullptr) {
    if (WindowRec* parent = Find(w.parent)) {
      POINT po = ClientOrigin(*parent);
      p.x += po.x;
      p.y += po.y;
    }
  }
  return p;
}

void InvalidateAll(WindowRec& w) {
  RECT c = ClientArea(w);
  w.update = RECT{0, 0, Width(c), Height(c)};
}

// A top-level window the program places in the middle of the screen (as
// the screen's size gives it: the primary monitor's) goes to the middle of
// the work area a window manager leaves it on its monitor (the monitor
// itself where no manager publishes one): the program knows
// nothing of the desktop's panels or of other monitors, and a window
// centred on the whole screen would stand partly under a panel, across two
// monitors, or be pushed off centre by the manager. Any other place, and
// any place off X11, is taken as asked.
bool AskedForMiddle(const WindowRec& w, POINT asked) {
  SDL_DisplayMode screen{};
  return w.parent == nullptr && !w.full.Wanted() && OwnSdl(w) != nullptr &&
         SDL_GetDesktopDisplayMode(0, &screen) == 0 && asked.x == (screen.w - Width(w.outer)) / 2 &&
         asked.y == (screen.h - Height(w.outer)) / 2;
}

// The outer corner that centres the window in the work area, noted as the
// window's centred place. The frame there is the manager's own, not the one
// the style names (and none without a manager): the client area with the
// frame the manager publishes is centred. A window taller or wider than
// the work area keeps its client area's corner in it. False off X11.
bool PlaceCentred(WindowRec& w, POINT* corner) {
  SDL_Rect area{};
  if (!host::WorkArea(w.sdl, w.monitor, &area)) return false;
  const host::FrameSides manager = host::ManagerFrame(w.sdl);
  const RECT frame = host::FrameOf(w.style);
  const int framed_width = Width(w.outer) - frame.left - frame.right + manager.left + manager.right,
            framed_height = Height(w.outer) - frame.top - frame.bottom + manager.top + manager.bottom;
  w.centred_at = POINT{area.x + std::max((area.w - framed_width) / 2, 0) + manager.left,
                       area.y + std::max((area.h - framed_height) / 2, 0) + manager.top};
  w.centred_frame = manager;
  *corner = POINT{w.centred_at.x - frame.left, w.centred_at.y - frame.top};
  return true;
}

void ShowOnScreen(HWND hwnd, WindowRec& w) {
  const bool was_hidden = !w.visible;
  if (!w.visible || w.minimized) InvalidateAll(w);
  w.visible = true;
  if (SDL_Window* sdl = OwnSdl(w)) {
    if (was_hidden) {
      host::ApplyFrame(w);
      host::PrepareFullScreenForMap(w);
    }
    const host::QuickEndOnDisplayLoss waits_for_the_server;
    // Mapping a minimised window brings it back. SDL's restore would also
    // ask the manager for the keyboard, which a manager refuses a program
    // in the background with a call for the player's attention, and would
    // write the manager's state into a minimised window itself.
    if (w.minimized && w.xid == 0) SDL_RestoreWindow(sdl);
    SDL_ShowWindow(sdl);
  }
  w.minimized = false;
  // The full screen it had is taken again before the window is placed: a
  // window the manager minimised there is still full screen with it.
  const bool top_level = w.parent == nullptr;
  if (top_level) host::ResumeExclusiveMode(hwnd);
  host::NoteFullScreenShowing(hwnd);
  // Some desktops place a window only once it is mapped. What was done
  // above may have ended the window (the program's own code runs).
  WindowRec* shown = Find(hwnd);
  if (shown == nullptr) return;
  SyncSdlGeometry(*shown);
  if (top_level) host::Activate(hwnd);
}

}  // namespace

namespace host {

void KeepCentred(WindowRec& w) {
  if (!w.centred || w.full.Stage() != fsWindowed || !w.visible || w.minimized || OwnSdl(w) == nullptr ||
      host::ManagerFrame(w.sdl) == w.centred_frame || !StandsAt(w.sdl, w.centred_at.x, w.centred_at.y))
    return;
  POINT corner{};
  if (!PlaceCentred(w, &corner)) return;
  w.outer = RECT{corner.x, corner.y, corner.x + Width(w.outer), corner.y + Height(w.outer)};
  SyncSdlGeometry(w);
  host::ReportPointerAgain(w.sdl);
}

}  // namespace host

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  RECT c = ClientArea(*w);
  *rect = RECT{0, 0, Width(c), Height(c)};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = w->outer;
  if (w->parent != nullptr) {
    POINT origin{0, 0};
    ClientToScreen(w->parent, &origin);
    *rect =
        RECT{rect->left + origin.x, rect->top + origin.y, rect->right + origin.x, rect->bottom + origin.y};
  }
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  if (rect == nullptr || menu) {
    HostUnsupported("AdjustWindowRect", "menu");
    return FALSE;
  }
  RECT f = host::FrameOf(style);
  *rect = RECT{rect->left - f.left, rect->top - f.top, rect->right + f.right, rect->bottom + f.bottom};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT origin = ClientOrigin(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT origin = ClientOrigin(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if ((flags & ~(SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW)) != 0)
    HostUnsupported("SetWindowPos", "flags");
  const int old_width = Width(w->outer), old_height = Height(w->outer);
  const LONG old_left = w->outer.left, old_top = w->outer.top;
  if ((flags & SWP_NOSIZE) == 0) w->outer = RECT{old_left, old_top, old_left + width, old_top + height};
  if ((flags & SWP_NOMOVE) == 0) {
    POINT place{x, y};
    w->centred = AskedForMiddle(*w, place) && PlaceCentred(*w, &place);
    w->outer = RECT{place.x, place.y, place.x + Width(w->outer), place.y + Height(w->outer)};
    if (!w->centred && w->parent == nullptr) host::NoteWindowPlaced(*w);
  }
  // A full-screen window stands where its manager stacks full screen,
  // above the rest while it has the keyboard and below the program's own
  // dialogs, which are not all marked as its dialogs (the file dialog);
  // kept above the others, it would hide them.
  if ((flags & SWP_NOZORDER) == 0 && OwnSdl(*w) != nullptr && !w->full.Wanted() &&
      (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST))
    SDL_SetWindowAlwaysOnTop(w->sdl, insert_after == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
  const bool resized = Width(w->outer) != old_width || Height(w->outer) != old_height;
  if (resized && (w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW)) != 0) InvalidateAll(*w);
  SyncSdlGeometry(*w);
  // A window placed anew under a pointer that stayed hears of no move.
  if ((resized || w->outer.left != old_left || w->outer.top != old_top) && OwnSdl(*w) != nullptr && w->visible &&
      !w->minimized)
    host::ReportPointerAgain(w->sdl);
  host::RefitForeignParent(*w);
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOW);
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  const BOOL was_visible = w->visible ? TRUE : FALSE;
  SDL_Window* const sdl = OwnSdl(*w);
  switch (command) {
    case SW_HIDE:
      w->visible = false;
      if (sdl != nullptr) {
        const host::QuickEndOnDisplayLoss waits_for_the_server;
        SDL_HideWindow(sdl);
      }
      if (GetActiveWindow() == hwnd) host::Activate(nullptr);
      host::NoteFullScreenShowing(hwnd);
      break;
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_RESTORE:
      ShowOnScreen(hwnd, *w);
      break;
    case SW_MINIMIZE:
      w->visible = true;
      w->minimized = true;
      if (sdl != nullptr) SDL_MinimizeWindow(sdl);
      if (GetActiveWindow() == hwnd) host::Activate(nullptr);
      host::NoteFullScreenShowing(hwnd);
      break;
    default:
      HostUnsupported("ShowWindow", "command");
  }
  return was_visible;
}

BOOL IsIconic(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w != nullptr && w->minimized ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w != nullptr && w->visible ? TRUE : FALSE;
}
