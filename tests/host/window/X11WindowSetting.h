#pragma once
// A window of the program's on a virtual X display of the test's own
// (tests/host/VirtualDisplay.h), under the window manager a test puts
// there: none, the name a manager that ended left behind, a check window
// that names itself but answers nothing, or the tests' own manager qwm
// (tools/qwm.cpp) in one of its ways. Include it after every other header:
// it brings Xlib's macros (None, Bool, Status...).
#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/window/XFullScreen.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11_window_setting {

// The virtual display's screen and the window's place on it out of full
// screen.
constexpr int kScreenW = 320, kScreenH = 240;
constexpr int kWindowX = 10, kWindowY = 20, kWindowW = 200, kWindowH = 150;

// Where the last WM_MOUSEMOVE said the pointer stands in the client area.
inline POINT g_last_move{-1, -1};

inline LRESULT NoteMoves(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEMOVE)
    g_last_move = POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Runs the program's message loop, as its main loop does (waiting as it
// does, for input or 10 ms), until `done` holds or `limit_ms` passed;
// whether it came to hold.
inline bool PumpUntil(const std::function<bool()>& done, int limit_ms) {
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(limit_ms);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    if (SDL_GetTicks64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, TRUE, 10, QS_ALLINPUT);
  }
}

inline Display* SdlDisplay(HWND hwnd) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(30);
  return host::X11WindowOf(target.sdl).display;
}

inline Window XWindowOfHwnd(HWND hwnd) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(30);
  return host::X11WindowOf(target.sdl).window;
}

// The 32-bit items of `window`'s property `name` when it holds items of
// `type` (`type` 0: the property's own atom, as WM_STATE and the motif hints
// are typed); empty when it holds none.
inline std::vector<long> Items(Display* other, Window window, const char* name, Atom type, long most) {
  const Atom property = XInternAtom(other, name, False);
  Atom got_type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(other, window, property, 0, most, False, type != 0 ? type : property, &got_type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32)
    items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
  if (data != nullptr) XFree(data);
  return items;
}

inline SDL_Rect PlaceOnScreen(HWND hwnd) {
  Display* display = SdlDisplay(hwnd);
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  XSync(display, False);
  XGetGeometry(display, XWindowOfHwnd(hwnd), &root, &x, &y, &w, &h, &border, &depth);
  XTranslateCoordinates(display, XWindowOfHwnd(hwnd), root, 0, 0, &x, &y, &child);
  return SDL_Rect{x, y, static_cast<int>(w), static_cast<int>(h)};
}

inline bool Placed(HWND hwnd, const SDL_Rect& expected) {
  const SDL_Rect r = PlaceOnScreen(hwnd);
  return r.x == expected.x && r.y == expected.y && r.w == expected.w && r.h == expected.h;
}

// Whether SDL, whose window size the program's picture is fitted to, has
// heard that the window is `w` x `h` (the X server may have it so before).
inline bool SdlSizeIs(HWND hwnd, int w, int h) {
  host::DrawTarget target;
  int sdl_w = 0, sdl_h = 0;
  if (host::GetDrawTarget(hwnd, &target)) SDL_GetWindowSize(target.sdl, &sdl_w, &sdl_h);
  return sdl_w == w && sdl_h == h;
}

inline bool ComesToStand(HWND hwnd, const SDL_Rect& expected, int limit_ms = 10000) {
  return PumpUntil(
      [hwnd, expected] { return Placed(hwnd, expected) && SdlSizeIs(hwnd, expected.w, expected.h); },
      limit_ms);
}

// Whether the window is told, within a few seconds, that the pointer
// stands at `at` in its client area.
inline bool PointerReportedAt(POINT at) {
  if (PumpUntil([at] { return g_last_move.x == at.x && g_last_move.y == at.y; }, 5000)) return true;
  std::fprintf(stderr, "the pointer was last reported at %ld,%ld, not at %ld,%ld\n",
               static_cast<long>(g_last_move.x), static_cast<long>(g_last_move.y), static_cast<long>(at.x),
               static_cast<long>(at.y));
  return false;
}

