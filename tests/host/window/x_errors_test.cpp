// GoogleTest before SDL_syswm.h, whose Xlib macros (None...) break its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/window/EndRequest.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XWindowEndWatch.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

int g_closes = 0;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) ++g_closes;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Runs the checks of a child process on the X display: SDL's video as the
// program brings it up, stderr kept in a file that has no name, so that no
// end of the child leaves it behind (read by StderrText), unless the checks
// end the process and the test reads stderr (`keep_stderr`).
void StartOnX(const std::string& display_name, bool keep_stderr = false) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("QUORVEL_HEADLESS");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!keep_stderr) {
    const std::string path = "/tmp/quorvel-x-errors-" + std::to_string(getpid());
    if (std::freopen(path.c_str(), "w", stderr) == nullptr) _exit(30);
    unlink(path.c_str());
  }
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "XErrors";
  RegisterClassExA(&wc);
}

std::string StderrText() {
  std::fflush(stderr);
  std::ifstream in("/proc/self/fd/2");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

HWND MakeShown() {
  HWND hwnd = CreateWindowExA(0, "XErrors", "X", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) _exit(31);
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Pumps the window system and the queue for up to five seconds, until
// `done` holds; whether it did.
bool PumpUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    SDL_Delay(10);
  }
  return done();
}

// The X window and connection of a top-level window.
SDL_SysWMinfo XOf(HWND hwnd) {
  host::DrawTarget target;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!host::GetDrawTarget(hwnd, &target) || SDL_GetWindowWMInfo(target.sdl, &info) != SDL_TRUE) _exit(32);
  return info;
}

// What the program says when another program destroyed its window.
std::string WindowDestroyedLine(const std::string& display_name) {
  return "test_host: its window on the X display " + display_name + " was destroyed by another program\n";
}

