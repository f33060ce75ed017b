// Full screen on a real X server under the window managers a player may
// have: none (the program covers the screen itself), one that carries
// full screen out, one that is seconds late or never does while saying it
// takes the request, one that drops a window's full screen as it minimises
// or restores it. The program never waits for a manager: its main loop
// goes on, and what the manager does comes as events.
// GoogleTest before SDL_syswm.h, whose Xlib macros (None...) break its names.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/test/w32test_window.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"
#include "tests/host/window/X11WindowSetting.h"

namespace x11_full_screen_test {  // named: the unity build joins it with other tests

using namespace x11_window_setting;

const SDL_Rect kScreen{0, 0, kScreenW, kScreenH};
const SDL_Rect kWindowed{kWindowX, kWindowY, kWindowW, kWindowH};

std::string Stage(HWND hwnd) { return w32test::FullScreenStageOf(hwnd); }

// Asks for full screen or not and checks that the call comes back at once:
// the manager's part comes later, as events. Exits `code` when it waited.
void Toggle(HWND hwnd, bool on, int code) {
  const Uint64 start = SDL_GetTicks64();
  if (!host::SetDesktopFullScreen(hwnd, on)) _exit(code);
  // A call that waited for a manager took a second or five; a loaded
  // machine's slowest round trips to the server take a fraction of that.
  if (SDL_GetTicks64() - start > 700) {
    std::fprintf(stderr, "the switch took %llu ms\n", static_cast<unsigned long long>(SDL_GetTicks64() - start));
    _exit(code);
  }
}

// With no manager, the name a manager that ended left behind, or a check
// window that answers nothing, the window covers the screen itself,
// frameless; the pointer, which stayed where it was on the screen, is
// reported over the pixel of the scaled picture under it; and the window
// comes back to its place. Exits 0 when every check holds.
void CheckCoveredWithoutManager(const std::string& display_name, Manager manager) {
  const auto [other, hwnd] = WindowUnder(display_name, manager, NoteMoves);
  ShowWindow(hwnd, SW_SHOW);
  if (!ComesToStand(hwnd, kWindowed)) _exit(1);
  XWarpPointer(other, 0, DefaultRootWindow(other), 0, 0, 0, 0, kWindowX + 100, kWindowY + 75);
  XSync(other, False);
  if (!PointerReportedAt(POINT{100, 75})) _exit(2);

  Toggle(hwnd, true, 3);
  if (!ComesToStand(hwnd, kScreen) || Stage(hwnd) != "covering" || !AskedFrameless(other, hwnd)) _exit(4);
  const host::Viewport fitted = host::ViewportOf(hwnd);
  if (fitted.x != 0 || fitted.y != 0 || fitted.width != kScreenW || fitted.height != kScreenH) _exit(5);
  if (!PointerReportedAt(fitted.ToClient(kWindowX + 100, kWindowY + 75))) _exit(6);

  Toggle(hwnd, false, 7);
  if (!ComesToStand(hwnd, kWindowed) || Stage(hwnd) != "windowed") _exit(8);
  if (!PointerReportedAt(POINT{100, 75})) _exit(9);
  _exit(0);
}

TEST(X11FullScreenTest, WithNoWindowManagerToCarryItOutTheWindowCoversTheScreenItself) {
  for (Manager manager : {Manager::kNone, Manager::kGone, Manager::kDeaf}) {
    SCOPED_TRACE(static_cast<int>(manager));
    quorvel_test::RunOnVirtualDisplay(
        [manager](const std::string& display_name) { CheckCoveredWithoutManager(display_name, manager); });
  }
}

// A window made full screen while it is hidden, or minimised, under a
// check window that answers nothing: once shown (or restored) it covers
// the screen all the same. Exits 0 when it does.
enum class Before { kShown, kRestored };
void CheckFullScreenBeforeShown(const std::string& display_name, Before before) {
  const HWND hwnd = WindowUnder(display_name, Manager::kDeaf, DefWindowProcA).hwnd;
  if (before == Before::kRestored) ShowWindow(hwnd, SW_MINIMIZE);
  Toggle(hwnd, true, 1);
  ShowWindow(hwnd, before == Before::kRestored ? SW_RESTORE : SW_SHOW);
  if (!ComesToStand(hwnd, kScreen)) _exit(2);
  _exit(0);
}

TEST(X11FullScreenTest, AWindowMadeFullScreenBeforeItShowsCoversTheScreenOnceShown) {
  for (Before before : {Before::kShown, Before::kRestored}) {
    SCOPED_TRACE(before == Before::kShown ? "shown" : "restored");
    quorvel_test::RunOnVirtualDisplay(
        [before](const std::string& display_name) { CheckFullScreenBeforeShown(display_name, before); });
  }
}

// A manager that says it takes full-screen requests but carries them out
// late, or never. The program goes on with its main loop meanwhile; a
// manager later than 5 s finds the window covering the screen itself,
// frameless, and one that catches up takes it over; one 2 s late is
// waited for. The window starts as the game's does: a popup, or shown in a
// frame first and made a popup just before it goes full screen (the
// options' way back to full screen). Exits 0 when every check holds; each
// one wrong is named on stderr.
struct LateCase {
  const char* name;
  const char* answer;        // qwm's --full-screen=
  bool framed_first;         // shown framed, made a popup before the switch
  bool covers_itself;        // passes through covering the screen itself
  const char* final_stage;   // once the manager is done
  bool listed;               // the manager lists full screen at the end
};

// Whether qwm's log shows pings answered, several of them, each within
// `limit_ms` ("ping 0x600002 12 ms"; one still out is not logged yet).
bool PingsAnsweredWithin(const std::string& log, long limit_ms) {
  const std::vector<std::string> answers = LogLines(log, "ping ");
  for (const std::string& line : answers) {
    unsigned long window = 0;
    long ms = 0;
    if (std::sscanf(line.c_str(), "ping %lx %ld ms", &window, &ms) != 2 || ms >= limit_ms) {
      std::fprintf(stderr, "%s\n", line.c_str());
      return false;
    }
  }
  return answers.size() >= 5;
}

void CheckLateManager(const std::string& display_name, const LateCase& c) {
  const std::string log = quorvel_test::RunFolder() + "/qwm.log";
  // The manager pings the window every 200 ms, as desktops do to find a
  // program that stopped answering.
  StartQwm(display_name, {std::string("--full-screen=") + c.answer, "--ping=200"}, log);
  const auto [other, hwnd] =
      WindowUnder(display_name, Manager::kNone, DefWindowProcA, c.framed_first ? WS_POPUP | WS_CAPTION : WS_POPUP);
  ShowWindow(hwnd, SW_SHOW);
  if (c.framed_first) {
    if (!PumpUntil([&, other = other, hwnd = hwnd] { return FrameTop(other, hwnd) > 0; }, 10000)) _exit(1);
    SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP);
  }
  Toggle(hwnd, true, 2);
  // The main loop runs while the manager is awaited: its turns are counted.
  int turns = 0;
  bool covered_itself = false;
  const bool done = PumpUntil(
      [&] {
        ++turns;
        covered_itself = covered_itself || Stage(hwnd) == "covering";
        return Stage(hwnd) == c.final_stage && (c.covers_itself == covered_itself) &&
               (!c.listed || !LogLines(log, "full-screen done add").empty()) && Placed(hwnd, kScreen);
      },
      15000);
  int wrong = 0;
  const auto check = [&wrong](bool holds, int code, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    if (wrong == 0) wrong = code;
  };
  check(done, 3, "the window did not come to cover the screen as expected");
  check(turns > 50, 4, "the main loop stood still while the manager was awaited");
  check(covered_itself == c.covers_itself, 5, "the window covered the screen itself, or not, unexpectedly");
  check(ListedFullScreen(other, hwnd) == c.listed, 6, "the manager's state is not as expected");
  check(AskedFrameless(other, hwnd), 7, "the window kept a frame");
  check(LogLines(log, "full-screen remove").empty(), 8, "the request was withdrawn");
  check(PingsAnsweredWithin(log, 1000), 9, "a ping went unanswered for a second or more");
  _exit(wrong);
}