// What names a window manager on the root window, set up by hand: none,
// the name a manager that ended left behind, or a check window that names
// itself and answers nothing (it says nothing of full screen).
enum class Manager { kNone, kGone, kDeaf };

// Sets it up through another connection, which stays open (a deaf
// manager's check window lives as long as it, or until the caller destroys
// it). Returns the deaf manager's check window (0 for the others).
inline Window PutManager(Display* other, Manager manager) {
  if (manager == Manager::kNone) return 0;
  const Window root = DefaultRootWindow(other);
  Window check = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False);
  for (Window named : {root, check})
    XChangeProperty(other, named, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  if (manager == Manager::kGone) {
    XDestroyWindow(other, check);
    check = 0;
  }
  XSync(other, False);
  return check;
}

// The tests' window manager (tools/qwm.cpp) started on the display with
// `options`, its log in `log`; returns once it manages the screen. Exits
// 24 when it cannot start. It ends with the display.
inline void StartQwm(const std::string& display_name, const std::vector<std::string>& options,
                     const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    // It outlives the run that started it: it must not hold the death
    // test's pipe (or any other file of the run's) open.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    setenv("DISPLAY", display_name.c_str(), 1);
    std::vector<std::string> args = {QUORVEL_BINARY_DIR "/tools/qwm", "--log=" + log};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Display* probe = XOpenDisplay(display_name.c_str());
  if (pid < 0 || probe == nullptr) _exit(24);
  for (int i = 0; i < 1000; ++i) {
    if (Items(probe, DefaultRootWindow(probe), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1) {
      XCloseDisplay(probe);
      return;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    SDL_Delay(10);
  }
  _exit(24);
}

// The lines of qwm's log that start with `prefix`.
inline std::vector<std::string> LogLines(const std::string& log, const std::string& prefix) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// The display's other connection, with `manager` named on the root, and a
// window of `style` at the windowed place, not yet shown, whose messages
// go to `proc`. Exits 20-22 when one cannot be had.
struct Setting {
  Display* other;
  HWND hwnd;
};
inline Setting WindowUnder(const std::string& display_name, Manager manager, WNDPROC proc,
                           DWORD style = WS_POPUP) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(20);
  PutManager(other, manager);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "Full screen";
  if (RegisterClassExA(&wc) == 0) _exit(21);
  HWND hwnd = CreateWindowExA(0, "Full screen", "F", style, kWindowX, kWindowY, kWindowW, kWindowH, nullptr,
                              nullptr, nullptr, nullptr);
  if (hwnd == nullptr) _exit(22);
  return Setting{other, hwnd};
}

// Whether the window system is asked to give the window no frame.
inline bool AskedFrameless(Display* other, HWND hwnd) {
  const std::vector<long> hints = Items(other, XWindowOfHwnd(hwnd), "_MOTIF_WM_HINTS", 0, 5);
  return hints.size() >= 3 && (hints[0] & 2) != 0 && hints[2] == 0;
}

// Whether the manager lists full screen in the window's state.
inline bool ListedFullScreen(Display* other, HWND hwnd) {
  const Atom full = XInternAtom(other, "_NET_WM_STATE_FULLSCREEN", False);
  for (long atom : Items(other, XWindowOfHwnd(hwnd), "_NET_WM_STATE", XA_ATOM, 64))
    if (static_cast<Atom>(atom) == full) return true;
  return false;
}

// Whether the manager keeps the window minimised (WM_STATE Iconic).
inline bool Iconicity(Display* other, HWND hwnd) {
  const std::vector<long> state = Items(other, XWindowOfHwnd(hwnd), "WM_STATE", 0, 2);
  return !state.empty() && state[0] == IconicState;
}

// The top of the frame the manager publishes for the window (0: none).
inline long FrameTop(Display* other, HWND hwnd) {
  const std::vector<long> extents = Items(other, XWindowOfHwnd(hwnd), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  return extents.size() == 4 ? extents[2] : 0;
}

}  // namespace x11_window_setting
