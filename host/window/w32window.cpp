/*
 * Implements the Win32 window calls on top of SDL: classes and windows are records in one
 * mutex-guarded state, and a top-level window also owns an SDL window. A class is registered
 * first, then CreateWindowExA builds a record, publishes it and sends it the creation messages.
 * SendMessageA runs window procedures directly on the owning thread, and what a procedure passes
 * on ends in DefWindowProcA, which can lead back to DestroyWindow. The mutex is held for short
 * lookups and edits and released before a procedure runs, because procedures call back into these
 * functions.
 */
#include "host/window/w32window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/test/w32test_window.h"
#include "host/window/EndRequest.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XErrors.h"
#include "host/window/Monitors.h"
#include "host/window/WindowFullScreen.h"
#include "host/window/XFullScreen.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32active.h"
#include "host/draw/w32bmp.h"
#include "host/files/w32file.h"
#include "host/files/w32filemap.h"
#include "host/window/w32keys.h"
#include "host/shell/w32msgbox.h"
#include "host/window/w32wndinternal.h"
#include "host/window/w32wndrecords.h"

using host::ClassRec;
using host::WindowRec;
using host::WindowState;
using host::State;
using host::g_close_requested;
using host::Find;
using host::Width;
using host::Height;
using host::IsEmpty;
using host::ClientArea;
using host::OwnSdl;
using host::SyncSdlGeometry;
using host::ChildrenOf;
using host::PictureArea;
using host::CallProc;
using host::InstallHooks;

namespace host {

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
WindowState& State() {
  static WindowState state;
  return state;
}

std::atomic<bool> g_close_requested{false};

// The lock covers the lookup alone, and it is not recursive, so never call this with the state's
// mutex held. The pointer lasts until FreeWindow or a reset drops the record: look the window up
// again after sending a message, since its procedure may have destroyed it.
WindowRec* Find(HWND hwnd) {
  WindowState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto it = state.windows.find(hwnd);
  return it == state.windows.end() ? nullptr : it->second.get();
}

}  // namespace host

namespace {

// Lets a test make one named step fail from outside the process; the variable must equal the name
// exactly, so it selects a single step at a time.
bool FailureRequested(const char* what) {
  const char* env = std::getenv("QUORVEL_TEST_FAIL");
  return env != nullptr && std::strcmp(env, what) == 0;
}

}  // namespace

namespace host {

// Returns a copy of the handles of direct children, so a caller may destroy windows or call Find
// while walking it. The order is that of the map's keys, not of creation.
std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  std::lock_guard<std::mutex> lock(State().mutex);
  for (auto& [hwnd, w] : State().windows)
    if (w->parent == parent) children.push_back(hwnd);
  return children;
}

// Where a top-level window's picture lies in its client area: for a window
// of our own, the whole client area. Another program's window whose children
// stand centred in it (a scene placed in the middle of the screen it was
// given, or a picture covering it) shows just them, fitted to it as a full
// screen shows a client area; children placed elsewhere are shown where they
// stand, 1:1.
RECT PictureArea(HWND hwnd, const WindowRec& w) {
  const RECT c = ClientArea(w);
  const RECT whole{0, 0, Width(c), Height(c)};
  if (!w.foreign) return whole;
  RECT area{};
  bool any = false;
  for (HWND child : ChildrenOf(hwnd)) {
    const WindowRec* k = Find(child);
    // The lock was released after the list was made, so a child may have gone since.
    if (k == nullptr) continue;
    // The first child replaces the empty starting rectangle; uniting with it instead would stretch
    // the area to the corner at 0,0.
    area = !any ? k->outer
                : RECT{std::min(area.left, k->outer.left), std::min(area.top, k->outer.top),
                       std::max(area.right, k->outer.right), std::max(area.bottom, k->outer.bottom)};
    any = true;
  }
  // Centring rounds to a whole pixel.
  const bool centred = std::abs(area.left + area.right - whole.right) <= 1 &&
                       std::abs(area.top + area.bottom - whole.bottom) <= 1;
  // In a 1920x1080 parent, a child from 640,300 to 1280,780 has edge sums 1920 and 1080, so both
  // differences are 0 and its own rectangle is returned. Moved 40 pixels left, the first sum is
  // 1840, off by 80, and the whole area is returned.
  return any && !IsEmpty(area) && centred ? area : whole;
}