TEST(X11FullScreenTest, AManagerLateOrDeafToFullScreenIsNotWaitedFor) {
  const LateCase cases[] = {
      {"a manager that never carries it out", "ignore", false, true, "covering", false},
      {"the same, a framed window made a popup first (never)", "ignore", true, true, "covering", false},
      {"a manager 2 s late", "late:2000", false, false, "held", true},
      {"a manager 7 s late", "late:7000", false, true, "held", true},
      {"the same, a framed window made a popup first (7 s late)", "late:7000", true, true, "held", true},
  };
  for (const LateCase& c : cases) {
    SCOPED_TRACE(c.name);
    quorvel_test::RunOnVirtualDisplay([&c](const std::string& display_name) { CheckLateManager(display_name, c); });
  }
}

// A full-screen window minimised and restored comes back full screen:
// under a manager that keeps its full screen without a new request, under
// one that drops it as it restores the window or as it minimises it with
// a new one, made only once the window is shown again. Exits 0 when every
// check holds.
struct MinimiseCase {
  const char* name;
  const char* drop;  // qwm's --drop-full-screen=, or ""
  int requests;      // the full-screen requests once the window was minimised
};

void CheckFullScreenAfterMinimise(const std::string& display_name, const MinimiseCase& c) {
  const std::string log = quorvel_test::RunFolder() + "/qwm.log";
  std::vector<std::string> options;
  if (c.drop[0] != '\0') options.push_back(std::string("--drop-full-screen=") + c.drop);
  StartQwm(display_name, options, log);
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  ShowWindow(hwnd, SW_SHOW);
  Toggle(hwnd, true, 1);
  if (!PumpUntil([&] { return Stage(hwnd) == "held" && Placed(hwnd, kScreen); }, 10000)) _exit(2);
  const size_t asked = LogLines(log, "full-screen add").size();
  ShowWindow(hwnd, SW_MINIMIZE);
  if (!PumpUntil([&] { return Iconicity(other, hwnd); }, 10000)) _exit(3);
  // Nothing is asked of the manager while the window is minimised: the
  // program's requests so far have reached the server, and the main loop
  // turns for a while longer, ample for qwm (which reads every 20 ms).
  XSync(SdlDisplay(hwnd), False);
  PumpUntil([] { return false; }, 300);
  if (LogLines(log, "full-screen add").size() != asked) _exit(4);
  ShowWindow(hwnd, SW_RESTORE);
  if (!PumpUntil([&] { return Stage(hwnd) == "held" && ListedFullScreen(other, hwnd) && Placed(hwnd, kScreen); },
                 10000))
    _exit(5);
  if (LogLines(log, "full-screen add").size() != asked + static_cast<size_t>(c.requests)) _exit(6);
  _exit(0);
}

