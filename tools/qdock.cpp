// A panel for the whole-program tests: a dock window across the bottom of
// the screen that reserves its strip of the screen, as a desktop's panel
// does, so that a test can rest the pointer on a window of another program
// that never takes the keyboard.
//
//   qdock <height>
//     Maps the dock (_NET_WM_WINDOW_TYPE_DOCK, _NET_WM_STRUT_PARTIAL for
//     the bottom <height> pixels), grey, prints its window id once it is
//     shown and stays until it is ended. Exits 1 without a display, 2 on a
//     usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {

void SetAtoms(Display* display, Window window, const char* property, Atom type, const long* values, int count) {
  XChangeProperty(display, window, XInternAtom(display, property, False), type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), count);
}

}  // namespace

int main(int argc, char** argv) {
  const int height = argc == 2 ? std::atoi(argv[1]) : 0;
  if (height <= 0) {
    std::fprintf(stderr, "usage: qdock <height>\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "qdock: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), screen_height = DisplayHeight(display, screen);
  const int top = screen_height - height;
  const Window dock =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, top, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0x808080);
  XStoreName(display, dock, "qdock");
  const long type = static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False));
  SetAtoms(display, dock, "_NET_WM_WINDOW_TYPE", XA_ATOM, &type, 1);
  // left, right, top, bottom, then the start and end of each edge's strip.
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  SetAtoms(display, dock, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL, strut, 12);
  SetAtoms(display, dock, "_NET_WM_STRUT", XA_CARDINAL, strut, 4);
  XSizeHints hints{};
  hints.flags = PPosition | PSize;
  hints.x = 0;
  hints.y = top;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(display, dock, &hints);
  XSelectInput(display, dock, StructureNotifyMask);
  XMapWindow(display, dock);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      std::printf("0x%lx\n", dock);
      std::fflush(stdout);
    }
  }
}
