// qwm: a small window manager for tests. It manages the windows mapped on
// its display in the few ways the programs rely on a desktop's manager:
// mapping and focusing them, a caption above those that want a frame
// (_MOTIF_WM_HINTS), minimising (WM_CHANGE_STATE) and activation
// (_NET_ACTIVE_WINDOW), full screen (_NET_WM_STATE_FULLSCREEN) and pings
// (_NET_WM_PING). It can be told to carry full-screen requests out late or
// never while saying it takes them, as a loaded or a broken manager does.
//
//   qwm [--full-screen=obey|ignore|late:MS]
//       [--drop-full-screen=on-minimise|on-restore] [--ping=MS] [--log=FILE]
//
// --drop-full-screen makes it forget a window's full screen as it
// minimises it, or as it brings it back, as some managers do.
//
// It is ready once the root window names its check window, and runs until
// SIGTERM or SIGINT or until its display goes. The log gets a line for each
// full-screen request ("full-screen add 0x600003") and each carried out
// ("full-screen done add 0x600003"), each activation request ("activate
// 0x600003 source 1"), each answered ping ("ping 0x600003 12 ms") and, at
// the end, each ping left unanswered ("ping 0x600003 unanswered 1500 ms").
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCaption = 24;  // the height of the caption above a framed window

enum class FullScreenAnswer { kObey, kIgnore, kLate };
enum class Drop { kNever, kOnMinimise, kOnRestore };

// The defaults describe a well-behaved manager: full-screen requests are obeyed at once, no pings
// are sent and no log is kept. late_ms counts only with kLate.
struct Options {
  FullScreenAnswer full_screen = FullScreenAnswer::kObey;
  long late_ms = 0;
  Drop drop = Drop::kNever;
  long ping_ms = 0;
  std::string log;
};

// One record for each managed window, made at its first map request and kept until the window is
// destroyed. A withdrawal only clears the flags, so a window mapped again finds its record and its
// caption still there.
struct Client {
  Window window = 0;
  Window caption = 0;  // the frame's caption, above the window (0: none made)
  bool framed = true;
  bool full = false;
  bool iconic = false;
  bool mapped = false;
  int own_unmaps = 0;           // unmaps the manager made itself, not the client's withdrawal
  XRectangle saved{};           // the place before full screen
  long long full_due = 0;       // a late full-screen request: when it is carried out (0: none)
  bool full_due_on = false;
  long long ping_sent = 0;      // an unanswered ping: when it was sent (0: none)
};

// The signal handler does nothing but store this flag. Run tests it on every pass of its loop, so
// the manager ends normally and its destructor can still write the last log lines.
volatile sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

// Milliseconds on the monotonic clock, so setting the system time cannot upset delays or ping
// times. 12 s and 345000000 ns give 12345.
long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Start claims the root window and announces the manager, then Run handles events and timed work
// until it is told to stop. Handlers change a Client's flags first and then call Decorate,
// PublishState or PublishClients, which derive the caption and the published properties from those
// flags. The display is borrowed: the caller opens it before and closes it after the manager's
// life.
class Manager {
 public:
  Manager(Display* display, Options options) : d_(display), o_(std::move(options)) {
    root_ = DefaultRootWindow(d_);
    screen_w_ = DisplayWidth(d_, DefaultScreen(d_));
    screen_h_ = DisplayHeight(d_, DefaultScreen(d_));
    if (!o_.log.empty()) log_ = std::fopen(o_.log.c_str(), "a");
    // Line buffering lets a test read each entry while the manager still runs.
    if (log_ != nullptr) setvbuf(log_, nullptr, _IOLBF, 0);
  }
  ~Manager() {
    for (auto& [window, c] : clients_)
      if (c.ping_sent != 0) Log("ping 0x%lx unanswered %lld ms", window, NowMs() - c.ping_sent);
    if (log_ != nullptr) std::fclose(log_);
  }

