// The black covers over the monitors a full-screen window leaves uncovered:
// which monitors they cover, and on a display of the test's own (its
// 320x240 screen taken as two monitors side by side) that they stand there
// black above everything, follow the window, and pass the input over them
// to it.
// GoogleTest before SDL_syswm.h, whose Xlib macros (None...) break its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/window/XMonitorCovers.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace x11_monitor_covers_test {  // named: the unity build joins it with other tests

std::string Text(const std::vector<SDL_Rect>& rects) {
  std::string text;
  for (const SDL_Rect& r : rects)
    text += std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
            std::to_string(r.y) + " ";
  return text;
}

TEST(MonitorCoversTest, OnlyAWindowFullScreenOnAMonitorLeavesTheOthersToCover) {
  const SDL_Rect small{0, 0, 1366, 768}, large{1366, 0, 2560, 1440};
  const SDL_Rect left{0, 0, 1920, 1080}, middle{1920, 0, 1920, 1080}, right{3840, 0, 1920, 1080};
  struct Case {
    const char* name;
    SDL_Rect window;
    std::vector<SDL_Rect> monitors;
    std::vector<SDL_Rect> covered;
  };
  const Case cases[] = {
      {"full screen on the primary", small, {small, large}, {large}},
      {"full screen on the other", large, {small, large}, {small}},
      {"the middle of three", middle, {left, middle, right}, {left, right}},
      {"over the whole screen", {0, 0, 3926, 1440}, {small, large}, {}},
      {"a window across the seam", {1500, 300, 800, 600}, {left, middle}, {}},
      {"a window inside a monitor", {100, 100, 800, 600}, {left, middle}, {}},
      {"a monitor and a part of the next", {0, 0, 2000, 1080}, {left, middle, right}, {right}},
      {"one monitor alone", left, {left}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(host::MonitorsToCover(c.window, c.monitors)), Text(c.covered));
  }
}

// The display's 320x240 screen as two monitors of 160x240.
constexpr SDL_Rect kLeft{0, 0, 160, 240}, kRight{160, 0, 160, 240};
std::vector<SDL_Rect> TwoMonitors() { return {kLeft, kRight}; }

// The input messages the window got: "move x y", "lbutton", "key".
std::vector<std::string> g_input;

LRESULT NoteInput(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const short x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_MOUSEMOVE:
      g_input.push_back("move " + std::to_string(x) + " " + std::to_string(y));
      break;
    case WM_LBUTTONDOWN:
      g_input.push_back("lbutton " + std::to_string(x) + " " + std::to_string(y));
      break;
    case WM_RBUTTONDOWN:
      g_input.push_back("rbutton");
      break;
    case WM_MOUSEWHEEL:
      g_input.push_back("wheel " + std::to_string(static_cast<short>(HIWORD(wparam))));
      break;
    case WM_KEYDOWN:
      g_input.push_back("key " + std::to_string(wparam));
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Reads the window system (also where no window of the program is left)
// and handles the messages.
void Pump(int milliseconds) {
  for (int waited = 0; waited <= milliseconds; waited += 10) {
    SDL_PumpEvents();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    SDL_Delay(10);
  }
}

// Pumps until `holds` or 5 s have passed.
template <typename Condition>
bool Comes(Condition holds) {
  for (int i = 0; i < 500; ++i) {
    if (holds()) return true;
    Pump(10);
  }
  return holds();
}

// A popup window (no manager runs: it stands where it is put) whose
// messages go to NoteInput, and the display's other connection. Exits 20-22
// when one cannot be had.
struct Setting {
  Display* other;
  HWND hwnd;
};
Setting PopupAt(const std::string& display_name, const SDL_Rect& place) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(20);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = NoteInput;
  wc.lpszClassName = "Covered";
  if (RegisterClassExA(&wc) == 0) _exit(21);
  HWND hwnd = CreateWindowExA(0, "Covered", "C", WS_POPUP, place.x, place.y, place.w, place.h, nullptr,
                              nullptr, nullptr, nullptr);
  if (hwnd == nullptr) _exit(22);
  ShowWindow(hwnd, SW_SHOW);
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(22);
  const Window window = host::X11WindowOf(target.sdl).window;
  if (!Comes([other, window] {
        XWindowAttributes a{};
        return XGetWindowAttributes(other, window, &a) != 0 && a.map_state == IsViewable;
      }))
    _exit(23);
  return Setting{other, hwnd};
}

