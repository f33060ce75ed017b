// Full screen on an X server that no window manager carries out: with no
// manager named on the root window, with a name a manager that ended left
// behind, or with a manager that never answers full-screen requests, the
// window covers the screen all the same, and the pointer is reported where
// it stands in the window after each change of place.
// GoogleTest before SDL_syswm.h, whose Xlib macros (None...) break its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

#include "host/window/XFullScreen.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"
#include "tests/host/X11TestWindow.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11_full_screen_test {  // named: the unity build joins it with other tests

// The virtual display's screen (tests/host/VirtualDisplay.h) and the
// window's place on it out of full screen.
constexpr int kScreenW = 320, kScreenH = 240;
constexpr int kX = 10, kY = 20, kW = 200, kH = 150;

POINT g_last_move{-1, -1};

LRESULT NoteMoves(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEMOVE)
    g_last_move = POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Whether the window is told, within two seconds, that the pointer stands
// at `at` in its client area.
bool PointerReportedAt(POINT at) {
  for (int i = 0; i < 200; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (g_last_move.x == at.x && g_last_move.y == at.y) return true;
    SDL_Delay(10);
  }
  return false;
}

SDL_Rect PlaceOnScreen(HWND hwnd) {
  host::DrawTarget target;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!host::GetDrawTarget(hwnd, &target) || SDL_GetWindowWMInfo(target.sdl, &info) != SDL_TRUE) _exit(30);
  Display* display = info.info.x11.display;
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  XSync(display, False);
  XGetGeometry(display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth);
  XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, &x, &y, &child);
  return SDL_Rect{x, y, static_cast<int>(w), static_cast<int>(h)};
}

bool Placed(HWND hwnd, const SDL_Rect& expected) {
  const SDL_Rect r = PlaceOnScreen(hwnd);
  return r.x == expected.x && r.y == expected.y && r.w == expected.w && r.h == expected.h;
}

// What names a window manager on the root window.
enum class Manager { kNone, kGone, kDeaf };

