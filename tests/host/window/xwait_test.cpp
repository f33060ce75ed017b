#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/window/w32xwait.h"
#include "tests/host/VirtualDisplay.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include "tests/host/X11TestWindow.h"
#include <X11/Xatom.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A client message from another connection to the window.
void SendFromOutside(const char* display_name, Window window) {
  Display* other = XOpenDisplay(display_name);
  if (other == nullptr) _exit(20);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  event.xclient.message_type = XInternAtom(other, "QUORVEL_TEST", False);
  XSendEvent(other, window, False, NoEventMask, &event);
  XSync(other, False);
  XCloseDisplay(other);
}

// Runs in a child process of its own (SDL's video on X there). Exits 0 when
// every check holds, else with the number of the first that failed.
void CheckWaits(const std::string& display_name) {
  const quorvel_test::X11TestWindow x11 = quorvel_test::OpenX11TestWindow(display_name, "wait", 64, 48, 0);
  SDL_Window* window = x11.sdl;
  Display* display = x11.display;
  const Window xid = x11.xid;
  SDL_PumpEvents();
  host::NotePumped();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the program takes what SDL queued

  // Another thread ends a long wait, and the pump that follows reads the
  // connection.
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host::WakeInputWait();
  });
  Clock::time_point start = Clock::now();
  if (!host::WaitForX11Input(window, 20000)) _exit(1);
  waker.join();
  if (SecondsSince(start) > 10) _exit(2);
  if (!host::PumpDue(window)) _exit(3);
  SDL_PumpEvents();
  host::NotePumped();

  // Nothing came: a pump right after another skips the connection (unless
  // the machine held this thread up longer than the pumps' period).
  start = Clock::now();
  const bool due = host::PumpDue(window);
  if (due && SecondsSince(start) < 0.05) _exit(4);
  // That pump read something: one more follows once a focus change it may
  // have brought has settled (SDL settles them 200 ms on), with nothing
  // come. After a pump that read nothing, the next waits a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  if (!host::PumpDue(window)) _exit(24);
  SDL_PumpEvents();
  host::NotePumped();
  start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (host::PumpDue(window) && SecondsSince(start) < 0.9) _exit(25);

  // An event from the server ends a long wait and makes a pump due.
  SendFromOutside(display_name.c_str(), xid);
  start = Clock::now();
  if (!host::WaitForX11Input(window, 20000)) _exit(5);
  if (SecondsSince(start) > 10) _exit(6);
  if (!host::PumpDue(window)) _exit(7);
  SDL_PumpEvents();
  host::NotePumped();

  // An event during a wait that ends with the frame is kept for the wait's
  // end, and is due then. (A signal may cut a wait short: one of three
  // tries must last.)
  bool kept = false;
  for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the program takes what SDL queued
    SendFromOutside(display_name.c_str(), xid);
    start = Clock::now();
    if (!host::WaitForX11Input(window, 30)) _exit(21);
    kept = SecondsSince(start) >= 0.02;
    if (!host::PumpDue(window)) _exit(23);
    SDL_PumpEvents();
    host::NotePumped();
  }
  if (!kept) _exit(22);

  // An event already read into Xlib's queue (a reply read brings it along)
  // is due at once, and a long wait does not sleep on it.
  SendFromOutside(display_name.c_str(), xid);
  XSync(display, False);
  if (XEventsQueued(display, QueuedAlready) == 0) _exit(8);
  if (!host::PumpDue(window)) _exit(9);
  start = Clock::now();
  host::WaitForX11Input(window, 20000);
  if (SecondsSince(start) > 10) _exit(13);

  // A request still in Xlib's buffer reaches the server before the wait
  // sleeps: another connection sees the property it sets.
  const Atom mark = XInternAtom(display, "QUORVEL_MARK", False);
  XSync(display, False);
  const unsigned char value = 7;
  XChangeProperty(display, xid, mark, XA_INTEGER, 8, PropModeReplace, &value, 1);
  host::WaitForX11Input(window, 1);
  Display* other = XOpenDisplay(display_name.c_str());
  if (other == nullptr) _exit(20);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* got = nullptr;
  XGetWindowProperty(other, xid, mark, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &got);
  const bool arrived = got != nullptr && count == 1 && got[0] == value;
  if (got != nullptr) XFree(got);
  XCloseDisplay(other);
  if (!arrived) _exit(14);

  // SDL's video started again opens another connection, and a window there
  // (maybe at the same address, with the same id) is waited on through it.
  SDL_DestroyWindow(window);
  const quorvel_test::X11TestWindow again = quorvel_test::OpenX11TestWindow(display_name, "again", 64, 48, 0);
  SendFromOutside(display_name.c_str(), again.xid);
  start = Clock::now();
  if (!host::WaitForX11Input(again.sdl, 20000)) _exit(15);
  if (SecondsSince(start) > 10) _exit(16);
  SDL_DestroyWindow(again.sdl);
  _exit(0);
}

TEST(X11WaitTest, WaitsEndOnInputOrWakeAndPumpsReadOnlyWhenSomethingCame) {
  quorvel_test::RunOnVirtualDisplay(CheckWaits);
}

TEST(X11WaitTest, OffX11EveryPumpReadsAndWaitsAreSdls) {
  // The test programs' dummy driver: no X connection to wait on.
  EXPECT_TRUE(host::PumpDue(nullptr));
  host::NotePumped();
  EXPECT_TRUE(host::PumpDue(nullptr));
  EXPECT_FALSE(host::WaitForX11Input(nullptr, 10));
}

}  // namespace