// Whether the covers come to stand at `places` within a few seconds.
bool CoversAre(const host::XMonitorCovers& covers, const std::vector<SDL_Rect>& places) {
  if (Comes([&] { return Text(covers.Places()) == Text(places); })) return true;
  std::fprintf(stderr, "the covers stand at \"%s\", not at \"%s\"\n", Text(covers.Places()).c_str(),
               Text(places).c_str());
  return false;
}

// What the other connection sees of a cover: shown, override-redirect, at
// its place, and black on the screen there. The covers are made on SDL's
// connection: the server may take this connection's requests first.
bool StandsBlackAt(Display* other, unsigned long cover, const SDL_Rect& place) {
  XSync(other, False);
  XWindowAttributes a{};
  if (XGetWindowAttributes(other, cover, &a) == 0) return false;
  if (a.map_state != IsViewable || a.override_redirect != True || a.x != place.x || a.y != place.y ||
      a.width != place.w || a.height != place.h)
    return false;
  XImage* image = XGetImage(other, DefaultRootWindow(other), place.x + place.w / 2, place.y + place.h / 2, 1,
                            1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel == 0;
}

// Whether a cover asks a compositing manager to go on compositing
// (_NET_WM_BYPASS_COMPOSITOR 2): one that stops for a window over a whole
// monitor shows nothing of the other windows, the full-screen one's among
// them.
bool KeepsCompositing(Display* other, unsigned long cover) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom bypass = XInternAtom(other, "_NET_WM_BYPASS_COMPOSITOR", False);
  if (XGetWindowProperty(other, cover, bypass, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success)
    return false;
  const bool keeps = data != nullptr && count == 1 && format == 32 && *reinterpret_cast<long*>(data) == 2;
  if (data != nullptr) XFree(data);
  return keeps;
}

bool WindowGoneNow(Display* other, unsigned long window) {
  XSync(other, False);
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes a{};
  const bool gone = XGetWindowAttributes(other, window, &a) == 0;
  XSync(other, False);
  XSetErrorHandler(previous);
  return gone;
}

// Whether `window` goes within a few seconds: the program's connection
// only flushes its destroy, and the server may answer this connection
// before it reads it.
bool WindowGone(Display* other, unsigned long window) {
  return Comes([other, window] { return WindowGoneNow(other, window); });
}

bool Got(const std::string& input) {
  for (const std::string& seen : g_input)
    if (seen == input) return true;
  return false;
}

// Sends an event of `type` over the cover as the server would send a
// button's or a key's press there.
void PressOver(Display* other, unsigned long cover, int type, unsigned int detail, int x_root, int y_root) {
  XEvent event{};
  // A press of a button and of a key have the same fields but the last.
  const auto fill = [&](auto& press) {
    press.type = type;
    press.send_event = True;
    press.display = other;
    press.window = cover;
    press.root = DefaultRootWindow(other);
    press.time = CurrentTime;
    press.x = x_root - kRight.x;
    press.y = y_root - kRight.y;
    press.x_root = x_root;
    press.y_root = y_root;
    press.same_screen = True;
  };
  if (type == ButtonPress) {
    fill(event.xbutton);
    event.xbutton.button = detail;
  } else {
    fill(event.xkey);
    event.xkey.keycode = detail;
  }
  XSendEvent(other, cover, False, type == ButtonPress ? ButtonPressMask : KeyPressMask, &event);
  XSync(other, False);
}

// Runs in a run of the test program of its own; exits 0 when every check
// holds, else with the number of the first that failed.
void CheckCovers(const std::string& display_name) {
  const auto [other, hwnd] = PopupAt(display_name, kLeft);
  host::XMonitorCovers covers(hwnd, TwoMonitors);
  if (!CoversAre(covers, {kRight})) _exit(1);
  if (!Comes([&covers, other = other] { return StandsBlackAt(other, covers.Windows()[0], kRight); }))
    _exit(2);
  if (!KeepsCompositing(other, covers.Windows()[0])) _exit(11);

  // The pointer moving over the cover: the window hears of it, in its own
  // client coordinates (off its client area).
  XWarpPointer(other, 0, DefaultRootWindow(other), 0, 0, 0, 0, 200, 100);
  XSync(other, False);
  XWarpPointer(other, 0, DefaultRootWindow(other), 0, 0, 0, 0, 230, 120);
  XSync(other, False);
  if (!Comes([] { return Got("move 200 100") && Got("move 230 120"); })) _exit(3);
  // A click, the wheel and a key over it.
  PressOver(other, covers.Windows()[0], ButtonPress, Button1, 240, 130);
  PressOver(other, covers.Windows()[0], ButtonPress, Button3, 240, 130);
  PressOver(other, covers.Windows()[0], ButtonPress, Button5, 240, 130);
  PressOver(other, covers.Windows()[0], KeyPress, XKeysymToKeycode(other, XK_space), 240, 130);
  if (!Comes([] { return Got("lbutton 240 130") && Got("rbutton") && Got("wheel -120") && Got("key 32"); }))
    _exit(4);

  // The window full screen on the other monitor: the cover moves over.
  SetWindowPos(hwnd, nullptr, kRight.x, kRight.y, kRight.w, kRight.h, SWP_NOZORDER);
  if (!CoversAre(covers, {kLeft})) _exit(5);
  if (!Comes([&covers, other = other] { return StandsBlackAt(other, covers.Windows()[0], kLeft); })) _exit(6);
  // Hidden, or smaller than a monitor (not full screen), it leaves them
  // uncovered; full screen and shown again, covered.
  const unsigned long first = covers.Windows()[0];
  ShowWindow(hwnd, SW_HIDE);
  if (!Comes([&] { return covers.Places().empty(); }) || !WindowGone(other, first)) _exit(7);
  ShowWindow(hwnd, SW_SHOW);
  if (!CoversAre(covers, {kLeft})) _exit(8);
  SetWindowPos(hwnd, nullptr, 100, 50, 120, 100, SWP_NOZORDER);
  if (!Comes([&] { return covers.Places().empty(); })) _exit(9);
  SetWindowPos(hwnd, nullptr, kLeft.x, kLeft.y, kLeft.w, kLeft.h, SWP_NOZORDER);
  if (!CoversAre(covers, {kRight})) _exit(10);
  _exit(0);
}

TEST(X11MonitorCoversTest, CoversStandBlackOverTheOtherMonitorFollowTheWindowAndPassItsInput) {
  quorvel_test::RunOnVirtualDisplay(CheckCovers);
}

// A window a reparenting manager takes into a frame on the other monitor:
// the window's own place stays the frame's corner (SDL keeps the place it
// had), but on the screen it stands on the other monitor, and the cover
// goes over the first. Exits 0 when it does.
void CheckCoversFollowAFramedWindow(const std::string& display_name) {
  const auto [other, hwnd] = PopupAt(display_name, kLeft);
  host::XMonitorCovers covers(hwnd, TwoMonitors);
  if (!CoversAre(covers, {kRight})) _exit(1);
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(2);
  const Window window = host::X11WindowOf(target.sdl).window;
  const Window frame =
      XCreateSimpleWindow(other, DefaultRootWindow(other), kRight.x, kRight.y, kRight.w, kRight.h, 0, 0, 0);
  XMapWindow(other, frame);
  XReparentWindow(other, window, frame, 0, 0);
  XSync(other, False);
  if (!CoversAre(covers, {kLeft})) _exit(3);
  if (!Comes([&covers, other = other] { return StandsBlackAt(other, covers.Windows()[0], kLeft); })) _exit(4);
  _exit(0);
}

TEST(X11MonitorCoversTest, CoversFollowAWindowInAManagersFrame) {
  quorvel_test::RunOnVirtualDisplay(CheckCoversFollowAFramedWindow);
}

// The covers go with the object that made them, and with the window.
void CheckCoversGo(const std::string& display_name) {
  const auto [other, hwnd] = PopupAt(display_name, kLeft);
  unsigned long cover = 0;
  {
    host::XMonitorCovers covers(hwnd, TwoMonitors);
    if (!CoversAre(covers, {kRight})) _exit(1);
    cover = covers.Windows()[0];
  }
  if (!WindowGone(other, cover)) _exit(2);
  host::XMonitorCovers covers(hwnd, TwoMonitors);
  if (!CoversAre(covers, {kRight})) _exit(3);
  cover = covers.Windows()[0];
  DestroyWindow(hwnd);
  if (!Comes([&] { return covers.Places().empty(); }) || !WindowGone(other, cover)) _exit(4);
  _exit(0);
}

TEST(X11MonitorCoversTest, CoversGoWithTheirObjectAndWithTheWindow) {
  quorvel_test::RunOnVirtualDisplay(CheckCoversGo);
}

}  // namespace x11_monitor_covers_test