// Sets it up through another connection, which stays open (a deaf
// manager's check window lives as long as it, or until the caller destroys
// it). Returns the deaf manager's check window (0 for the others).
Window PutManager(Display* other, Manager manager) {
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

// The display's other connection, with `manager` named on the root, and a
// popup window at the windowed place, not yet shown, whose messages go to
// `proc`. Exits 20-22 when one cannot be had.
struct Setting {
  Display* other;
  HWND hwnd;
};
Setting WindowUnder(const std::string& display_name, Manager manager, WNDPROC proc) {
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
  HWND hwnd = CreateWindowExA(0, "Full screen", "F", WS_POPUP, kX, kY, kW, kH, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) _exit(22);
  return Setting{other, hwnd};
}

// Runs in a run of the test program of its own; exits 0 when every check
// holds, else with the number of the first that failed.
void CheckFullScreen(const std::string& display_name, Manager manager) {
  const auto [other, hwnd] = WindowUnder(display_name, manager, NoteMoves);
  ShowWindow(hwnd, SW_SHOW);
  if (!Placed(hwnd, SDL_Rect{kX, kY, kW, kH})) _exit(1);
  // The pointer over the window: the client area's (100, 75).
  XWarpPointer(other, 0, DefaultRootWindow(other), 0, 0, 0, 0, kX + 100, kY + 75);
  XSync(other, False);
  if (!PointerReportedAt(POINT{100, 75})) _exit(2);

  if (!host::SetDesktopFullScreen(hwnd, true)) _exit(3);
  if (!Placed(hwnd, SDL_Rect{0, 0, kScreenW, kScreenH})) _exit(4);
  // The picture is scaled to the screen with its aspect kept; the pointer,
  // which stayed where it was on the screen, is over another of its pixels.
  const host::Viewport fitted = host::ViewportOf(hwnd);
  if (fitted.x != 0 || fitted.y != 0 || fitted.width != kScreenW || fitted.height != kScreenH) _exit(5);
  if (!PointerReportedAt(fitted.ToClient(kX + 100, kY + 75))) _exit(6);

  if (!host::SetDesktopFullScreen(hwnd, false)) _exit(7);
  if (!Placed(hwnd, SDL_Rect{kX, kY, kW, kH})) _exit(8);
  if (!PointerReportedAt(POINT{100, 75})) _exit(9);
  _exit(0);
}

TEST(X11FullScreenTest, WithNoWindowManagerToCarryItOutTheWindowCoversTheScreenItself) {
  for (Manager manager : {Manager::kNone, Manager::kGone, Manager::kDeaf}) {
    SCOPED_TRACE(static_cast<int>(manager));
    quorvel_test::RunOnVirtualDisplay(
        [manager](const std::string& display_name) { CheckFullScreen(display_name, manager); });
  }
}

// A window made full screen while it is hidden, or minimised, under a
// manager that never answers the request: once shown (or restored) it
// covers the screen all the same. Exits 0 when it does.
enum class Before { kShown, kRestored };
void CheckFullScreenBeforeShown(const std::string& display_name, Before before) {
  const HWND hwnd = WindowUnder(display_name, Manager::kDeaf, DefWindowProcA).hwnd;
  if (before == Before::kRestored) ShowWindow(hwnd, SW_MINIMIZE);
  if (!host::SetDesktopFullScreen(hwnd, true)) _exit(1);
  ShowWindow(hwnd, before == Before::kRestored ? SW_RESTORE : SW_SHOW);
  if (!Placed(hwnd, SDL_Rect{0, 0, kScreenW, kScreenH})) _exit(2);
  _exit(0);
}

TEST(X11FullScreenTest, AWindowMadeFullScreenBeforeItShowsCoversTheScreenOnceShown) {
  for (Before before : {Before::kShown, Before::kRestored}) {
    SCOPED_TRACE(before == Before::kShown ? "shown" : "restored");
    quorvel_test::RunOnVirtualDisplay(
        [before](const std::string& display_name) { CheckFullScreenBeforeShown(display_name, before); });
  }
}

// A window manager that says it takes full-screen requests and carries
// one out only 2 s after it came, as a manager on a busy machine may: the
// program waits for it. Had the program covered the screen itself
// meanwhile, withdrawing its request, a real manager would have framed the
// window again once it caught up. Exits 0 when the window comes to cover
// the screen with the request never withdrawn.
constexpr int kSlowManagerDelayMs = 2000;
std::atomic<int> g_withdrawn{0};
std::atomic<bool> g_carried_out{false}, g_marker_seen{false};

// The manager's connection, made ready here (it says what it takes, and
// hears the requests sent to the root) and served by a thread for the rest
// of the run.
void StartSlowManager(const std::string& display_name) {
  Display* d = XOpenDisplay(display_name.c_str());
  if (d == nullptr) _exit(40);
  const Window root = DefaultRootWindow(d);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom marker = XInternAtom(d, "QUORVEL_TEST_MARKER", False);
  const Atom supported[] = {state, full};
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported), 2);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  std::thread([d, state, full, marker] {
    for (;;) {
      XEvent event;
      XNextEvent(d, &event);
      const XClientMessageEvent& m = event.xclient;
      if (event.type == ClientMessage && m.message_type == marker) g_marker_seen = true;
      if (event.type != ClientMessage || m.message_type != state ||
          (static_cast<Atom>(m.data.l[1]) != full && static_cast<Atom>(m.data.l[2]) != full))
        continue;
      constexpr long kAdd = 1;
      if (m.data.l[0] != kAdd) {
        ++g_withdrawn;
        continue;
      }
      SDL_Delay(kSlowManagerDelayMs);
      XMoveResizeWindow(d, m.window, 0, 0, kScreenW, kScreenH);
      XChangeProperty(d, m.window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&full), 1);
      XSync(d, False);
      g_carried_out = true;
    }
  }).detach();
}

// Sends the manager a marker through `other` once everything the program
// sent has reached the server, and waits until the manager has read it, so
// that it has read all the program sent before. False after 10 s.
bool ManagerCaughtUp(Display* other, HWND hwnd) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) return false;
  XSync(host::X11WindowOf(target.sdl).display, False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = DefaultRootWindow(other);
  event.xclient.message_type = XInternAtom(other, "QUORVEL_TEST_MARKER", False);
  event.xclient.format = 32;
  XSendEvent(other, DefaultRootWindow(other), False, SubstructureNotifyMask, &event);
  XSync(other, False);
  for (int i = 0; i < 1000 && !g_marker_seen; ++i) SDL_Delay(10);
  return g_marker_seen;
}