TEST(X11FullScreenTest, AFullScreenWindowComesBackFullScreenAfterAMinimise) {
  const MinimiseCase cases[] = {
      {"kept by the manager", "", 0},
      {"dropped as the window is restored", "on-restore", 1},
      {"dropped as the window is minimised", "on-minimise", 1},
  };
  for (const MinimiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    quorvel_test::RunOnVirtualDisplay(
        [&c](const std::string& display_name) { CheckFullScreenAfterMinimise(display_name, c); });
  }
}

// A window the manager keeps minimised in full screen, which the program
// takes out of full screen meanwhile (the player switched to another
// program), leaves it once shown again: windowed, at its place, its
// manager's state without full screen. Exits 0 when it does.
void CheckLeftWhileMinimised(const std::string& display_name) {
  StartQwm(display_name, {}, quorvel_test::RunFolder() + "/qwm.log");
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, DefWindowProcA);
  ShowWindow(hwnd, SW_SHOW);
  Toggle(hwnd, true, 1);
  if (!PumpUntil([&] { return Stage(hwnd) == "held"; }, 10000)) _exit(2);
  ShowWindow(hwnd, SW_MINIMIZE);
  if (!PumpUntil([&] { return Iconicity(other, hwnd); }, 10000)) _exit(3);
  Toggle(hwnd, false, 4);
  if (Stage(hwnd) != "kept" || !ListedFullScreen(other, hwnd)) _exit(5);
  ShowWindow(hwnd, SW_RESTORE);
  if (!PumpUntil([&] { return Stage(hwnd) == "windowed" && !ListedFullScreen(other, hwnd) && Placed(hwnd, kWindowed); },
                 10000))
    _exit(6);
  _exit(0);
}

TEST(X11FullScreenTest, AWindowTakenOutOfFullScreenWhileMinimisedLeavesItWhenShown) {
  quorvel_test::RunOnVirtualDisplay(CheckLeftWhileMinimised);
}

// The player moves the pointer while the window goes into full screen and
// out of it: the pointer stays where the player put it, and the program is
// told where that is in the window. Exits 0 when every check holds.
void CheckPointerKept(const std::string& display_name, bool with_manager) {
  if (with_manager) StartQwm(display_name, {}, quorvel_test::RunFolder() + "/qwm.log");
  const auto [other, hwnd] = WindowUnder(display_name, Manager::kNone, NoteMoves);
  const Window root = DefaultRootWindow(other);
  const auto pointer_at = [other = other, root](int x, int y) {
    Window r = 0, child = 0;
    int rx = -1, ry = -1, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(other, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
    return rx == x && ry == y;
  };
  const auto move = [other = other, root](int x, int y) {
    XWarpPointer(other, 0, root, 0, 0, 0, 0, x, y);
    XSync(other, False);
  };
  ShowWindow(hwnd, SW_SHOW);
  if (!ComesToStand(hwnd, kWindowed)) _exit(1);
  move(kWindowX + 20, kWindowY + 20);
  if (!PointerReportedAt(POINT{20, 20})) _exit(2);

  Toggle(hwnd, true, 3);
  move(300, 200);
  if (!ComesToStand(hwnd, kScreen) || !pointer_at(300, 200)) _exit(4);
  if (!PointerReportedAt(host::ViewportOf(hwnd).ToClient(300, 200))) _exit(5);

  Toggle(hwnd, false, 6);
  move(kWindowX + 150, kWindowY + 100);
  if (!ComesToStand(hwnd, kWindowed) || !pointer_at(kWindowX + 150, kWindowY + 100)) _exit(7);
  if (!PointerReportedAt(POINT{150, 100})) _exit(8);
  _exit(0);
}

TEST(X11FullScreenTest, ThePlayersPointerMovedDuringASwitchStaysWhereItWasMoved) {
  for (bool with_manager : {false, true}) {
    SCOPED_TRACE(with_manager ? "under a manager" : "without a manager");
    quorvel_test::RunOnVirtualDisplay(
        [with_manager](const std::string& display_name) { CheckPointerKept(display_name, with_manager); });
  }
}

}  // namespace x11_full_screen_test