  // Returns false when another client already manages the display. X lets only one client select
  // SubstructureRedirectMask on a root window, so the selection itself is the test. The error
  // handler must be in place first, and XSync waits until the server's refusal, if there is one,
  // has reached it.
  bool Start() {
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(d_, root_, SubstructureRedirectMask | SubstructureNotifyMask | PropertyChangeMask);
    XSync(d_, False);
    if (another_manager_) return false;
    // A window that is never mapped; it exists only to carry the properties by which clients
    // recognise a running manager.
    check_ = XCreateSimpleWindow(d_, root_, -10, -10, 1, 1, 0, 0, 0);
    std::vector<Atom> supported = {A("_NET_WM_STATE"), A("_NET_ACTIVE_WINDOW"), A("_NET_WM_PING"),
                                   A("_NET_FRAME_EXTENTS"), A("_NET_CLIENT_LIST"), A("_NET_WORKAREA")};
    supported.push_back(A("_NET_WM_STATE_FULLSCREEN"));
    SetAtoms(root_, "_NET_SUPPORTED", supported);
    // Xlib takes property data of format 32 as an array of long, even where long has 64 bits; an
    // array of 32-bit integers would be misread there.
    const long area[4] = {0, 0, screen_w_, screen_h_};
    XChangeProperty(d_, root_, A("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    const char name[] = "qwm";
    XChangeProperty(d_, check_, A("_NET_WM_NAME"), A("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), 3);
    // This comes after the other properties because the root's copy is the sign of readiness. The
    // check window gets its own copy first, so a client that follows the root's property finds a
    // window that already names itself.
    for (Window named : {check_, root_})
      XChangeProperty(d_, named, A("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&check_), 1);
    XSync(d_, False);
    return true;
  }

  // Each pass empties the event queue, carries out what has fallen due and then sleeps. Timed work
  // therefore sees the state left by all events read so far.
  void Run() {
    long long next_ping = o_.ping_ms > 0 ? NowMs() + o_.ping_ms : 0;
    while (g_stop == 0) {
      while (XPending(d_) > 0) {
        XEvent event;
        XNextEvent(d_, &event);
        Handle(event);
      }
      const long long now = NowMs();
      CarryOutLateRequests(now);
      if (next_ping != 0 && now >= next_ping) {
        Ping(now);
        // Counted from now and not from the planned time, so a delayed loop does not send several
        // rounds in a row.
        next_ping = now + o_.ping_ms;
      }
      // Requests wait in Xlib's buffer and poll does not send them, so they must be flushed before
      // sleeping.
      XFlush(d_);
      // The 20 ms limit wakes the loop without any X event, so late requests, pings and the stop
      // flag are noticed soon after they fall due.
      pollfd fd{ConnectionNumber(d_), POLLIN, 0};
      if (poll(&fd, 1, 20) > 0 && (fd.revents & (POLLHUP | POLLERR)) != 0) break;
    }
  }

 private:
  // Xlib's default handler ends the process. Here errors are dropped, because a client may destroy
  // its window at any moment while requests about it are still on their way. Xlib passes no object
  // to the handler, hence the static function and the static flag.
  static int IgnoreErrors(Display*, XErrorEvent* error) {
    // Selecting the root's redirection fails when another manager has it.
    if (error->request_code == 2 /* ChangeWindowAttributes */ && error->error_code == BadAccess)
      another_manager_ = true;
    return 0;
  }

  Atom A(const char* name) { return XInternAtom(d_, name, False); }

  // The attribute lets the compiler check the arguments against the format. Its positions are 2
  // and 3 because the hidden this pointer counts as the first.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (log_ == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    std::fputc('\n', log_);
  }

  // Replaces the whole property. The atoms are copied into longs for format 32; an empty list
  // leaves the property present with no items.
  void SetAtoms(Window window, const char* name, const std::vector<Atom>& atoms) {
    std::vector<long> items(atoms.begin(), atoms.end());
    XChangeProperty(d_, window, A(name), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
  }

  // Returns at most 64 items, and an empty list when the property is absent or has another type or
  // format, so callers need only check the size. Xlib delivers items of format 32 as longs, which
  // is why the data is read through long*.
  std::vector<long> Read(Window window, Atom property, Atom type) {
    std::vector<long> items;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, window, property, 0, 64, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        actual == type && format == 32 && data != nullptr)
      items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data != nullptr) XFree(data);
    return items;
  }

  // A frame is the default: only hints that say decorations are given, and give none, refuse it.
  // Hints starting 2, 0, 0 mean no frame; 0, 0, 0 or a missing property mean a frame.
  bool WantsFrame(Window window) {
    const std::vector<long> hints = Read(window, A("_MOTIF_WM_HINTS"), A("_MOTIF_WM_HINTS"));
    constexpr long kDecorationsGiven = 1L << 1;
    return hints.size() < 3 || (hints[0] & kDecorationsGiven) == 0 || hints[2] != 0;
  }

  bool StatesFullScreen(Window window) {
    for (long atom : Read(window, A("_NET_WM_STATE"), XA_ATOM))
      if (static_cast<Atom>(atom) == A("_NET_WM_STATE_FULLSCREEN")) return true;
    return false;
  }

  // The position is relative to the parent. Windows are not reparented into a frame here, so for a
  // top-level window it is the place on the screen. If the window is gone the result is all zeros,
  // so callers that resize from it raise the size to at least 1.
  XRectangle Geometry(Window window) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(d_, window, &root, &x, &y, &w, &h, &border, &depth);
    return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
                      static_cast<unsigned short>(h)};
  }

  void Handle(XEvent& e) {
    switch (e.type) {
      case MapRequest:
        OnMapRequest(e.xmaprequest.window);
        break;
      case ConfigureRequest:
        OnConfigureRequest(e.xconfigurerequest);
        break;
      case ClientMessage:
        OnClientMessage(e.xclient);
        break;
      case PropertyNotify:
        // The lookup comes first because clients_[...] would insert an empty record for an unknown
        // window, and the root's own property changes arrive here too.
        if (clients_.count(e.xproperty.window) != 0 && e.xproperty.atom == A("_MOTIF_WM_HINTS")) {
          Client& c = clients_[e.xproperty.window];
          c.framed = WantsFrame(c.window);
          Decorate(c);
        }
        break;
      case UnmapNotify:
        OnUnmap(e.xunmap);
        break;
      case DestroyNotify:
        Forget(e.xdestroywindow.window);
        break;
      default:
        break;
    }
  }

  // Serves both a first mapping and the return of a minimised window; activation calls it directly
  // for the latter. With redirection selected, a client's own map request only produces this
  // event, so the window stays hidden until XMapWindow is called here.
  void OnMapRequest(Window window) {
    auto found = clients_.find(window);
    if (found == clients_.end()) {
      Client c;
      c.window = window;
      c.framed = WantsFrame(window);
      // StructureNotifyMask brings unmaps reported on the window itself, the ones OnUnmap counts.
      XSelectInput(d_, window, PropertyChangeMask | StructureNotifyMask);
      found = clients_.emplace(window, c).first;
      // A window may ask for full screen before it is first mapped, by setting the property. That
      // goes through AskFull like any later request, so the ignore and late modes apply to it as
      // well.
      if (StatesFullScreen(window)) {
        Log("full-screen add 0x%lx", window);
        AskFull(found->second, true);
      }
    }
    Client& c = found->second;
    // Must run before iconic is cleared, since that flag is what tells a return from a first
    // mapping.
    if (c.iconic && o_.drop == Drop::kOnRestore) SetFull(c, false);
    c.iconic = false;
    c.mapped = true;
    XMapWindow(d_, window);
    SetWmState(c, NormalState);
    Decorate(c);
    XSetInputFocus(d_, window, RevertToPointerRoot, CurrentTime);
    PublishClients();
  }

  void OnConfigureRequest(const XConfigureRequestEvent& r) {
    auto found = clients_.find(r.window);
    if (found != clients_.end() && found->second.full) {
      // A full-screen window stays over the screen.
      SendConfigure(found->second.window);
      return;
    }
    // value_mask says which fields the client set, so the others can be copied without effect.
    // Windows not yet managed pass through here too, as clients often place a window before
    // mapping it.
    XWindowChanges changes{};
    changes.x = r.x;
    changes.y = r.y;
    changes.width = r.width;
    changes.height = r.height;
    changes.border_width = r.border_width;
    changes.sibling = r.above;
    changes.stack_mode = r.detail;
    XConfigureWindow(d_, r.window, static_cast<unsigned>(r.value_mask), &changes);
    if (found != clients_.end()) Decorate(found->second);
  }

  void OnClientMessage(const XClientMessageEvent& m) {
    auto found = clients_.find(m.window);
    if (m.message_type == A("_NET_WM_STATE") && found != clients_.end()) {
      const Atom full = A("_NET_WM_STATE_FULLSCREEN");
      if (static_cast<Atom>(m.data.l[1]) != full && static_cast<Atom>(m.data.l[2]) != full) return;
      Client& c = found->second;
      // Action 1 adds, 2 toggles and 0 removes. A toggle on a window already full gives on =
      // false, which is logged and handled as a remove.
      const bool on = m.data.l[0] == 1 || (m.data.l[0] == 2 && !c.full);
      Log("full-screen %s 0x%lx", on ? "add" : "remove", c.window);
      AskFull(c, on);
    } else if (m.message_type == A("WM_CHANGE_STATE") && found != clients_.end() && m.data.l[0] == IconicState) {
      Iconify(found->second);
    } else if (m.message_type == A("_NET_ACTIVE_WINDOW") && found != clients_.end()) {
      Log("activate 0x%lx source %ld", m.window, m.data.l[0]);
      if (found->second.iconic) OnMapRequest(m.window);
      XRaiseWindow(d_, m.window);
      XSetInputFocus(d_, m.window, RevertToPointerRoot, CurrentTime);
    } else if (m.message_type == A("WM_PROTOCOLS") && static_cast<Atom>(m.data.l[0]) == A("_NET_WM_PING")) {
      // A client answers a ping by sending the message back to the root window, so m.window is not
      // the client's; the third data item names the window that was pinged.
      auto pinged = clients_.find(static_cast<Window>(m.data.l[2]));
      if (pinged == clients_.end() || pinged->second.ping_sent == 0) return;
      Log("ping 0x%lx %lld ms", pinged->first, NowMs() - pinged->second.ping_sent);
      pinged->second.ping_sent = 0;
    }
  }

  void OnUnmap(const XUnmapEvent& u) {
    auto found = clients_.find(u.window);
    // The same unmap is also reported through the root window; taking only the window's own report
    // counts each one once.
    if (found == clients_.end() || u.event != u.window) return;
    Client& c = found->second;
    // Iconify raises the count to 1 and its UnmapNotify brings it back to 0, leaving the flags
    // alone. A real unmap that finds the count at 0 came from the client.
    if (c.own_unmaps > 0 && !u.send_event) {
      --c.own_unmaps;
      return;
    }
    // The client withdrew its window.
    c.mapped = c.iconic = c.full = false;
    if (c.caption != 0) XUnmapWindow(d_, c.caption);
    XDeleteProperty(d_, c.window, A("WM_STATE"));
    XDeleteProperty(d_, c.window, A("_NET_WM_STATE"));
    XDeleteProperty(d_, c.window, A("_NET_FRAME_EXTENTS"));
    PublishClients();
  }

  // A destruction is reported both on the window and through the root, so the second report finds
  // no record and returns. The caption is a separate child of the root and does not vanish with
  // the client's window, so it is destroyed here.
  void Forget(Window window) {
    auto found = clients_.find(window);
    if (found == clients_.end()) return;
    if (found->second.caption != 0) XDestroyWindow(d_, found->second.caption);
    clients_.erase(found);
    PublishClients();
  }

  // In late mode a newer request replaces a waiting one and restarts the delay. With late:500, an
  // add at 1000 followed by a remove at 1200 leaves only the remove, due at 1700, which then
  // changes nothing on a window that never became full.
  void AskFull(Client& c, bool on) {
    switch (o_.full_screen) {
      case FullScreenAnswer::kObey:
        SetFull(c, on);
        break;
      case FullScreenAnswer::kIgnore:
        break;
      case FullScreenAnswer::kLate:
        c.full_due = NowMs() + o_.late_ms;
        c.full_due_on = on;
        break;
    }
  }

  void CarryOutLateRequests(long long now) {
    for (auto& [window, c] : clients_)
      if (c.full_due != 0 && now >= c.full_due) {
        c.full_due = 0;
        SetFull(c, c.full_due_on);
      }
  }

  void SetFull(Client& c, bool on) {
    // Besides saving work, this protects the saved place: a second add would otherwise store the
    // full-screen size as the place to return to.
    if (on == c.full) return;
    if (on) {
      c.saved = Geometry(c.window);
      c.full = true;
      XMoveResizeWindow(d_, c.window, 0, 0, static_cast<unsigned>(screen_w_), static_cast<unsigned>(screen_h_));
      XRaiseWindow(d_, c.window);
    } else {
      c.full = false;
      XMoveResizeWindow(d_, c.window, c.saved.x, c.saved.y, std::max<unsigned>(c.saved.width, 1),
                        std::max<unsigned>(c.saved.height, 1));
    }
    Log("full-screen done %s 0x%lx", on ? "add" : "remove", c.window);
    PublishState(c);
    Decorate(c);
  }

  void Iconify(Client& c) {
    // Unmapping a hidden window produces no event, so counting it would leave own_unmaps too high
    // and a later withdrawal would be taken for the manager's own unmap.
    if (c.iconic || !c.mapped) return;
    if (o_.drop == Drop::kOnMinimise) SetFull(c, false);
    c.iconic = true;
    ++c.own_unmaps;
    XUnmapWindow(d_, c.window);
    SetWmState(c, IconicState);
    Decorate(c);
  }

  // The caption above a framed window that is shown and not full screen,
  // and the frame published for it.
  void Decorate(Client& c) {
    const bool shown = c.framed && c.mapped && !c.iconic && !c.full;
    const XRectangle g = Geometry(c.window);
    if (shown) {
      if (c.caption == 0) {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0x3050A0;
        c.caption = XCreateWindow(d_, root_, g.x, g.y - kCaption, g.width, static_cast<unsigned>(kCaption), 0,
                                  CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
      }
      // Run on every call so that the caption follows moves and resizes: a window at y 100 has its
      // caption at y 76.
      XMoveResizeWindow(d_, c.caption, g.x, g.y - kCaption, std::max<unsigned>(g.width, 1),
                        static_cast<unsigned>(kCaption));
      XMapRaised(d_, c.caption);
    } else if (c.caption != 0) {
      XUnmapWindow(d_, c.caption);
    }
    // The order is left, right, top, bottom. Zeros are written when no caption is shown, so a
    // client never reads the extents of a caption that has gone.
    const long extents[4] = {0, 0, shown ? kCaption : 0, 0};
    XChangeProperty(d_, c.window, A("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
  }

  // Callers set c.iconic first, because PublishState reads the flags and not the state passed
  // here. The second value is the icon window, of which there is none.
  void SetWmState(Client& c, long state) {
    const long value[2] = {state, 0};
    XChangeProperty(d_, c.window, A("WM_STATE"), A("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
    PublishState(c);
  }

  void PublishState(const Client& c) {
    std::vector<Atom> atoms;
    if (c.full) atoms.push_back(A("_NET_WM_STATE_FULLSCREEN"));
    if (c.iconic) atoms.push_back(A("_NET_WM_STATE_HIDDEN"));
    SetAtoms(c.window, "_NET_WM_STATE", atoms);
  }

  // Minimised windows stay in the list because mapped remains true for them. The order is that of
  // the window ids, not the order of mapping.
  void PublishClients() {
    std::vector<long> windows;
    for (auto& [window, c] : clients_)
      if (c.mapped) windows.push_back(static_cast<long>(window));
    XChangeProperty(d_, root_, A("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(windows.data()), static_cast<int>(windows.size()));
  }

  // Tells a client its actual geometry when its configure request was not carried out. The server
  // sends no event for an unchanged window, and a client waiting for an answer would go on
  // waiting.
  void SendConfigure(Window window) {
    const XRectangle g = Geometry(window);
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = e.xconfigure.window = window;
    e.xconfigure.x = g.x;
    e.xconfigure.y = g.y;
    e.xconfigure.width = g.width;
    e.xconfigure.height = g.height;
    XSendEvent(d_, window, False, StructureNotifyMask, &e);
  }

  bool TakesPings(Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool takes = false;
    if (XGetWMProtocols(d_, window, &protocols, &count) != 0) {
      for (int i = 0; i < count; ++i) takes = takes || protocols[i] == A("_NET_WM_PING");
      XFree(protocols);
    }
    return takes;
  }

  // At most one ping is outstanding for each window. A client that hangs gets no more until it
  // answers, and the first one's time is kept so that the destructor can report how long it went
  // unanswered.
  void Ping(long long now) {
    for (auto& [window, c] : clients_) {
      if (!c.mapped || c.ping_sent != 0 || !TakesPings(window)) continue;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = window;
      e.xclient.message_type = A("WM_PROTOCOLS");
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(A("_NET_WM_PING"));
      e.xclient.data.l[1] = CurrentTime;
      e.xclient.data.l[2] = static_cast<long>(window);
      // With an empty event mask the server delivers the event to the client that created the
      // window, whatever events it selected.
      XSendEvent(d_, window, False, NoEventMask, &e);
      c.ping_sent = now;
    }
  }

  static bool another_manager_;
  Display* d_;
  Options o_;
  Window root_ = 0, check_ = 0;
  long screen_w_ = 0, screen_h_ = 0;
  std::FILE* log_ = nullptr;
  std::map<Window, Client> clients_;
};

bool Manager::another_manager_ = false;

// Fails on the first unknown argument; when an option is repeated the last one counts. atol gives
// 0 for text that is not a number, so "--ping=x" means no pings.
bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--full-screen=obey") {
      o->full_screen = FullScreenAnswer::kObey;
    } else if (arg == "--full-screen=ignore") {
      o->full_screen = FullScreenAnswer::kIgnore;
    } else if (arg.rfind("--full-screen=late:", 0) == 0) {
      o->full_screen = FullScreenAnswer::kLate;
      // 19 is the length of "--full-screen=late:", so "--full-screen=late:250" gives 250.
      o->late_ms = std::atol(arg.c_str() + 19);
    } else if (arg == "--drop-full-screen=on-minimise") {
      o->drop = Drop::kOnMinimise;
    } else if (arg == "--drop-full-screen=on-restore") {
      o->drop = Drop::kOnRestore;
    } else if (arg.rfind("--ping=", 0) == 0) {
      o->ping_ms = std::atol(arg.c_str() + 7);
    } else if (arg.rfind("--log=", 0) == 0) {
      o->log = arg.substr(6);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: qwm [--full-screen=obey|ignore|late:MS] "
                 "[--drop-full-screen=on-minimise|on-restore] [--ping=MS] [--log=FILE]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "qwm: cannot open the display\n");
    return 1;
  }
  signal(SIGTERM, Stop);
  signal(SIGINT, Stop);
  {
    // The inner block ends the manager's life, and with it the log, before the display it borrows
    // is closed.
    Manager manager(display, options);
    if (!manager.Start()) {
      std::fprintf(stderr, "qwm: another window manager runs on the display\n");
      return 1;
    }
    manager.Run();
  }
  XCloseDisplay(display);
  return 0;
}