// A stand-in for a dialog's process, which waits until it is ended.
pid_t StartDialogStandIn() {
  const pid_t dialog = fork();
  if (dialog == 0) {
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  return dialog;
}

// Whether the stand-in ended by SIGTERM within `limit`; it is killed if it
// did not end.
bool EndedBySigterm(pid_t dialog, std::chrono::milliseconds limit) {
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (waitpid(dialog, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) usleep(5000);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) return true;
  kill(dialog, SIGKILL);
  return false;
}

// What another client does to a window of ours (xdotool windowclose).
void DestroyFromOutside(const std::string& display_name, unsigned long id) {
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(33);
  XDestroyWindow(other, id);
  XSync(other, False);
  XCloseDisplay(other);
}

// What another client does to the connection that made a window of ours
// (xdotool windowkill), as a server that crashes or ends does to all of
// them.
void KillConnectionFromOutside(const std::string& display_name, unsigned long id) {
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(34);
  XKillClient(other, id);
  XSync(other, False);
  XCloseDisplay(other);
}

// News that SDL answers by asking the server (a property of the root
// window changed), sent before the connection breaks.
void ChangeRootPropertyFromOutside(const std::string& display_name) {
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(35);
  const Atom name = XInternAtom(other, "QUORVEL_TEST_NEWS", False);
  const unsigned char value = 'x';
  for (int i = 0; i < 3; ++i)
    XChangeProperty(other, DefaultRootWindow(other), name, XA_STRING, 8, PropModeReplace, &value, 1);
  XSync(other, False);
  XCloseDisplay(other);
}

// A window that the program destroys is no fault; one that another client
// destroys ends the program as a signal does (its windows are asked to
// close, and closing it does not wait for news of it), with exit code 1 and
// one line on stderr, and the process lives on to save: it is this process
// that checks.
void CheckDestroyedWindow(const std::string& display_name) {
  StartOnX(display_name);
  HWND kept = MakeShown();
  HWND dropped = MakeShown();
  DestroyWindow(dropped);
  if (PumpUntil([] { return host::EndRequested(); })) _exit(1);

  DestroyFromOutside(display_name, XOf(kept).info.x11.window);
  if (!PumpUntil([] { return g_closes > 0; })) _exit(2);
  if (!host::EndRequested() || host::EndSignal() != 0) _exit(3);
  if (host::EndExitCode() != 1) _exit(4);
  if (IsWindow(kept)) _exit(6);
  if (StderrText() != WindowDestroyedLine(display_name)) _exit(5);
  _exit(0);
}

TEST(XErrors, AWindowDestroyedByAnotherClientEndsTheProgramWithCode1) {
  quorvel_test::RunOnVirtualDisplay(CheckDestroyedWindow);
}

// The connection to the server breaks under the program: it ends in order
// as when another program destroys its window (its windows asked to close,
// and closed without a word to the server), with exit code 1 and one line
// on stderr, and the process lives on to save. News read before the break
// that SDL would answer by asking the server is dropped: the answer would
// be empty. Exit codes: 1 the window not closed, 2 no end asked for or not
// with code 1, 3 the window still there, 4 another line.
void CheckLostDisplay(const std::string& display_name, bool news_first) {
  StartOnX(display_name);
  HWND kept = MakeShown();
  if (news_first) ChangeRootPropertyFromOutside(display_name);
  KillConnectionFromOutside(display_name, XOf(kept).info.x11.window);
  if (!PumpUntil([] { return g_closes > 0; })) _exit(1);
  if (!host::EndRequested() || host::EndSignal() != 0 || host::EndExitCode() != 1) _exit(2);
  if (IsWindow(kept)) _exit(3);
  if (StderrText() != "test_host: the X display " + display_name + " is gone\n") _exit(4);
  _exit(0);
}

TEST(XErrors, ALostDisplayEndsTheProgramInOrderWithCode1) {
  for (const bool news_first : {false, true}) {
    SCOPED_TRACE(news_first ? "news came before the break" : "nothing came before the break");
    quorvel_test::RunOnVirtualDisplay(
        [news_first](const std::string& display_name) { CheckLostDisplay(display_name, news_first); });
  }
}

// Where the program could not go on, the break ends the process at once,
// with the line and exit code 1 and no exit handlers run (one that runs
// ends with 7): in SDL's wait for the server's answer, which would never
// come, and on a connection the program never took as its own.
enum class QuickEnd { kInsideSdlWait, kOtherConnection };

void CheckQuickEnd(const std::string& display_name, QuickEnd where) {
  StartOnX(display_name, true);
  std::atexit([] { _exit(7); });
  HWND kept = MakeShown();
  Display* display = XOf(kept).info.x11.display;
  Window victim = XOf(kept).info.x11.window;
  if (where == QuickEnd::kOtherConnection) {
    display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) _exit(3);
    victim = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XSync(display, False);
  }
  KillConnectionFromOutside(display_name, victim);
  if (where == QuickEnd::kInsideSdlWait) {
    const host::QuickEndOnDisplayLoss waits_for_the_server;
    XSync(display, False);
  } else {
    XSync(display, False);
  }
  _exit(2);
}

TEST(XErrors, ALostDisplayEndsTheProcessAtOnceWhereTheProgramCannotGoOn) {
  for (const QuickEnd where : {QuickEnd::kInsideSdlWait, QuickEnd::kOtherConnection}) {
    SCOPED_TRACE(where == QuickEnd::kInsideSdlWait ? "inside SDL's wait" : "another connection");
    quorvel_test::RunOnVirtualDisplay(
        [where](const std::string& display_name) { CheckQuickEnd(display_name, where); }, 1,
        "^test_host: the X display :[0-9]+ is gone\n$");
  }
}

// What the program asks of its window right after another client destroyed
// it fails before the news of the window's end is read: a request about a
// drawable (BadDrawable) or a window (BadWindow). Either error is taken as
// that end, with its line, not reported as an X error. Exit codes: 1 no end
// asked for or not with code 1, 2 the window not closed, 3 another line.
enum class AskedOfGoneWindow { kDrawable, kWindow };