void CheckSlowManagerWaitedFor(const std::string& display_name) {
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kDeaf, DefWindowProcA);
  StartSlowManager(display_name);
  ShowWindow(hwnd, SW_SHOW);
  if (!host::SetDesktopFullScreen(hwnd, true)) _exit(1);
  for (int i = 0; i < 1000 && !g_carried_out; ++i) SDL_Delay(10);
  if (!g_carried_out || !ManagerCaughtUp(other, hwnd)) _exit(2);
  if (g_withdrawn != 0) _exit(3);
  if (!Placed(hwnd, SDL_Rect{0, 0, kScreenW, kScreenH})) _exit(4);
  _exit(0);
}

TEST(X11FullScreenTest, AManagerThatSaysItTakesFullScreenIsWaitedForWhenSlow) {
  quorvel_test::RunOnVirtualDisplay(CheckSlowManagerWaitedFor);
}

// The whole picture comes back when the window system says what it shows
// of the window is lost: another client blackens the window (as a
// compositor's stale image looks), then uncovers it (an Expose), sizes it
// or maps it again. Exits 0 when the picture comes back.
constexpr uint32_t kPictureColour = 0xC08040;

// The window's pixel at (x, y) as the server has it, as red-green-blue.
uint32_t WindowPixel(Display* display, HWND hwnd, int x, int y) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(30);
  XSync(host::X11WindowOf(target.sdl).display, False);
  XImage* image = XGetImage(display, host::X11WindowOf(target.sdl).window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) _exit(31);
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// Whether the window's middle comes to show `colour` within 10 s of pumping.
bool ComesToShow(Display* display, HWND hwnd, uint32_t colour) {
  for (int i = 0; i < 1000; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (WindowPixel(display, hwnd, kW / 2, kH / 2) == colour) return true;
    SDL_Delay(10);
  }
  return false;
}

enum class Lost { kUncovered, kSized, kMapped };

void CheckPictureShownAgain(const std::string& display_name, Lost lost) {
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  ShowWindow(hwnd, SW_SHOW);
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(1);
  for (int y = 0; y < target.picture->Height(); ++y)
    for (int x = 0; x < target.picture->Width(); ++x) target.picture->Row(y)[x] = kPictureColour;
  host::RefreshSurface(hwnd);
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(2);
  // Blackened, with nothing said to the program.
  const Window window = host::X11WindowOf(target.sdl).window;
  XSetForeground(other, DefaultGC(other, DefaultScreen(other)), 0);
  XFillRectangle(other, window, DefaultGC(other, DefaultScreen(other)), 0, 0, kScreenW, kScreenH);
  XSync(other, False);
  if (WindowPixel(other, hwnd, kW / 2, kH / 2) != 0) _exit(3);
  switch (lost) {
    case Lost::kUncovered:
      XClearArea(other, window, 0, 0, 0, 0, True);
      break;
    case Lost::kSized:
      XResizeWindow(other, window, kW + 40, kH + 30);
      break;
    case Lost::kMapped:
      XUnmapWindow(other, window);
      XMapWindow(other, window);
      break;
  }
  XSync(other, False);
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(4);
  _exit(0);
}

TEST(X11FullScreenTest, TheWholePictureComesBackWhenTheWindowIsUncoveredSizedOrMapped) {
  for (Lost lost : {Lost::kUncovered, Lost::kSized, Lost::kMapped}) {
    SCOPED_TRACE(lost == Lost::kUncovered ? "uncovered" : lost == Lost::kSized ? "sized" : "mapped again");
    quorvel_test::RunOnVirtualDisplay(
        [lost](const std::string& display_name) { CheckPictureShownAgain(display_name, lost); });
  }
}

