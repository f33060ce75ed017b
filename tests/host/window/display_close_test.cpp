#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "host/window/XDisplayClose.h"
#include "tests/host/VirtualDisplay.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>

namespace {

std::vector<std::pair<char, Display*>> g_displayCalls;
void CloseA(Display* display) { g_displayCalls.emplace_back('a', display); }
void CloseB(Display* display) { g_displayCalls.emplace_back('b', display); }

using Calls = std::vector<std::pair<char, Display*>>;

// Runs in a child process of its own; exits with the number of the first
// check that failed.
void CheckCloses(const std::string& display_name) {
  Display* first = XOpenDisplay(display_name.c_str());
  Display* second = XOpenDisplay(display_name.c_str());
  if (first == nullptr || second == nullptr) _exit(20);
  // Asked twice, A is still told once; each connection tells only its own.
  if (!host::CallOnClose(first, CloseA) || !host::CallOnClose(first, CloseA)) _exit(1);
  if (!host::CallOnClose(first, CloseB) || !host::CallOnClose(second, CloseB)) _exit(2);
  XCloseDisplay(first);
  if (g_displayCalls != Calls{{'a', first}, {'b', first}}) _exit(3);
  g_displayCalls.clear();
  // A connection opened after the close, maybe at the same address, is
  // watched anew.
  Display* third = XOpenDisplay(display_name.c_str());
  if (third == nullptr) _exit(21);
  if (!host::CallOnClose(third, CloseA)) _exit(4);
  XCloseDisplay(second);
  if (g_displayCalls != Calls{{'b', second}}) _exit(5);
  g_displayCalls.clear();
  XCloseDisplay(third);
  if (g_displayCalls != Calls{{'a', third}}) _exit(6);
  _exit(0);
}

TEST(XDisplayClose, EachWatcherIsToldOnceWhenItsConnectionCloses) {
  quorvel_test::RunOnVirtualDisplay(CheckCloses);
}

}  // namespace