void CheckErrorAboutDestroyedWindow(const std::string& display_name, AskedOfGoneWindow asked) {
  StartOnX(display_name);
  HWND kept = MakeShown();
  const SDL_SysWMinfo x = XOf(kept);
  DestroyFromOutside(display_name, x.info.x11.window);
  if (asked == AskedOfGoneWindow::kDrawable) {
    Window root = 0;
    int at_x = 0, at_y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(x.info.x11.display, x.info.x11.window, &root, &at_x, &at_y, &width, &height, &border,
                 &depth);
  } else {
    XMapWindow(x.info.x11.display, x.info.x11.window);
  }
  XSync(x.info.x11.display, False);
  if (!host::EndRequested() || host::EndExitCode() != 1) _exit(1);
  if (!PumpUntil([] { return g_closes > 0; }) || IsWindow(kept)) _exit(2);
  if (StderrText() != WindowDestroyedLine(display_name)) _exit(3);
  _exit(0);
}

TEST(XErrors, AnErrorAboutTheOwnWindowJustDestroyedIsTakenAsItsEnd) {
  for (const AskedOfGoneWindow asked : {AskedOfGoneWindow::kDrawable, AskedOfGoneWindow::kWindow}) {
    SCOPED_TRACE(asked == AskedOfGoneWindow::kDrawable ? "BadDrawable" : "BadWindow");
    quorvel_test::RunOnVirtualDisplay(
        [asked](const std::string& display_name) { CheckErrorAboutDestroyedWindow(display_name, asked); });
  }
}

// Any other X error, which Xlib's own handler would end the process on
// from inside the call, ends the program the same way: one line, Xlib's
// words for the error, later errors silent.
void CheckOtherError(const std::string& display_name) {
  StartOnX(display_name);
  Display* display = XOf(MakeShown()).info.x11.display;
  const Window nowhere = 0x3fffffe;  // no client has made it
  for (int i = 0; i < 2; ++i) {
    XMapWindow(display, nowhere);
    XSync(display, False);
  }
  if (!host::EndRequested() || host::EndExitCode() != 1) _exit(1);
  if (!PumpUntil([] { return g_closes > 0; })) _exit(2);
  const std::string text = StderrText();
  if (text.rfind("test_host: X Error of failed request: BadWindow", 0) != 0) _exit(3);
  if (text.find('\n') != text.size() - 1) _exit(4);
  _exit(0);
}

TEST(XErrors, AnyOtherXErrorEndsTheProgramWithCode1InsteadOfExiting) {
  quorvel_test::RunOnVirtualDisplay(CheckOtherError);
}

// A window another program gives us to draw in (a settings panel's
// preview area) goes with the windows it lies in, every one up to the root
// (a panel inside a frame): errors about those, met when SDL asks about the
// window's place after they have gone, pass silently. An error about any
// other window still ends the program. `levels` windows lie around the
// given one; the outermost, destroyed, takes the rest with it.
void CheckWindowsAroundAGivenWindow(const std::string& display_name, int levels) {
  StartOnX(display_name);
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(10);
  std::vector<Window> around;  // the outermost first
  Window parent = DefaultRootWindow(other);
  for (int level = 0; level < levels; ++level) {
    parent = XCreateSimpleWindow(other, parent, 5, 5, 300 - 20 * level, 200 - 20 * level, 0, 0, 0);
    around.push_back(parent);
  }
  const Window preview = XCreateSimpleWindow(other, parent, 10, 10, 200, 100, 0, 0, 0);
  XMapSubwindows(other, around.front());
  XMapWindow(other, around.front());
  XSync(other, False);
  HWND given = host::ForeignWindow(static_cast<uint32_t>(preview));
  if (given == nullptr) _exit(11);
  Display* display = XOf(given).info.x11.display;
  XDestroyWindow(other, around.front());
  XSync(other, False);
  for (const Window gone : around) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, DefaultRootWindow(display), gone, 0, 0, &x, &y, &child);
    XSync(display, False);
  }
  if (host::EndRequested()) _exit(1);
  if (!StderrText().empty()) _exit(2);
  XMapWindow(display, 0x3fffffe);  // no client has made it
  XSync(display, False);
  if (!host::EndRequested() || host::EndExitCode() != 1) _exit(3);
  _exit(0);
}

