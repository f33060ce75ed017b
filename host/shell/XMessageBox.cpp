/*
 * Shows a message box with a single OK button on an X connection of its own and blocks until the
 * box is answered or ends some other way. ShowXMessageBox opens the connection, has the text laid
 * out as a picture and gives it to BoxWindow, which makes and maps the window and then runs the
 * event loop. Events change the button's state and the flags that stop the loop; a changed state
 * marks the window dirty, and the next pass paints the whole picture again. The window has to go
 * before its connection closes.
 */
#include "host/shell/XMessageBox.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/window/EndRequest.h"
#include "host/window/XDisplayClose.h"
#include "host/window/XErrors.h"
#include "host/window/XWindowOf.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {

namespace {

constexpr int kPixels = 14;  // the text's size, pixels per em

// One of the masks of a direct-colour visual, as a shift and a width.
struct Channel {
  int shift = 0;
  int bits = 0;
  // Counts the zeros below the mask, then its ones: 0xF800 gives shift 11 and 5 bits. An empty
  // mask gives 0 and 0, and the first loop's test for 0 is what lets it end.
  explicit Channel(unsigned long mask) {
    for (; mask != 0 && (mask & 1) == 0; mask >>= 1) ++shift;
    for (; (mask & 1) != 0; mask >>= 1) ++bits;
  }
  // Fits an 8-bit value to the channel's width: with 5 bits at shift 11, 255 >> 3 is 31, placed as
  // 0xF800; with 10 bits, 255 << 2 is 1020.
  unsigned long Of(unsigned value) const {
    return static_cast<unsigned long>(bits >= 8 ? value << (bits - 8) : value >> (8 - bits)) << shift;
  }
};

// The box's window and what its events change.
class BoxWindow {
 public:
  BoxWindow(Display* display, const BoxPicture& picture) : display_(display), picture_(picture) {}
  ~BoxWindow() {
    // A window destroyed by another program has no valid id left, so a second destroy would only
    // raise an X error.
    if (window_ != 0 && !gone_) XDestroyWindow(display_, window_);
  }
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  // Makes and maps the window; false when the screen's visual takes no
  // colours as red, green and blue.
  bool Open(unsigned long owner, const std::string& caption);
  // Waits for the box's end.
  XBoxEnd Wait();

 private:
  void SetProperties(unsigned long owner, const std::string& caption);
  void Place(unsigned long owner);
  void Handle(const XEvent& event);
  void Draw();
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  Display* display_;
  // Held by reference: the picture must outlive the window.
  const BoxPicture& picture_;
  Window window_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Atom deleteWindow_ = 0;
  BoxButtonState state_;
  KeySym keyDown_ = NoSymbol;  // a key that presses the button, held in the box
  bool mouseDown_ = false;     // the first mouse button, pressed on the button
  // Starts true, so that Wait paints once before it first sleeps.
  bool dirty_ = true;
  bool answered_ = false;
  bool gone_ = false;  // destroyed by another program
};

bool BoxWindow::Open(unsigned long owner, const std::string& caption) {
  const int screen = DefaultScreen(display_);
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  // Only these classes have the colour masks from which Draw builds its pixels.
  if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) return false;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(display_, screen);
  // Handle depends on these: StructureNotifyMask brings DestroyNotify, for one. ClientMessage
  // comes without a mask.
  attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | LeaveWindowMask | StructureNotifyMask | FocusChangeMask;
  window_ =
      XCreateWindow(display_, RootWindow(display_, screen), 0, 0, picture_.Width(), picture_.Height(), 0,
                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  if (window_ == 0) return false;
  // Properties and place are set before mapping, so the window manager finds them when it first
  // handles the window.
  SetProperties(owner, caption);
  Place(owner);
  XMapRaised(display_, window_);
  return true;
}

void BoxWindow::SetProperties(unsigned long owner, const std::string& caption) {
  const Atom utf8 = Intern("UTF8_STRING");
  const auto* title = reinterpret_cast<const unsigned char*>(caption.c_str());
  const int length = static_cast<int>(caption.size());
  XChangeProperty(display_, window_, XA_WM_NAME, utf8, 8, PropModeReplace, title, length);
  XChangeProperty(display_, window_, Intern("_NET_WM_NAME"), utf8, 8, PropModeReplace, title, length);
  XClassHint hint{program_invocation_short_name, const_cast<char*>("Quorvel")};
  XSetClassHint(display_, window_, &hint);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display_, window_, &hints);
  deleteWindow_ = Intern("WM_DELETE_WINDOW");
  // With this protocol the window manager's close button sends a ClientMessage, which Handle takes
  // as an answer, instead of the connection being cut.
  XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(display_, window_, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  if (owner == 0) return;
  // The owner's dialog: kept above it, out of the task bar.
  XSetTransientForHint(display_, window_, owner);
  // Written straight to the property because the window is not mapped yet; for a mapped window,
  // changes of state are requested from the window manager.
  const Atom states[] = {Intern("_NET_WM_STATE_MODAL"), Intern("_NET_WM_STATE_SKIP_TASKBAR"),
                         Intern("_NET_WM_STATE_SKIP_PAGER")};
  XChangeProperty(display_, window_, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), 3);
}