// The one path by which messages sent here reach a procedure. It holds no lock during the call,
// and gives 0 for an unknown window or one without a procedure.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || w->proc == nullptr) return 0;
  // There is no hand-over between threads: a procedure runs on the thread that created its window,
  // and a call from elsewhere is reported and dropped.
  if (w->thread != GetCurrentThreadId()) {
    HostUnsupported("SendMessageA", "message to another thread's window");
    return 0;
  }
  return w->proc(hwnd, message, wparam, lparam);
}

}  // namespace host

namespace {

// The window starts hidden, and ShowWindow brings it up once creation has succeeded. SDL is given
// the client rectangle, as its sizes leave out the frame. Null means that video or the window
// could not be had.
SDL_Window* CreateSdlWindow(const WindowRec& w) {
  if (!host::EnsureVideo()) return nullptr;
  RECT c = ClientArea(w);
  Uint32 flags = SDL_WINDOW_HIDDEN | (host::HasCaption(w.style) ? 0 : SDL_WINDOW_BORDERLESS);
  SDL_Window* sdl =
      SDL_CreateWindow(w.title.c_str(), c.left, c.top, std::max(Width(c), 1), std::max(Height(c), 1), flags);
  if (sdl == nullptr) {
    std::fprintf(stderr, "host: cannot create a window: %s\n", SDL_GetError());
    return nullptr;
  }
  if (w.cls != nullptr) {
    // The large icon is preferred and the small one is the fallback. An HICON from LoadIconA is
    // really an SDL_Surface pointer, hence the cast.
    HICON icon = w.cls->wc.hIcon != nullptr ? w.cls->wc.hIcon : w.cls->wc.hIconSm;
    if (icon != nullptr) SDL_SetWindowIcon(sdl, reinterpret_cast<SDL_Surface*>(icon));
  }
  host::PlaceWithoutFrame(sdl);
  host::NoteOwnWindow(sdl);
  return sdl;
}

// Its end is then no other program's doing. One that another program
// destroyed is left to the process's end (see OwnWindowGone).
void DestroySdlWindow(SDL_Window* sdl) {
  const bool gone = host::OwnWindowGone(sdl);
  host::ForgetOwnWindow(sdl);
  if (gone) {
    SDL_SetWindowData(sdl, "hwnd", nullptr);  // its record goes now
  } else {
    // Has to be a named object: it must live through SDL_DestroyWindow, and an unnamed temporary
    // would end before that call.
    const host::QuickEndOnDisplayLoss waits_for_the_server;
    SDL_DestroyWindow(sdl);
  }
}

// Takes the record out of the map under the lock, so Find no longer knows the handle, and tears
// down the SDL window after releasing it. The record itself is freed on return; a second call
// finds nothing and does nothing.
void FreeWindow(HWND hwnd) {
  std::unique_ptr<WindowRec> rec;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().windows.find(hwnd);
    if (it == State().windows.end()) return;
    rec = std::move(it->second);
    State().windows.erase(it);
    if (State().active == hwnd) State().active = nullptr;
  }
  if (rec->sdl != nullptr) DestroySdlWindow(rec->sdl);
}

void SetTitle(HWND hwnd, const char* text) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return;
  // The record keeps the title even when there is no SDL window of our own to show it; null counts
  // as an empty title.
  w->title = text != nullptr ? text : "";
  if (OwnSdl(*w) != nullptr) SDL_SetWindowTitle(w->sdl, w->title.c_str());
}

LRESULT DefaultSysCommand(HWND hwnd, WPARAM command) {
  // The low four bits of a system command are for the system's internal use: 0xF063 is masked to
  // 0xF060, which is SC_CLOSE.
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      // Sent as a message rather than destroying the window here, so the program's procedure can
      // ask the user or refuse.
      return SendMessageA(hwnd, WM_CLOSE, 0, 0);
    case SC_MINIMIZE:
      ShowWindow(hwnd, SW_MINIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(hwnd, SW_RESTORE);
      return 0;
    default:
      // Moving is the desktop's own work (the window follows the real
      // window); the window has no maximise box and no menu.
      return 0;
  }
}

}  // namespace