TEST(XErrors, ErrorsAboutTheWindowsAGivenWindowLiesInPassSilently) {
  for (const int levels : {1, 2}) {
    SCOPED_TRACE(levels == 1 ? "a panel" : "a panel inside a frame");
    quorvel_test::RunOnVirtualDisplay(
        [levels](const std::string& display_name) { CheckWindowsAroundAGivenWindow(display_name, levels); });
  }
}

// While the main thread waits for a dialog's process (a message box, the
// file dialog), nothing reads SDL's connection: the dialog's watch learns of
// the owner's end on a connection of its own, ends the dialog's process and
// asks for the end with the one line, within a second. SDL's own news of
// the end, read after, adds no second line; nor does SDL's connection,
// broken when another client closed it (the owner's end then).
enum class OwnerEnd { kDestroyed, kConnectionClosed };

void CheckOwnerEndUnderADialog(const std::string& display_name, OwnerEnd end) {
  StartOnX(display_name);
  HWND owner = MakeShown();
  host::DrawTarget target;
  if (!host::GetDrawTarget(owner, &target)) _exit(40);
  const pid_t dialog = StartDialogStandIn();
  {
    const host::DialogProcessWatch watch(dialog, target.sdl);
    usleep(100000);
    int status = 0;
    if (waitpid(dialog, &status, WNOHANG) != 0 || host::EndRequested()) _exit(41);
    if (end == OwnerEnd::kDestroyed)
      DestroyFromOutside(display_name, XOf(owner).info.x11.window);
    else
      KillConnectionFromOutside(display_name, XOf(owner).info.x11.window);
    if (!EndedBySigterm(dialog, std::chrono::seconds(1))) _exit(42);
  }
  if (!host::EndRequested() || host::EndSignal() != 0 || host::EndExitCode() != 1) _exit(43);
  if (!PumpUntil([] { return g_closes > 0; })) _exit(44);
  if (StderrText() != WindowDestroyedLine(display_name)) _exit(45);
  _exit(0);
}

TEST(XErrors, AWindowDestroyedUnderADialogEndsTheDialogAndTheProgram) {
  for (const OwnerEnd end : {OwnerEnd::kDestroyed, OwnerEnd::kConnectionClosed}) {
    SCOPED_TRACE(end == OwnerEnd::kDestroyed ? "destroyed" : "its connection closed");
    quorvel_test::RunOnVirtualDisplay(
        [end](const std::string& display_name) { CheckOwnerEndUnderADialog(display_name, end); });
  }
}

// The owner's end may come just as the dialog's watch starts, and be read
// into Xlib's queue as the watch waits for the server to take its request:
// the watch reads that too, though its connection then stays quiet.
std::string g_display_name;
unsigned long g_owner_id = 0;

void DestroyOwnerOnceAsked(Display* watch) {
  XSync(watch, False);
  DestroyFromOutside(g_display_name, g_owner_id);
}

void CheckOwnerEndAsTheWatchStarts(const std::string& display_name) {
  StartOnX(display_name);
  HWND owner = MakeShown();
  host::DrawTarget target;
  if (!host::GetDrawTarget(owner, &target)) _exit(1);
  g_display_name = display_name;
  g_owner_id = XOf(owner).info.x11.window;
  const pid_t dialog = StartDialogStandIn();
  {
    host::XWindowEndWatch::SetAskedHookForTest(DestroyOwnerOnceAsked);
    const host::DialogProcessWatch watch(dialog, target.sdl);
    host::XWindowEndWatch::SetAskedHookForTest(nullptr);
    if (!EndedBySigterm(dialog, std::chrono::seconds(5))) _exit(2);
  }
  if (!host::EndRequested() || host::EndExitCode() != 1) _exit(3);
  if (StderrText() != WindowDestroyedLine(display_name)) _exit(4);
  _exit(0);
}

TEST(XErrors, AnOwnerEndReadAsTheDialogsWatchStartsEndsTheDialog) {
  quorvel_test::RunOnVirtualDisplay(CheckOwnerEndAsTheWatchStarts);
}

}  // namespace