// Mutter's compositor may go on showing an old image of a window whose
// size just changed, taking in only what is drawn later, with nothing said
// to the program: under a manager named so, the whole picture is shown
// again in the seconds after the window system asked for it. Here another
// client blackens the window after the change, with no Expose, as such an
// image looks. Exits 0 when the picture comes back.
void CheckShownAgainUnderMutter(const std::string& display_name) {
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  const Window check = PutManager(other, Manager::kDeaf);
  const char kName[] = "Mutter";
  XChangeProperty(other, check, XInternAtom(other, "_NET_WM_NAME", False), XInternAtom(other, "UTF8_STRING", False),
                  8, PropModeReplace, reinterpret_cast<const unsigned char*>(kName), sizeof kName - 1);
  XSync(other, False);
  ShowWindow(hwnd, SW_SHOW);
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(1);
  for (int y = 0; y < target.picture->Height(); ++y)
    for (int x = 0; x < target.picture->Width(); ++x) target.picture->Row(y)[x] = kPictureColour;
  host::RefreshSurface(hwnd);  // as after a change of size
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(2);
  const Window window = host::X11WindowOf(target.sdl).window;
  XSetForeground(other, DefaultGC(other, DefaultScreen(other)), 0);
  XFillRectangle(other, window, DefaultGC(other, DefaultScreen(other)), 0, 0, kW, kH);
  XSync(other, False);
  if (WindowPixel(other, hwnd, kW / 2, kH / 2) != 0) _exit(3);
  if (!ComesToShow(other, hwnd, kPictureColour)) _exit(4);
  _exit(0);
}

TEST(X11FullScreenTest, UnderMutterTheWholePictureIsShownAgainSoonAfterAChange) {
  quorvel_test::RunOnVirtualDisplay(CheckShownAgainUnderMutter);
}

// A window manager is trusted to carry out full screen only when the check
// window the root names exists and names itself: a manager that has ended
// may leave the root's name behind, and a window whose number was given
// again since does not name itself. Exits with the number of the first case
// that came out wrong; each one wrong is named on stderr.
void CheckManagerTrusted(const std::string& display_name) {
  const quorvel_test::X11TestWindow window = quorvel_test::OpenX11TestWindow(display_name, "M", 64, 48, 0);
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(20);
  const Window root = DefaultRootWindow(other);
  const Atom property = XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False);
  const auto name = [other, property](Window on, Window named) {
    XChangeProperty(other, on, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&named), 1);
  };
  enum Check { kLive, kGone, kNamesAnother, kNamesNone, kNoName };
  struct Case {
    const char* name;
    Check check;
    bool managed;
  };
  const Case cases[] = {
      {"a live manager's check window", kLive, true},
      {"the named window is gone", kGone, false},
      {"the named window names another", kNamesAnother, false},
      {"the named window names none", kNamesNone, false},
      {"the root names none", kNoName, false},
  };
  int wrong = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Window check = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
    const Window elsewhere = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
    name(root, check);
    if (c.check == kLive || c.check == kGone) name(check, check);
    if (c.check == kNamesAnother) name(check, elsewhere);
    if (c.check == kGone) XDestroyWindow(other, check);
    if (c.check == kNoName) XDeleteProperty(other, root, property);
    XSync(other, False);
    if (host::FullScreenManaged(window.sdl) != c.managed) {
      std::fprintf(stderr, "%s: taken for %s\n", c.name, c.managed ? "no manager" : "a manager");
      if (wrong == 0) wrong = static_cast<int>(i) + 1;
    }
    if (c.check != kGone) XDestroyWindow(other, check);
    XDestroyWindow(other, elsewhere);
  }
  _exit(wrong);
}

TEST(X11FullScreenTest, OnlyALiveManagersCheckWindowCountsAsAManager) {
  quorvel_test::RunOnVirtualDisplay(CheckManagerTrusted);
}

// A captioned window the program places in the middle of the screen goes
// to the middle of the work area a live manager publishes for the current
// desktop (below a top panel, above a bottom one, beside a left one), and
// to the screen's middle where there is none, or one a manager that ended
// left behind: its client area is centred there, whatever frame a manager
// draws. A window taller than the work area keeps its client area's top in
// it; one placed off the middle stands where it was asked to. Exits with
// the number of the first case that came out wrong; each one wrong is named
// on stderr.
// A shown window with a caption, set up as WindowUnder does; `client` is
// its client area.
Setting CaptionedWindow(const std::string& display_name, RECT* client) {
  const Setting setting = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  SetWindowLongA(setting.hwnd, GWL_STYLE, WS_POPUP | WS_CAPTION);
  ShowWindow(setting.hwnd, SW_SHOW);
  GetClientRect(setting.hwnd, client);
  return setting;
}