// The handle is just the address of a static byte: non-null and the same on every call, with
// nothing to read behind it.
HMODULE GetModuleHandleA(LPCSTR module_name) {
  static char program_module;
  if (module_name != nullptr) {
    HostUnsupported("GetModuleHandleA", "named module");
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(&program_module);
}

// Returns 0 on failure. The hooks go in here and in CreateWindowExA, so the queue knows the window
// manager before a window exists.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  InstallHooks();
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpszClassName == nullptr ||
      wc->lpfnWndProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (wc->cbClsExtra != 0 || wc->cbWndExtra != 0 || wc->lpszMenuName != nullptr) {
    HostUnsupported("RegisterClassExA", "extra bytes or menu");
    return 0;
  }
  WindowState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.fail_register || FailureRequested("register_class")) return 0;
  if (state.classes.count(wc->lpszClassName) != 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return 0;
  }
  auto rec = std::make_unique<ClassRec>();
  rec->wc = *wc;
  rec->name = wc->lpszClassName;
  // Points the copied structure at the record's own string, so the caller's name buffer may go
  // after the call. The record is on the heap, so the pointer survives the move into the map.
  rec->wc.lpszClassName = rec->name.c_str();
  // std::move is only a cast here; the key is read while rec still owns the record, before the
  // assignment takes it.
  state.classes[rec->name] = std::move(rec);
  return static_cast<ATOM>(0xC000 + state.classes.size());
}

// Window records hold a plain pointer to their class record, so unregister a class after its
// windows are gone.
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE) {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().classes.erase(class_name != nullptr ? class_name : "") != 0 ? TRUE : FALSE;
}

