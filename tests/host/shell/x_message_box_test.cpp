// GoogleTest before Xlib, whose macros (None...) break its names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/XMessageBox.h"
#include "host/window/EndRequest.h"
#include "tests/host/VirtualDisplay.h"
#include "tests/host/X11TestWindow.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

constexpr uint32_t kButtonEdge = 0x3584E4;  // the default button's blue edge

// Polls `done` every 20 ms for up to ten seconds; whether it came.
bool Within10s(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// What a person and other programs do to the box, over a connection of
// their own.
class Person {
 public:
  explicit Person(const std::string& display_name) : display_(XOpenDisplay(display_name.c_str())) {
    if (display_ == nullptr) _exit(40);
  }
  ~Person() { XCloseDisplay(display_); }

  std::string Property(Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &left, &data) == Success &&
        data != nullptr) {
      value.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
      XFree(data);
    }
    return value;
  }
  bool HasAtom(Window window, const char* property, const char* atom) {
    const std::string atoms = Property(window, property);
    const Atom wanted = XInternAtom(display_, atom, False);
    for (size_t at = 0; at + sizeof(long) <= atoms.size(); at += sizeof(long))
      if (*reinterpret_cast<const long*>(atoms.data() + at) == static_cast<long>(wanted)) return true;
    return false;
  }

  // The mapped top-level window named `title`, drawn (its button's edge
  // shows), or 0.
  Window Box(const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XWindowAttributes a;
      if (Property(children[i], "WM_NAME") == title && XGetWindowAttributes(display_, children[i], &a) != 0 &&
          a.map_state == IsViewable && !ButtonAt(children[i]).empty())
        found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // A point inside the button off its caption, from the points of its
  // edge.
  static std::pair<int, int> InButton(const std::vector<std::pair<int, int>>& edge) {
    int left = edge.front().first, right = left, top = edge.front().second, bottom = top;
    for (const auto& [x, y] : edge) {
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    return {left + 4, (top + bottom) / 2};
  }

  // The points of the window in the colour of the button's edge.
  std::vector<std::pair<int, int>> ButtonAt(Window window) {
    std::vector<std::pair<int, int>> points;
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, window, &a) == 0) return points;
    XImage* image = XGetImage(display_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) return points;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if ((XGetPixel(image, x, y) & 0xFFFFFF) == kButtonEdge) points.emplace_back(x, y);
    XDestroyImage(image);
    return points;
  }
  unsigned long PixelAt(Window window, int x, int y) {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  void Key(Window window, KeySym key, bool press) {
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display_);
    event.xkey.keycode = XKeysymToKeycode(display_, key);
    event.xkey.same_screen = True;
    XSendEvent(display_, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display_);
  }
  void Mouse(Window window, int type, int x, int y) {
    XEvent event{};
    event.type = type;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display_);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    const long mask = type == MotionNotify  ? PointerMotionMask
                      : type == ButtonPress ? ButtonPressMask
                                            : ButtonReleaseMask;
    XSendEvent(display_, window, True, mask, &event);
    XFlush(display_);
  }
  void CloseByManager(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }
  void Destroy(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
  }
  Display* display() const { return display_; }

 private:
  Display* display_;
};