void CheckPlacedInWorkArea(const std::string& display_name) {
  RECT client{};
  const auto [other, hwnd] = CaptionedWindow(display_name, &client);
  RECT frame = client;
  AdjustWindowRect(&frame, WS_POPUP | WS_CAPTION, FALSE);
  const Window root = DefaultRootWindow(other);
  const Atom work_area = XInternAtom(other, "_NET_WORKAREA", False);
  const Atom desktop = XInternAtom(other, "_NET_CURRENT_DESKTOP", False);
  const auto cardinals = [other, root](Atom property, std::initializer_list<long> values) {
    if (values.size() == 0) {
      XDeleteProperty(other, root, property);
      return;
    }
    XChangeProperty(other, root, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.begin()), static_cast<int>(values.size()));
  };
  const int cw = client.right, ch = client.bottom;
  const POINT screen_middle{(kScreenW - cw) / 2, (kScreenH - ch) / 2};
  struct Case {
    const char* name;
    bool manager;
    std::initializer_list<long> areas;  // four for each desktop
    long current;
    bool middle;   // asked for the screen's middle, else for (kX, kY)
    POINT placed;  // the client area's corner on the screen
  };
  const Case cases[] = {
      {"a top panel",
       true,
       {0, 27, kScreenW, kScreenH - 27},
       0,
       true,
       {(kScreenW - cw) / 2, 27 + (213 - ch) / 2}},
      {"a bottom panel",
       true,
       {0, 0, kScreenW, kScreenH - 40},
       0,
       true,
       {(kScreenW - cw) / 2, (200 - ch) / 2}},
      {"a left panel",
       true,
       {40, 0, kScreenW - 40, kScreenH},
       0,
       true,
       {40 + (280 - cw) / 2, screen_middle.y}},
      {"the second desktop's",
       true,
       {0, 0, kScreenW, kScreenH, 0, 50, kScreenW, kScreenH - 50},
       1,
       true,
       {(kScreenW - cw) / 2, 50 + (190 - ch) / 2}},
      {"too low for the window", true, {0, 140, kScreenW, 100}, 0, true, {(kScreenW - cw) / 2, 140}},
      {"none", true, {}, 0, true, screen_middle},
      {"one a gone manager left", false, {0, 27, kScreenW, kScreenH - 27}, 0, true, screen_middle},
      {"a place off the middle",
       true,
       {0, 27, kScreenW, kScreenH - 27},
       0,
       false,
       {kX - frame.left, kY - frame.top}},
  };
  int wrong = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Window check = PutManager(other, c.manager ? Manager::kDeaf : Manager::kGone);
    cardinals(work_area, c.areas);
    cardinals(desktop, {c.current});
    XSync(other, False);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, kW, kH, 0);
    SetWindowPos(hwnd, HWND_TOP, c.middle ? (kScreenW - kW) / 2 : kX, c.middle ? (kScreenH - kH) / 2 : kY, kW,
                 kH, 0);
    POINT corner{0, 0};
    ClientToScreen(hwnd, &corner);
    if (corner.x != c.placed.x || corner.y != c.placed.y ||
        !Placed(hwnd, SDL_Rect{c.placed.x, c.placed.y, cw, ch})) {
      const SDL_Rect on_screen = PlaceOnScreen(hwnd);
      std::fprintf(stderr, "%s: the client area placed at %d,%d (on the screen %d,%d), not %d,%d\n", c.name,
                   corner.x, corner.y, on_screen.x, on_screen.y, c.placed.x, c.placed.y);
      if (wrong == 0) wrong = static_cast<int>(i) + 1;
    }
    if (check != 0) XDestroyWindow(other, check);
  }
  _exit(wrong);
}

TEST(X11FullScreenTest, AWindowPutInTheScreensMiddleGoesToTheMiddleOfTheWorkArea) {
  quorvel_test::RunOnVirtualDisplay(CheckPlacedInWorkArea);
}