// Checks the request, fills a record, makes the SDL window for a top-level one, publishes the
// record and then sends the creation messages. Until it is published, a failure needs no clean-up
// beyond the record's own unique_ptr.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR caption, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE, LPVOID param) {
  InstallHooks();
  if (ex_style != 0 || menu != nullptr || param != nullptr) {
    HostUnsupported("CreateWindowExA", "extended style, menu or creation data");
    return nullptr;
  }
  auto rec = std::make_unique<WindowRec>();
  {
    WindowState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.classes.find(class_name != nullptr ? class_name : "");
    if (it == state.classes.end() || state.fail_create || FailureRequested("create_window")) return nullptr;
    // A child needs a parent that is known at this moment; a top-level window's parent argument is
    // ignored below.
    if ((style & WS_CHILD) != 0 && state.windows.count(parent) == 0) return nullptr;
    rec->cls = it->second.get();
  }
  rec->proc = rec->cls->wc.lpfnWndProc;
  // Visibility is kept in its own field and merged back when the style is read, so the stored
  // style never carries WS_VISIBLE.
  rec->style = style & ~WS_VISIBLE;
  rec->parent = (style & WS_CHILD) != 0 ? parent : nullptr;
  rec->title = caption != nullptr ? caption : "";
  rec->thread = GetCurrentThreadId();
  // One default value replaces both: a default width with a height of 300 still gives 640x480. The
  // position works the same way.
  if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) width = 640, height = 480;
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) x = 64, y = 64;
  rec->outer = RECT{x, y, x + width, y + height};
  if (rec->parent == nullptr && (rec->sdl = CreateSdlWindow(*rec)) == nullptr) return nullptr;
  // A new window belongs to the primary monitor until it is placed.
  if (rec->parent == nullptr) rec->monitor = host::MonitorBounds(0);

  // The handle is the record's address, taken before the record is moved into the map; moving the
  // unique_ptr does not move the record, so it stays right.
  HWND hwnd = reinterpret_cast<HWND>(rec.get());
  if (rec->sdl != nullptr) {
    SDL_SetWindowData(rec->sdl, "hwnd", hwnd);
    rec->xid = host::X11WindowOf(rec->sdl).window;
    // Said in the hints every manager reads: SDL says so only where some
    // program has named those hints on the display before.
    rec->framed = host::HasCaption(rec->style);
    host::AskFrame(rec->sdl, rec->framed);
  }
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Must come before the first message, because CallProc finds the procedure through this map.
    State().windows[hwnd] = std::move(rec);
  }
  // A 0 from WM_NCCREATE or a -1 from WM_CREATE refuses the window; after the first refusal
  // WM_CREATE is not sent. DestroyWindow still sends WM_DESTROY on this path.
  if (SendMessageA(hwnd, WM_NCCREATE, 0, 0) == 0 || SendMessageA(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Looked up anew because the procedure may have destroyed the window while handling the creation
  // messages.
  if (WindowRec* made = Find(hwnd)) host::RefitForeignParent(*made);
  if ((style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// The order matters: the window is marked and deactivated, then gets WM_DESTROY while its children
// still exist, then the children go, and its own record goes last so that its handle works
// throughout.
BOOL DestroyWindow(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  w->destroying = true;
  if (GetActiveWindow() == hwnd) host::Activate(nullptr);
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(hwnd)) DestroyWindow(child);
  FreeWindow(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr ? TRUE : FALSE; }

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  {
    // The log feeds DefaultProcCalls. The lock ends with this block, since the handlers below take
    // the same mutex again.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().default_log.push_back(MSG{hwnd, message, wparam, lparam, 0, POINT{0, 0}});
  }
  switch (message) {
    case WM_NCCREATE:
      // Without a nonzero answer CreateWindowExA would give up. WM_CREATE falls to the default,
      // whose 0 lets creation go on.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      return DefaultSysCommand(hwnd, wparam);
    case WM_SYSKEYDOWN:
      // Bit 29 of lparam says that Alt is down. Alt+F4 then runs through WM_SYSCOMMAND and
      // WM_CLOSE to DestroyWindow, and the window's procedure can step in at each message.
      if (wparam == VK_F4 && (lparam & (1 << 29)) != 0) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // DefaultSysCommand ignores SC_KEYMENU, but the program's procedure gets to see it first.
      if (wparam == VK_MENU || wparam == VK_F10) SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SETTEXT:
      SetTitle(hwnd, reinterpret_cast<const char*>(lparam));
      return TRUE;
    case WM_PAINT: {
      RECT ignored;
      // Nothing is drawn, but the pending area has to be taken, or the window would go on asking
      // for WM_PAINT.
      host::TakeUpdateRect(hwnd, &ignored);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return CallProc(hwnd, message, wparam, lparam);
}

// The procedure is called directly, so the time-out is not used. The return value tells that the
// window was found; the procedure's own answer goes to *result.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT flags, UINT,
                            DWORD_PTR* result) {
  if ((flags & ~SMTO_ABORTIFHUNG) != 0) HostUnsupported("SendMessageTimeoutA", "flags");
  if (Find(hwnd) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  LRESULT r = CallProc(hwnd, message, wparam, lparam);
  if (result != nullptr) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

// Returns the previous value, so 0 may mean a failure or simply that nothing was stored before.
// The style goes through SetWindowLongA, which also updates the frame.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (index == GWL_STYLE) return SetWindowLongA(hwnd, index, static_cast<LONG>(value));
  if (index != GWLP_USERDATA) {
    HostUnsupported("SetWindowLongPtrA", "index");
    return 0;
  }
  LONG_PTR old = w->user_data;
  w->user_data = value;
  return old;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (index == GWL_STYLE) return GetWindowLongA(hwnd, index);
  if (index != GWLP_USERDATA) {
    HostUnsupported("GetWindowLongPtrA", "index");
    return 0;
  }
  return w->user_data;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (index != GWL_STYLE) {
    HostUnsupported("SetWindowLongA", "index other than GWL_STYLE");
    return 0;
  }
  const DWORD old = w->style | (w->visible ? WS_VISIBLE : 0);
  // A WS_VISIBLE bit in the new value is dropped: changing the style neither shows nor hides the
  // window.
  w->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
  // The outer rectangle stays where it is; the client area follows the
  // frame. Where the frame is left to the window manager for now
  // (ApplyFrame), so are the window's size and place: grown to the outer
  // rectangle inside the frame it keeps, just before it goes full screen,
  // the window was placed twice at once, and mutter took the resize after
  // the full screen, moved the window out of it and back, and left part of
  // the screen stale.
  host::ApplyFrame(*w);
  if (w->framed == host::HasCaption(w->style)) SyncSdlGeometry(*w);
  return static_cast<LONG>(old);
}

LONG GetWindowLongA(HWND hwnd, int index) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (index != GWL_STYLE) {
    HostUnsupported("GetWindowLongA", "index other than GWL_STYLE");
    return 0;
  }
  // Visible and minimised are separate fields, so their style bits are put together on each read.
  return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->minimized ? WS_MINIMIZE : 0));
}

// Clips to the client area and keeps a single bounding box: 0,0 to 10,10 joined with 90,90 to
// 100,100 becomes 0,0 to 100,100. A null rectangle means the whole client area; one lying wholly
// outside changes nothing and still succeeds.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  RECT c = ClientArea(*w);
  RECT r = rect != nullptr ? *rect : RECT{0, 0, Width(c), Height(c)};
  r = RECT{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, Width(c)),
           std::min(r.bottom, Height(c))};
  if (IsEmpty(r)) return TRUE;
  if (IsEmpty(w->update)) {
    w->update = r;
  } else {
    w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                     std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
  }
  // A thread blocked in GetMessageA must look again, as a WM_PAINT may now be due.
  host::WakeWaiters();
  return TRUE;
}