// A box shown on a thread of its own, as the refill thread shows one.
class ShownBox {
 public:
  ShownBox(SDL_Window* owner, const std::string& caption, const std::string& text) {
    std::packaged_task<host::XBoxEnd()> task(
        [=] { return host::ShowXMessageBox(owner, caption, text, host::biError); });
    end_ = task.get_future();
    thread_ = std::thread(std::move(task));
  }
  ~ShownBox() { thread_.join(); }
  // How the box ended; exits with `code` when it is still up after ten seconds.
  host::XBoxEnd End(int code) {
    if (end_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) _exit(code);
    return end_.get();
  }
  bool Ended() { return end_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

 private:
  std::future<host::XBoxEnd> end_;
  std::thread thread_;
};

std::string LongText() {
  std::string folder;
  for (int i = 0; i < 60; ++i) folder += "😀";
  return "The game's data is in neither /home/ann/" + folder + "/ (app_path) nor /home/ann/bin/.";
}

// The box stands as the owner's modal dialog, named by its caption, wholly
// on the screen (Xvfb's 320x240, smaller than its text would need), and
// each way of answering it ends it as answered: Enter, Space, Escape and
// a click on its button, the window manager's close. The release of a key
// pressed before the box came (the key that opened it) is no answer.
// Exit codes: 1x the window, 2x the keys, 3x the click, 4x the close.
void CheckAnswers(const std::string& display_name) {
  const quorvel_test::X11TestWindow owner =
      quorvel_test::OpenX11TestWindow(display_name, "Owner", 200, 150, SDL_WINDOW_SHOWN);
  Person person(display_name);
  {
    ShownBox shown(owner.sdl, "Alert", LongText());
    Window box = 0;
    if (!Within10s([&] { return (box = person.Box("Alert")) != 0; })) _exit(10);
    if (person.Property(box, "_NET_WM_NAME") != "Alert") _exit(11);
    Window transient = 0;
    if (XGetTransientForHint(person.display(), box, &transient) == 0 || transient != owner.xid) _exit(12);
    if (!person.HasAtom(box, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG")) _exit(13);
    if (!person.HasAtom(box, "_NET_WM_STATE", "_NET_WM_STATE_MODAL")) _exit(14);
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    XGetWindowAttributes(person.display(), box, &a);
    XTranslateCoordinates(person.display(), box, a.root, 0, 0, &x, &y, &child);
    if (x < 0 || y < 0 || x + a.width > 320 || y + a.height > 240) _exit(15);
    // A lone release, then the pointer over the button: the box, still
    // up, lights the button.
    const auto [bx, by] = Person::InButton(person.ButtonAt(box));
    const unsigned long unlit = person.PixelAt(box, bx, by);
    person.Key(box, XK_Return, false);
    person.Mouse(box, MotionNotify, bx, by);
    if (!Within10s([&] { return shown.Ended() || person.PixelAt(box, bx, by) != unlit; })) _exit(16);
    if (shown.Ended()) _exit(17);
    person.Key(box, XK_Return, true);
    person.Key(box, XK_Return, false);
    if (shown.End(18) != host::xbAnswered) _exit(19);
  }
  for (const KeySym key : {XK_space, XK_Escape, XK_KP_Enter}) {
    ShownBox shown(owner.sdl, "Keys", "Press a key.");
    Window box = 0;
    if (!Within10s([&] { return (box = person.Box("Keys")) != 0; })) _exit(20);
    person.Key(box, key, true);
    person.Key(box, key, false);
    if (shown.End(21) != host::xbAnswered) _exit(22);
  }
  {
    ShownBox shown(owner.sdl, "Click", "Click OK.");
    Window box = 0;
    if (!Within10s([&] { return (box = person.Box("Click")) != 0; })) _exit(30);
    const auto [bx, by] = Person::InButton(person.ButtonAt(box));
    // Pressed beside the button and let go on it: no answer. The pointer
    // then over the button: the box, still up, lights it.
    const unsigned long unlit = person.PixelAt(box, bx, by);
    person.Mouse(box, ButtonPress, 2, 2);
    person.Mouse(box, ButtonRelease, bx, by);
    person.Mouse(box, MotionNotify, bx, by);
    if (!Within10s([&] { return shown.Ended() || person.PixelAt(box, bx, by) != unlit; })) _exit(33);
    if (shown.Ended()) _exit(34);
    person.Mouse(box, ButtonPress, bx, by);
    person.Mouse(box, ButtonRelease, bx, by);
    if (shown.End(31) != host::xbAnswered) _exit(32);
  }
  {
    ShownBox shown(nullptr, "Closed", "Close me.");
    Window box = 0;
    if (!Within10s([&] { return (box = person.Box("Closed")) != 0; })) _exit(40);
    person.CloseByManager(box);
    if (shown.End(41) != host::xbAnswered) _exit(42);
  }
  _exit(0);
}

TEST(XMessageBox, StandsAsTheOwnersDialogAndAnswersKeysAndClicks) {
  quorvel_test::RunOnVirtualDisplay(CheckAnswers);
}

// An end asked of the program (a signal) closes the box at once, as does
// another program destroying its window, which does not end the program.
// Exit codes: 1x the end, 2x the destroyed box.
void CheckEnds(const std::string& display_name) {
  const quorvel_test::X11TestWindow owner =
      quorvel_test::OpenX11TestWindow(display_name, "Owner", 200, 150, SDL_WINDOW_SHOWN);
  Person person(display_name);
  {
    ShownBox shown(nullptr, "Destroyed", "Destroy me.");
    Window box = 0;
    if (!Within10s([&] { return (box = person.Box("Destroyed")) != 0; })) _exit(20);
    person.Destroy(box);
    if (shown.End(21) != host::xbEnded) _exit(22);
    if (host::EndRequested()) _exit(23);
  }
  {
    ShownBox shown(owner.sdl, "Ended", "End me.");
    if (!Within10s([&] { return person.Box("Ended") != 0; })) _exit(10);
    host::RequestEnd(SIGTERM);
    if (shown.End(11) != host::xbEnded) _exit(12);
  }
  _exit(0);
}

TEST(XMessageBox, TheProgramsEndAndADestroyedWindowCloseIt) { quorvel_test::RunOnVirtualDisplay(CheckEnds); }

}  // namespace