// The frame a window manager draws comes to be known late: it publishes
// the frame (_NET_FRAME_EXTENTS) once it has framed the window, after the
// program placed it, and may carry out the place asked only after that. A
// window the program centres ends with its frame centred in the work area
// all the same; one moved away before the frame came stays where it was
// moved, and the frame a manager that ended left behind counts for nothing.
// Exits with the number of the first case that came out wrong; each one
// wrong is named on stderr.
constexpr long kFrame[] = {5, 5, 29, 5};  // left, right, top, bottom: a caption above

void CheckFrameCentred(const std::string& display_name) {
  RECT client{};
  const auto [other, hwnd] = CaptionedWindow(display_name, &client);
  const int cw = client.right, ch = client.bottom;
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) _exit(23);
  const Window window = host::X11WindowOf(target.sdl).window;
  const Window root = DefaultRootWindow(other);
  const Atom extents = XInternAtom(other, "_NET_FRAME_EXTENTS", False);
  constexpr int kTop = 27;  // a top panel
  const long area[] = {0, kTop, kScreenW, kScreenH - kTop};
  XChangeProperty(other, root, XInternAtom(other, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(area), 4);
  const POINT unframed_centred{(kScreenW - cw) / 2, kTop + (kScreenH - kTop - ch) / 2};
  const POINT frame_centred{(kScreenW - (cw + 10)) / 2 + 5, kTop + (kScreenH - kTop - (ch + 34)) / 2 + 29};
  enum Step { kFrameFirst, kPlaceFirst, kPlaceLate, kMoved, kManagerGone };
  struct Case {
    const char* name;
    Step step;
    POINT placed;  // the client area's corner on the screen
  };
  const Case cases[] = {
      {"the frame published before the window is placed", kFrameFirst, frame_centred},
      {"the frame published after the window is placed", kPlaceFirst, frame_centred},
      {"the frame published before the place asked is carried out", kPlaceLate, frame_centred},
      {"moved away before the frame is published", kMoved, POINT{kX, kY}},
      {"the frame a gone manager left", kManagerGone, POINT{(kScreenW - cw) / 2, (kScreenH - ch) / 2}},
  };
  // What the X server sent the program by now is read and acted on.
  const auto read_what_came = [hwnd = hwnd] {
    PlaceOnScreen(hwnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  };
  const auto move = [other = other, window, &read_what_came](POINT to) {
    XMoveWindow(other, window, to.x, to.y);
    XSync(other, False);
    read_what_came();
  };
  const auto publish_frame = [other = other, window, extents] {
    XChangeProperty(other, window, extents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kFrame), 4);
    XSync(other, False);
  };
  int wrong = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Window check = PutManager(other, c.step == kManagerGone ? Manager::kGone : Manager::kDeaf);
    XDeleteProperty(other, window, extents);
    XSync(other, False);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, kW, kH, 0);
    if (c.step == kFrameFirst) publish_frame();
    SetWindowPos(hwnd, HWND_TOP, (kScreenW - kW) / 2, (kScreenH - kH) / 2, kW, kH, 0);
    read_what_came();
    // The manager has not carried out the place asked yet, or the player
    // moved the window.
    if (c.step == kPlaceLate || c.step == kMoved) move(POINT{kX, kY});
    if (c.step != kFrameFirst) publish_frame();
    read_what_came();
    if (c.step == kPlaceLate) move(unframed_centred);
    if (!Placed(hwnd, SDL_Rect{c.placed.x, c.placed.y, cw, ch})) {
      const SDL_Rect on_screen = PlaceOnScreen(hwnd);
      std::fprintf(stderr, "%s: the client area at %d,%d, not %d,%d\n", c.name, on_screen.x, on_screen.y,
                   c.placed.x, c.placed.y);
      if (wrong == 0) wrong = static_cast<int>(i) + 1;
    }
    if (check != 0) XDestroyWindow(other, check);
  }
  _exit(wrong);
}

TEST(X11FullScreenTest, AWindowCentredInTheWorkAreaEndsWithItsFrameCentred) {
  quorvel_test::RunOnVirtualDisplay(CheckFrameCentred);
}

}  // namespace x11_full_screen_test