// Sends WM_PAINT straight to the procedure, ahead of queued messages. A hidden or minimised window
// keeps its pending area for later.
BOOL UpdateWindow(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (w->visible && !w->minimized && !IsEmpty(w->update)) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  const auto id = reinterpret_cast<uintptr_t>(name);
  // The name must be a resource number held in the pointer, from 1 to 0xFFFF; 101 reads
  // icons/101.bmp in the game folder. A pointer to a real string lies above that range and is
  // refused.
  if (id == 0 || id > 0xFFFF) return nullptr;
  // The window manager keeps its own copy of a window's icon, so the
  // pictures may go when the program ends. They are kept by file, so a
  // game folder named anew finds its own.
  struct Icons {
    std::mutex mutex;
    std::map<std::string, SDL_Surface*> loaded;
    ~Icons() {
      for (auto& [ignored, surface] : loaded) SDL_FreeSurface(surface);
    }
  };
  static Icons icons;
  const std::string path = host::GameFolder() + "/icons/" + std::to_string(id) + ".bmp";
  // Held across the file read, so two threads asking for the same icon cannot both load it and
  // leak one surface.
  std::lock_guard<std::mutex> lock(icons.mutex);
  auto found = icons.loaded.find(path);
  if (found == icons.loaded.end()) {
    SDL_Surface* icon = host::ReadIconFile(path);
    // A failure is not remembered, so a later call tries the file again.
    if (icon == nullptr) return nullptr;
    found = icons.loaded.emplace(path, icon).first;
  }
  // The surface stays owned by the cache and is shared by later calls for the same path; callers
  // must not free it.
  return reinterpret_cast<HICON>(found->second);
}

namespace host {

// Null when the file cannot be read or decoded. The surface belongs to the caller, which in
// LoadIconA means the cache.
SDL_Surface* ReadIconFile(const std::string& path) {
  // Window managers show icons small; a larger picture is a damaged file.
  constexpr int kMaxIconSide = 256;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path.c_str(), &bytes)) return nullptr;
  return DecodeBmpFile(bytes.data(), bytes.size(), kMaxIconSide);
}

}  // namespace host


namespace w32test {

// Brings the layer back to its starting state between tests. The windows are swapped out under the
// lock and torn down outside it, and no WM_DESTROY is sent.
void ResetWindows() {
  std::map<HWND, std::unique_ptr<WindowRec>> windows;
  {
    WindowState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    windows.swap(state.windows);
    state.classes.clear();
    state.active = nullptr;
    state.border = 3;
    state.caption = 22;
    state.fail_register = false;
    state.fail_create = false;
    state.default_log.clear();
  }
  g_close_requested = false;
  host::ResetEndRequest();
  host::NoteActiveWindow(nullptr);
  for (auto& [hwnd, w] : windows)
    if (w->sdl != nullptr) DestroySdlWindow(w->sdl);
  // Comes after the SDL windows are destroyed, so events from their end are thrown away too and
  // cannot reach the next test.
  if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  host::ResetInput();
  host::ResetCursor();
  host::ResetClipboard();
  host::ResetDisplay();
  host::ResetForeignWindows();
}

void SetFrameMetrics(int border, int caption) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().border = border;
  State().caption = caption;
}

void SetClassRegistrationFails(bool fail) { State().fail_register = fail; }
// While set, CreateWindowExA returns null before it sends a message; ResetWindows clears it.
void SetWindowCreationFails(bool fail) { State().fail_create = fail; }

// A copy taken under the lock, in the order the messages arrived since the last reset. The time
// and point of each entry are zero.
std::vector<MSG> DefaultProcCalls() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().default_log;
}

bool IsDesktopFullScreen(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w != nullptr && w->full.Wanted();
}

// An unknown window gives an empty string rather than null, so a test can compare the result
// directly.
const char* FullScreenStageOf(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w != nullptr ? host::StageName(w->full.Stage()) : "";
}

}  // namespace w32test
