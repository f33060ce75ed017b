// A round trip through a program for the whole-program tests: asks the
// program that made a window whether it is alive (_NET_WM_PING, the
// question window managers ask) and waits for its answer. A program
// answers when it reads its events, and the answer goes to the root
// window's listeners, the window manager among them. The X server carries
// out a program's requests in order: once the answer is seen, every
// request the program made before it has been carried out, and what those
// requests told the manager is in the manager's queue before the answer.
//
//   qping <window id> [<seconds>]
//     Exits 0 once the answer came, 1 when none came within <seconds>
//     (default 60) or the window does not take the question, 2 on a usage
//     error, 3 without a display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Whether the window's WM_PROTOCOLS lists _NET_WM_PING.
bool TakesPing(Display* display, Window window, Atom ping) {
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(display, window, &protocols, &count) == 0) return false;
  bool listed = false;
  for (int i = 0; i < count; ++i) listed = listed || protocols[i] == ping;
  XFree(protocols);
  return listed;
}

// The answer to the question `stamp` about `window`: the same message,
// sent to the root window.
bool IsAnswer(const XEvent& event, Atom protocols, Atom ping, long stamp, Window window) {
  const XClientMessageEvent& message = event.xclient;
  return event.type == ClientMessage && message.message_type == protocols && message.format == 32 &&
         static_cast<Atom>(message.data.l[0]) == ping && message.data.l[1] == stamp &&
         static_cast<Window>(message.data.l[2]) == window;
}

bool AwaitAnswer(Display* display, Atom protocols, Atom ping, long stamp, Window window, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (IsAnswer(event, protocols, ping, stamp, window)) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left));
  }
}

}  // namespace

int main(int argc, char** argv) {
  char* rest = nullptr;
  const Window window = argc >= 2 ? std::strtoul(argv[1], &rest, 0) : 0;
  const int seconds = argc == 3 ? std::atoi(argv[2]) : 60;
  if (argc < 2 || argc > 3 || window == 0 || *rest != '\0' || seconds <= 0) {
    std::fprintf(stderr, "usage: qping <window id> [<seconds>]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "qping: no display\n");
    return 3;
  }
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  if (!TakesPing(display, window, ping)) {
    std::fprintf(stderr, "qping: window 0x%lx does not take _NET_WM_PING\n", window);
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  // The answer goes to the root window's substructure listeners.
  XSelectInput(display, root, SubstructureNotifyMask);
  // A stamp of this process's own, so that another's answer is not taken.
  const long stamp = static_cast<long>(getpid()) << 8 | 0x5a;
  XEvent question{};
  question.xclient.type = ClientMessage;
  question.xclient.window = window;
  question.xclient.message_type = protocols;
  question.xclient.format = 32;
  question.xclient.data.l[0] = static_cast<long>(ping);
  question.xclient.data.l[1] = stamp;
  question.xclient.data.l[2] = static_cast<long>(window);
  // With no event mask the message goes to the window's maker alone.
  XSendEvent(display, window, False, NoEventMask, &question);
  XFlush(display);
  if (!AwaitAnswer(display, protocols, ping, stamp, window, seconds)) {
    std::fprintf(stderr, "qping: window 0x%lx did not answer within %d s\n", window, seconds);
    return 1;
  }
  return 0;
}
