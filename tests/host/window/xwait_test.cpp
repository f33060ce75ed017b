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

  // An event from the server ends a long wait and makes a pump due.
  SendFromOutside(display_name.c_str(), xid);
  start = Clock::now();
  if (!host::WaitForX11Input(window, 20000)) _exit(5);
  if (SecondsSince(start) > 10) _exit(6);
  if (!host::PumpDue(window)) _exit(7);
  SDL_PumpEvents();
  host::NotePumped();

  // An event already read into Xlib's queue (a reply read brings it along)
  // is due at once, and a wait does not sleep on it.
  SendFromOutside(display_name.c_str(), xid);
  XSync(display, False);
  if (XEventsQueued(display, QueuedAlready) == 0) _exit(8);
  if (!host::PumpDue(window)) _exit(9);
  start = Clock::now();
  host::WaitForX11Input(window, 20000);
  if (SecondsSince(start) > 10) _exit(13);

  SDL_DestroyWindow(window);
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