// Centred across the owner and a third of the way down it (on the screen
// without one), wholly on the screen.
void BoxWindow::Place(unsigned long owner) {
  const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
  const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
  int x = 0, y = 0, width = screenWidth, height = screenHeight;
  XWindowAttributes attributes;
  Window child = 0;
  // The owner's own x and y are relative to its parent, often the window manager's frame, so its
  // corner is translated to the root window. If either call fails, the screen's size stays in use.
  if (owner != 0 && XGetWindowAttributes(display_, owner, &attributes) != 0 &&
      XTranslateCoordinates(display_, owner, attributes.root, 0, 0, &x, &y, &child) != 0) {
    width = attributes.width;
    height = attributes.height;
  }
  // On a screen 1920 wide, a box of 400 over an owner at 1700, 300 wide, gets 1700 - 50 = 1650,
  // clamped to 1520. The max with 0 keeps the upper bound valid for a box larger than the screen,
  // which then starts at 0.
  x = std::clamp(x + (width - picture_.Width()) / 2, 0, std::max(0, screenWidth - picture_.Width()));
  y = std::clamp(y + (height - picture_.Height()) / 3, 0, std::max(0, screenHeight - picture_.Height()));
  XMoveWindow(display_, window_, x, y);
  XSizeHints* size = XAllocSizeHints();
  if (size == nullptr) return;
  size->flags = USPosition | USSize | PMinSize | PMaxSize;
  size->x = x;
  size->y = y;
  // Equal least and greatest sizes ask the window manager not to let the box be resized, as the
  // picture has one size.
  size->width = size->min_width = size->max_width = picture_.Width();
  size->height = size->min_height = size->max_height = picture_.Height();
  XSetWMNormalHints(display_, window_, size);
  XFree(size);
}

XBoxEnd BoxWindow::Wait() {
  const pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {EndDescriptor(), POLLIN, 0}};
  while (!answered_ && !gone_ && !EndRequested()) {
    if (dirty_) Draw();
    // Requests wait in Xlib's buffer; without the flush, poll could sleep while the server had not
    // yet seen the drawing.
    XFlush(display_);
    // Events Xlib has already read no longer wake poll, so its queue must be empty before
    // sleeping.
    if (XPending(display_) == 0) {
      pollfd fds[2] = {watched[0], watched[1]};
      // Without an end descriptor (negative) only the connection is watched. A signal's EINTR is
      // no failure: the loop goes round and tests EndRequested again.
      if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
      continue;
    }
    XEvent event;
    XNextEvent(display_, &event);
    if (event.xany.window == window_) Handle(event);
  }
  // An answer counts even if an end was requested at the same time.
  return answered_ ? xbAnswered : xbEnded;
}

// The keys of the only button: Enter and Space press it, Escape closes the
// box, which is the same.
bool PressesButton(KeySym key) {
  return key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape;
}

