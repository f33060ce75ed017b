#include "host/draw/XShmCanvas.h"

#include "host/window/XDisplayClose.h"
#include "host/window/XErrors.h"
#include "host/window/XWindowOf.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <memory>

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace host {

struct XShmCanvas::X {
  Display* display = nullptr;  // null once the connection closed
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  X* next = nullptr;  // the canvases alive, for the connection's close
};

namespace {

bool g_disabled = false;
void (*g_wait_hook)() = nullptr;
int g_waits_timed_out = 0;

// Every canvas with server resources. Never freed: a window may be freed
// after SDL closed its connection, at the program's end.
XShmCanvas::X*& CanvasList() {
  static XShmCanvas::X* head = nullptr;
  return head;
}

// The server frees what a connection made when it closes; the canvases on
// it keep only their memory to free.
void OnDisplayClose(Display* display) {
  for (XShmCanvas::X* x = CanvasList(); x != nullptr; x = x->next)
    if (x->display == display) x->display = nullptr;
}

// A server on this machine: one reached over the network would attach a
// segment of its own machine's under the same number.
bool IsLocal(Display* display) {
  const char* name = DisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// The pixel layout the program's picture has: 32 bits, blue in the low byte.
// A direct-colour visual (a virtual server's default) takes the same pixels
// through its colour map, as SDL's own updates do.
bool TakesBgrx(Display* display, const XWindowAttributes& a) {
  const Visual* v = a.visual;
  return a.depth == 24 && v != nullptr && (v->c_class == TrueColor || v->c_class == DirectColor) &&
         v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
         ImageByteOrder(display) == LSBFirst;
}

// The server attaches the segment; false (and nothing attached) when it
// cannot, as a server in another namespace or without access cannot.
bool Attach(Display* display, XShmSegmentInfo* segment) {
  const host::PassXErrors refusal(display);
  const bool sent = XShmAttach(display, segment) != 0;
  XSync(display, False);
  return sent && !refusal.Met();
}

// Whether the server has carried out the request numbered `serial`. Xlib
// notes the number of the last request the server carried out from every
// event, reply and error it reads from the connection, whoever reads it:
// the wait below, or SDL's pump, which takes the completion of a Put for a
// window system event of the program's window and passes it on as such.
bool CarriedOut(Display* display, unsigned long serial) {
  return static_cast<long>(LastKnownRequestProcessed(display) - serial) >= 0;
}

}  // namespace

bool XShmCanvas::Fits(SDL_Window* window, int width, int height) const {
  return x_ != nullptr && x_->display != nullptr && !g_disabled && window == window_ && width == width_ &&
         height == height_;
}

bool XShmCanvas::Fit(SDL_Window* window, int width, int height) {
  if (Fits(window, width, height)) return true;
  Release();
  if (g_disabled) return false;
  // Asking costs round trips to the server: a window refused once is not
  // asked about again at the same size.
  if (window == refused_.window && width == refused_.width && height == refused_.height) return false;
  if (Make(window, width, height)) return true;
  refused_ = Refusal{window, width, height};
  return false;
}

bool XShmCanvas::Make(SDL_Window* window, int width, int height) {
  if (window == nullptr || width <= 0 || height <= 0) return false;
  // Another program's window is drawn into through SDL, which knows its
  // visual, and whose updates wait for the server to find it gone.
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FOREIGN) != 0) return false;
  const host::XWindowOf x11 = host::X11WindowOf(window);
  Display* display = x11.display;
  XWindowAttributes attributes;
  if (display == nullptr || !IsLocal(display) || XShmQueryExtension(display) == 0 ||
      XGetWindowAttributes(display, x11.window, &attributes) == 0 ||
      !TakesBgrx(display, attributes))
    return false;

  auto x = std::make_unique<X>();
  x->display = display;
  x->window = x11.window;
  x->image = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &x->segment,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (x->image == nullptr) return false;
  if (x->image->bits_per_pixel != 32 || x->image->bytes_per_line != width * 4) {
    XDestroyImage(x->image);
    return false;
  }
  const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
  x->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* memory = x->segment.shmid >= 0 ? shmat(x->segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (memory == reinterpret_cast<void*>(-1)) {
    if (x->segment.shmid >= 0) shmctl(x->segment.shmid, IPC_RMID, nullptr);
    XDestroyImage(x->image);
    return false;
  }
  x->segment.shmaddr = x->image->data = static_cast<char*>(memory);
  x->segment.readOnly = True;
  const bool attached = Attach(display, &x->segment);
  // Marked for removal now, the segment goes when the last of us and the
  // server lets it go, even if this program ends abruptly.
  shmctl(x->segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    x->image->data = nullptr;
    XDestroyImage(x->image);
    shmdt(memory);
    return false;
  }
  x->gc = XCreateGC(display, x->window, 0, nullptr);
  CallOnClose(display, OnDisplayClose);
  x->next = CanvasList();
  CanvasList() = x.get();
  x_ = x.release();
  window_ = window;
  width_ = width;
  height_ = height;
  pixels_ = static_cast<uint32_t*>(memory);  // new segments are zeroed: black
  return true;
}

void XShmCanvas::Release() {
  if (x_ == nullptr) return;
  for (X** link = &CanvasList(); *link != nullptr; link = &(*link)->next)
    if (*link == x_) {
      *link = x_->next;
      break;
    }
  if (x_->display != nullptr) {
    XShmDetach(x_->display, &x_->segment);
    XFreeGC(x_->display, x_->gc);
  }
  // The server keeps its own attachment until it has read what it was
  // given; this only lets go of ours.
  x_->image->data = nullptr;
  XDestroyImage(x_->image);
  shmdt(x_->segment.shmaddr);
  delete x_;
  x_ = nullptr;
  window_ = nullptr;
  width_ = height_ = 0;
  pixels_ = nullptr;
  put_outstanding_ = false;
}

void XShmCanvas::Put(const SDL_Rect* rects, int count) {
  if (x_ == nullptr || x_->display == nullptr || count <= 0) return;
  // The server carries out a connection's requests in order, so the last
  // Put carried out means the others were: only the last asks for its
  // completion (which the server sends at its end, so the connection has
  // something to read while a Put is outstanding).
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    put_serial_ = NextRequest(x_->display);
    XShmPutImage(x_->display, x_->window, x_->gc, x_->image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h), i == count - 1 ? True : False);
  }
  put_outstanding_ = true;
  XFlush(x_->display);
}

void XShmCanvas::WaitForServer() {
  put_outstanding_ = false;
  Display* display = x_ != nullptr ? x_->display : nullptr;
  if (display == nullptr || CarriedOut(display, put_serial_) || ConnectionBroken(display)) return;
  if (g_wait_hook != nullptr) g_wait_hook();
  const Uint64 deadline = SDL_GetTicks64() + kServerAnswersWithinMs;
  for (;;) {
    ReadWhatCame(display);
    if (CarriedOut(display, put_serial_) || ConnectionBroken(display)) return;
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline) {
      ++g_waits_timed_out;
      return;
    }
    // Sleeps until the server sends something (what Xlib had buffered was
    // read just now).
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(deadline - now));
  }
}

void XShmCanvas::DisableForTest(bool disabled) { g_disabled = disabled; }
void XShmCanvas::OnWaitForTest(void (*hook)()) { g_wait_hook = hook; }
int XShmCanvas::WaitsTimedOutForTest() { return g_waits_timed_out; }

}  // namespace host
