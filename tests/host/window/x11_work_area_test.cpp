// Where the program places its windows among what a window manager puts on
// the screen: a manager is trusted only while its check window lives; a
// window centred on the screen goes to the middle of the work area the
// manager leaves (on its monitor), frame and all; and a monitor's work
// area is what the panels standing on it leave.
// GoogleTest before SDL_syswm.h, whose Xlib macros (None...) break its names.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/window/XWorkArea.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"
#include "tests/host/X11TestWindow.h"
#include "tests/host/window/X11WindowSetting.h"

namespace x11_work_area_test {  // named: the unity build joins it with other tests

using namespace x11_window_setting;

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

TEST(X11WorkAreaTest, OnlyALiveManagersCheckWindowCountsAsAManager) {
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
    bool middle;   // asked for the screen's middle, else for (kWindowX, kWindowY)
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
       {kWindowX - frame.left, kWindowY - frame.top}},
  };
  int wrong = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Window check = PutManager(other, c.manager ? Manager::kDeaf : Manager::kGone);
    cardinals(work_area, c.areas);
    cardinals(desktop, {c.current});
    XSync(other, False);
    SetWindowPos(hwnd, HWND_TOP, 0, 0, kWindowW, kWindowH, 0);
    SetWindowPos(hwnd, HWND_TOP, c.middle ? (kScreenW - kWindowW) / 2 : kWindowX, c.middle ? (kScreenH - kWindowH) / 2 : kWindowY, kWindowW,
                 kWindowH, 0);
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

TEST(X11WorkAreaTest, AWindowPutInTheScreensMiddleGoesToTheMiddleOfTheWorkArea) {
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
      {"moved away before the frame is published", kMoved, POINT{kWindowX, kWindowY}},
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
    SetWindowPos(hwnd, HWND_TOP, 0, 0, kWindowW, kWindowH, 0);
    if (c.step == kFrameFirst) publish_frame();
    SetWindowPos(hwnd, HWND_TOP, (kScreenW - kWindowW) / 2, (kScreenH - kWindowH) / 2, kWindowW, kWindowH, 0);
    read_what_came();
    // The manager has not carried out the place asked yet, or the player
    // moved the window.
    if (c.step == kPlaceLate || c.step == kMoved) move(POINT{kWindowX, kWindowY});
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

TEST(X11WorkAreaTest, AWindowCentredInTheWorkAreaEndsWithItsFrameCentred) {
  quorvel_test::RunOnVirtualDisplay(CheckFrameCentred);
}


// Each monitor's work area is what the panels standing on it leave: a
// panel's reservation is measured from the whole screen's edges, and one
// that reaches across another monitor takes nothing from it.
TEST(X11WorkAreaTest, AMonitorsWorkAreaIsWhatThePanelsOnItLeave) {
  // 1366x768 at the left, 2560x1440 at its right: the screen is 3926x1440.
  const SDL_Rect left{0, 0, 1366, 768}, right{1366, 0, 2560, 1440};
  const SDL_Point screen{3926, 1440};
  const auto strut = [](long l, long r, long t, long b, long ls, long le, long rs, long re, long ts, long te,
                        long bs, long be) { return std::vector<long>{l, r, t, b, ls, le, rs, re, ts, te, bs, be}; };
  struct Case {
    const char* name;
    std::vector<std::vector<long>> struts;
    SDL_Rect monitor;
    SDL_Rect room;
  };
  const Case cases[] = {
      {"no panel", {}, right, right},
      {"a top panel on the left monitor", {strut(0, 0, 27, 0, 0, 0, 0, 0, 0, 1365, 0, 0)}, left,
       SDL_Rect{0, 27, 1366, 741}},
      {"the same, seen from the right monitor", {strut(0, 0, 27, 0, 0, 0, 0, 0, 0, 1365, 0, 0)}, right, right},
      {"a bottom panel on the shorter left monitor", {strut(0, 0, 0, 672 + 30, 0, 0, 0, 0, 0, 0, 0, 1365)}, left,
       SDL_Rect{0, 0, 1366, 738}},
      {"the same, seen from the right monitor", {strut(0, 0, 0, 702, 0, 0, 0, 0, 0, 0, 0, 1365)}, right, right},
      {"a left panel on the right monitor", {strut(1366 + 40, 0, 0, 0, 0, 1439, 0, 0, 0, 0, 0, 0)}, right,
       SDL_Rect{1406, 0, 2520, 1440}},
      {"the same, seen from the left monitor, which it spans", {strut(1406, 0, 0, 0, 0, 1439, 0, 0, 0, 0, 0, 0)},
       left, left},
      {"a right panel and a top one on the right monitor",
       {strut(0, 50, 0, 0, 0, 0, 0, 1439, 0, 0, 0, 0), strut(0, 0, 30, 0, 0, 0, 0, 0, 1366, 3925, 0, 0)}, right,
       SDL_Rect{1366, 30, 2510, 1410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SDL_Rect room = host::MonitorLessStruts(c.monitor, screen, c.struts);
    EXPECT_EQ(room.x, c.room.x);
    EXPECT_EQ(room.y, c.room.y);
    EXPECT_EQ(room.w, c.room.w);
    EXPECT_EQ(room.h, c.room.h);
  }
}

}  // namespace x11_work_area_test