void BoxWindow::Handle(const XEvent& event) {
  const BoxButtonState before = state_;
  switch (event.type) {
    case Expose:
      // A run of Expose events counts down to 0; one repaint after the last is enough, since Draw
      // paints everything.
      dirty_ = dirty_ || event.xexpose.count == 0;
      break;
    case DestroyNotify:
      gone_ = true;
      break;
    case ClientMessage:
      answered_ = event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_;
      break;
    case KeyPress: {
      // Only a key's release that followed its press in the box presses
      // the button: the release of the key that opened it does not.
      const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
      // Any other key cancels the press: with Space held, pressing A clears keyDown_, and
      // releasing Space then answers nothing.
      keyDown_ = PressesButton(key) ? key : NoSymbol;
      state_ = {keyDown_ != NoSymbol, keyDown_ != NoSymbol};
      break;
    }
    case KeyRelease:
      answered_ = keyDown_ != NoSymbol && XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0) == keyDown_;
      break;
    case MotionNotify:
      state_.hot = picture_.OnButton(event.xmotion.x, event.xmotion.y);
      // The pointer may leave the button while held: pressed stays and only hot goes, so returning
      // and releasing there still answers.
      state_.pressed = mouseDown_;
      break;
    case LeaveNotify:
      state_.hot = false;
      break;
    case ButtonPress:
      mouseDown_ = event.xbutton.button == Button1 && picture_.OnButton(event.xbutton.x, event.xbutton.y);
      state_ = {mouseDown_, mouseDown_};
      break;
    case ButtonRelease:
      // Both press and release must be on the button. X sends the release here even from outside
      // the window, as the press grabs the pointer.
      answered_ = event.xbutton.button == Button1 && mouseDown_ &&
                  picture_.OnButton(event.xbutton.x, event.xbutton.y);
      mouseDown_ = false;
      state_.pressed = false;
      break;
    case FocusOut:
      // The key's release will go to another window, so its press is forgotten; a held mouse
      // button still counts.
      keyDown_ = NoSymbol;
      state_.pressed = mouseDown_;
      break;
  }
  dirty_ = dirty_ || state_.hot != before.hot || state_.pressed != before.pressed;
}

void BoxWindow::Draw() {
  dirty_ = false;
  const BoxPixels pixels = picture_.Draw(state_);
  XImage* image =
      XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, pixels.width, pixels.height, 32, 0);
  if (image == nullptr) return;
  // Sized only now, since XCreateImage works out bytes_per_line with its padding. It must come
  // from malloc, because XDestroyImage frees it with the image.
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * pixels.height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return;
  }
  const Channel red(visual_->red_mask), green(visual_->green_mask), blue(visual_->blue_mask);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t rgb = pixels.rgb[static_cast<size_t>(y) * pixels.width + x];
      // XPutPixel sees to the image's byte order and pixel size, so one loop serves different
      // depths.
      XPutPixel(image, x, y, red.Of((rgb >> 16) & 0xFF) | green.Of((rgb >> 8) & 0xFF) | blue.Of(rgb & 0xFF));
    }
  GC gc = XCreateGC(display_, window_, 0, nullptr);
  XPutImage(display_, window_, gc, image, 0, 0, 0, 0, pixels.width, pixels.height);
  XFreeGC(display_, gc);
  XDestroyImage(image);
}

}  // namespace

XBoxEnd ShowXMessageBox(SDL_Window* owner, const std::string& caption, const std::string& text,
                        BoxIcon icon) {
  const XWindowOf x = X11WindowOf(owner);
  // Uses the server of the owner's connection, or the default display when there is none.
  Display* display = XOpenDisplay(x.display != nullptr ? DisplayString(x.display) : nullptr);
  if (display == nullptr) return xbNotShown;
  // A lost server ends the program in order; the box's own errors (its
  // window destroyed by another program) only close the box.
  EndInOrderWhenLost(display);
  XBoxEnd end = xbNotShown;
  {
    // Lives in a block that ends after XCloseDisplay, so it also covers errors arriving during the
    // close.
    const PassXErrors errors(display);
    BoxFaces faces(kPixels);
    BoxText letters(faces);
    if (letters.Ready()) {
      const int screen = DefaultScreen(display);
      const BoxPicture picture(letters, text, icon, "OK", DisplayWidth(display, screen),
                               DisplayHeight(display, screen));
      BoxWindow window(display, picture);
      // If Open fails, end stays xbNotShown. The window is destroyed at the end of this block,
      // while the connection is still open.
      if (window.Open(x.window, caption)) end = window.Wait();
    }
    XCloseDisplay(display);
  }
  return end;
}

}  // namespace host
