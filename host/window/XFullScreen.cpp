/*
 * Carries full-screen, frame and raise requests to an X window manager and reads back how the
 * window stands. The public functions first look up the window's X connection; without one they
 * use SDL's calls and flags or return a fixed answer. With one, state is read from properties on
 * the root, on the manager's check window and on the window itself. Requests take one of two
 * paths, a message to the manager or a property written on the window, chosen by whether a manager
 * has taken it. No state is kept between calls, so answers reflect the server at that moment.
 */
#include "host/window/XFullScreen.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "host/window/Monitors.h"
#include "host/window/XErrors.h"
#include "host/window/XProperty.h"
#include "host/window/XWindowOf.h"
#include "host/window/XWorkArea.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {
namespace {

constexpr long kRemove = 0, kAdd = 1;
// Values of the first item of WM_STATE. A normally shown window has 1, which needs no name here
// because only the other two are tested.
constexpr long kWithdrawnState = 0, kIconicState = 3;
constexpr const char* kFullScreenAtom = "_NET_WM_STATE_FULLSCREEN";

// The window's WM_STATE, as its manager keeps it (Withdrawn when it has none).
long WmState(Display* display, Window window) {
  const Atom wm_state = XInternAtom(display, "WM_STATE", True);
  const std::vector<long> state = ReadProperty(display, window, wm_state, wm_state, 1);
  return state.empty() ? kWithdrawnState : state[0];
}

bool Mapped(Display* display, Window window) {
  XWindowAttributes attributes{};
  // If the window has gone, the error passes silently, the call returns 0 and the window counts as
  // not mapped.
  const PassXErrors window_may_have_gone(display);
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
}

// Not taken by a manager yet, nor mapped: the state it is mapped with is
// its own to write. A mapped window without a manager's WM_STATE has a
// manager that takes nothing, or none: a request is sent all the same.
bool NotTaken(Display* display, Window window) {
  // A minimised window is unmapped too, but its WM_STATE is 3 (Iconic), so it is not mistaken for
  // one the manager has yet to take.
  return WmState(display, window) == kWithdrawnState && !Mapped(display, window);
}

bool Covers(Display* display, Window window, const SDL_Rect& area) {
  SDL_Rect place{};
  const PassXErrors window_may_have_gone(display);
  return XPlaceOnScreen(display, window, &place) && RectWithin(area, place);
}

void SendState(Display* display, Window window, long action) {
  constexpr long kNormalSource = 1;
  // Zeroed first, so data.l[2] stays 0: the message changes one state and names no second one.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = action;
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, kFullScreenAtom, False));
  event.xclient.data.l[3] = kNormalSource;
  // Sent to the root with both substructure masks, since that is where a manager listens for such
  // requests; the window itself is named only inside the event.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask,
             &event);
}

// The state a window not mapped yet will be mapped with: SDL's own atoms
// in it (above, maximised) stay as they are.
void WriteState(Display* display, Window window, bool full) {
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom full_atom = XInternAtom(display, kFullScreenAtom, False);
  std::vector<long> atoms = ReadProperty(display, window, state, XA_ATOM);
  // Removing before adding keeps the atom from being listed twice. With {above, full screen}
  // stored, full = false writes {above}, and full = true writes the same two atoms again.
  atoms.erase(std::remove(atoms.begin(), atoms.end(), static_cast<long>(full_atom)), atoms.end());
  if (full) atoms.push_back(static_cast<long>(full_atom));
  XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

}  // namespace


namespace {

// The manager's live check window: the one the root names, which names
// itself (0 when there is none).
Window LiveCheckWindow(Display* display) {
  const Window named = NamedWindow(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
  // An ended manager can leave the root naming an id that is dead or that another window has since
  // been given. Requiring the window to name its own id rules out both.
  return named != 0 && NamedWindow(display, named, "_NET_SUPPORTING_WM_CHECK") == named ? named : 0;
}

}  // namespace

bool FullScreenManaged(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  return x.display == nullptr || LiveCheckWindow(x.display) != 0;
}

std::string WindowManagerName(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) return {};
  const Window check = LiveCheckWindow(x.display);
  return check != 0 ? ReadTextProperty(x.display, check, "_NET_WM_NAME") : std::string();
}

// Reads the root's list as it stands, even one left by a manager that ended, so
// ReadFullScreenFacts asks FullScreenManaged first.
bool FullScreenAdvertised(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  return x.display != nullptr &&
         ListsAtom(x.display, DefaultRootWindow(x.display), "_NET_SUPPORTED", kFullScreenAtom);
}

bool Iconic(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  return x.display != nullptr && WmState(x.display, x.window) == kIconicState;
}

bool Withdrawn(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  return x.display != nullptr && NotTaken(x.display, x.window);
}

FullScreenFacts ReadFullScreenFacts(SDL_Window* window, const SDL_Rect& monitor) {
  FullScreenFacts facts;
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) {
    facts.managed = facts.advertised = true;
    const Uint32 flags = window != nullptr ? SDL_GetWindowFlags(window) : 0;
    // SDL's desktop full-screen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test holds
    // for both kinds. A null window has flags 0 and is neither covering nor shown.
    facts.listed = facts.covers = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    facts.shown = (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
    return facts;
  }
  facts.managed = FullScreenManaged(window);
  facts.advertised = facts.managed && FullScreenAdvertised(window);
  // Without a live manager a leftover WM_STATE of Iconic is not believed.
  facts.iconic = facts.managed && Iconic(window);
  facts.listed = ListsAtom(x.display, x.window, "_NET_WM_STATE", kFullScreenAtom);
  facts.covers = Covers(x.display, x.window, monitor);
  XWindowAttributes attributes{};
  const PassXErrors window_may_have_gone(x.display);
  // Stricter than Mapped: a window mapped inside an unmapped frame is IsUnviewable, which Mapped
  // accepts but which does not count as shown.
  facts.shown = XGetWindowAttributes(x.display, x.window, &attributes) != 0 && attributes.map_state == IsViewable;
  return facts;
}

void AskFullScreen(SDL_Window* window, bool full, SDL_Point windowed) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) {
    if (window != nullptr) SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // The size is freed before the request and fixed again only after the one to leave; in the other
  // order the manager could meet the request while the window still cannot be sized.
  if (full) FixWindowSize(window, false, windowed);
  // A hidden window gets the property, while a minimised or mapped one gets the message, because
  // once a manager has taken a window it keeps _NET_WM_STATE itself.
  if (NotTaken(x.display, x.window))
    WriteState(x.display, x.window, full);
  else
    SendState(x.display, x.window, full ? kAdd : kRemove);
  if (!full) FixWindowSize(window, true, windowed);
  XFlush(x.display);
}

void AskFrame(SDL_Window* window, bool framed) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) {
    if (window != nullptr) SDL_SetWindowBordered(window, framed ? SDL_TRUE : SDL_FALSE);
    return;
  }
  // The window manager hints of the Motif toolkit, which every manager
  // reads: flags (decorations given), functions, decorations, input mode,
  // status.
  constexpr long kDecorationsGiven = 1L << 1;
  // Items of format 32 are passed to Xlib as longs, also where a long has 64 bits. Framed gives
  // {2, 0, 1, 0, 0} and frameless {2, 0, 0, 0, 0}; the flag 2 marks only the decorations item as
  // meant.
  const long hints[5] = {kDecorationsGiven, 0, framed ? 1 : 0, 0, 0};
  const Atom motif = XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(x.display, x.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(x.display);
}

void RaiseWithoutActivating(SDL_Window* window) {
  const XWindowOf x = X11WindowOf(window);
  if (x.display == nullptr) {
    if (window != nullptr) SDL_RaiseWindow(window);
    return;
  }
  // For a managed window the server hands this to the manager as a request, so the manager has the
  // last word on the stacking.
  XRaiseWindow(x.display, x.window);
  XFlush(x.display);
}

unsigned long FullScreenEvent(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = message->msg.x11.event;
  switch (event.type) {
    case PropertyNotify: {
      Display* display = event.xproperty.display;
      const Atom atom = event.xproperty.atom;
      return atom == XInternAtom(display, "_NET_WM_STATE", False) || atom == XInternAtom(display, "WM_STATE", False)
                 ? event.xproperty.window
                 : 0;
    }
    case ConfigureNotify:
      // Taken from the event's own window member: when such an event is reported through a parent,
      // xany.window would be the parent instead.
      return event.xconfigure.window;
    case MapNotify:
      return event.xmap.window;
    case UnmapNotify:
      return event.xunmap.window;
    case ReparentNotify:
      return event.xreparent.window;
    default:
      return 0;
  }
}

}  // namespace host
