// Other programs' windows that the screensaver draws into: a settings
// panel's preview area, an X screensaver's window, the root window. On X11
// only: SDL wraps the window, and we ask the X server to tell us when it is
// uncovered, sized or destroyed. Drawing may still reach it after its owner
// destroyed it; the X errors that follow are expected, and they too tell us
// that it has gone.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "host/test/w32test_window.h"
#include "host/window/XWindowOf.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xlib.h>

namespace {

struct ForeignState {
  std::mutex mutex;
  std::map<unsigned long, HWND> windows;  // by X id; an entry may outlive its window
  std::set<unsigned long> known;          // every id ever taken in
  std::set<unsigned long> around;         // their owners' windows they lie in
  std::set<unsigned long> vanished;       // gone since the last pump
  bool one_has_gone = false;              // ever: some window taken in has gone
  std::map<unsigned long, unsigned long> covers;  // a given window's id: our window over its children
  unsigned long next_stand_in = 0xF0000000;  // above every X id
};

ForeignState& Foreign() {
  static ForeignState state;
  return state;
}

}  // namespace

namespace host {

// Errors about the windows we took in are theirs to cause once their owners
// destroyed them; the rest are the program's (XErrors.h). So is freeing a
// graphics context that SDL made for such a window: made after the window
// had gone, it never came to be, and SDL frees it as the program ends. Once
// one of them has gone, so is every error about a window, drawable or
// context: SDL goes on asking about the gone window with ids read from
// replies that failed (news of its size arriving after its end makes SDL ask
// for its parent, then translate through a parent it never got). Errors
// about the windows a window taken in lies in pass too: its owner closing
// (a settings panel) destroys them with it, and SDL, hearing late of the
// window's new size, translates its place through its parent.
bool ForeignWindowError(unsigned long resource, int error_code, int request_code) {
  constexpr int kFreeGcRequest = 60;  // X_FreeGC of the protocol
  ForeignState& state = Foreign();
  std::lock_guard<std::mutex> lock(state.mutex);
  const bool about_a_window = error_code == BadWindow || error_code == BadDrawable || error_code == BadGC;
  if (about_a_window && state.around.count(resource) != 0) return true;
  if (state.known.count(resource) != 0) {
    if (error_code == BadWindow || error_code == BadDrawable) {
      state.vanished.insert(resource);
      state.one_has_gone = true;
    }
    return true;
  }
  if (state.one_has_gone && about_a_window) return true;
  return !state.known.empty() && error_code == BadGC && request_code == kFreeGcRequest;
}

}  // namespace host

namespace {

bool UsingX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

HWND Registered(unsigned long id) {
  HWND hwnd = nullptr;
  {
    std::lock_guard<std::mutex> lock(Foreign().mutex);
    auto it = Foreign().windows.find(id);
    if (it != Foreign().windows.end()) hwnd = it->second;
  }
  return hwnd != nullptr && IsWindow(hwnd) ? hwnd : nullptr;
}

void Register(unsigned long id, HWND hwnd) {
  std::lock_guard<std::mutex> lock(Foreign().mutex);
  Foreign().windows[id] = hwnd;
}

// SDL's wrapper of the window, without the drop target SDL would otherwise
// announce on it: the window is not ours to change.
SDL_Window* Wrap(unsigned long id) {
  const Uint8 files = SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
  const Uint8 texts = SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  SDL_Window* sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(id)));
  SDL_EventState(SDL_DROPFILE, files);
  SDL_EventState(SDL_DROPTEXT, texts);
  return sdl;
}

// SDL wakes a wait for events with a message to the newest window it has;
// that must be one of ours, not another program's (which would get the
// message, or fail once it has gone). A hidden window made after the
// wrapper stays in front of it.
void KeepWakeupsHome() {
  static SDL_Window* home = nullptr;
  if (home != nullptr) SDL_DestroyWindow(home);
  home = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
}

// Asks to be told when the window is uncovered, sized or destroyed; its
// input stays with its owner. False when it has already gone.
bool Watch(SDL_Window* sdl, unsigned long id) {
  Display* display = host::X11WindowOf(sdl).display;
  XWindowAttributes attributes;
  if (display == nullptr || XGetWindowAttributes(display, id, &attributes) == 0) return false;
  XSelectInput(display, id, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

Display* DisplayOf(SDL_Window* sdl) { return host::X11WindowOf(sdl).display; }

// Notes the windows up to the root that the window `id` lies in, each
// before it is asked about, as its owner may destroy it meanwhile.
void NoteWindowsAround(Display* display, unsigned long id) {
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, id, &root, &parent, &children, &count) == 0) return;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) return;
    {
      std::lock_guard<std::mutex> lock(Foreign().mutex);
      if (!Foreign().around.insert(parent).second) return;
    }
    id = parent;
  }
}

// Anything drawn into a window is hidden where its children lie (an
// xterm's or a toolkit's window is mostly children). A window of ours,
// black, over them and covering the whole window, is drawn into instead; it
// follows the window's size (FollowCover) and goes with it. 0 when the
// window has no children (a screensaver's window, a settings panel's
// preview area) or is the root window, whose children are other programs'
// windows that drawing on the root is meant to stay under.
unsigned long CoverChildren(SDL_Window* wrapper, unsigned long id) {
  Display* display = DisplayOf(wrapper);
  if (display == nullptr) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, id, &root, &parent, &children, &count) == 0) return 0;
  if (children != nullptr) XFree(children);
  XWindowAttributes attributes;
  if (count == 0 || id == root || XGetWindowAttributes(display, id, &attributes) == 0) return 0;
  const Window cover = XCreateSimpleWindow(display, id, 0, 0, static_cast<unsigned>(std::max(attributes.width, 1)),
                                           static_cast<unsigned>(std::max(attributes.height, 1)), 0, 0, 0);
  if (cover == 0) return 0;
  XMapRaised(display, cover);
  XSync(display, False);
  return cover;
}

}  // namespace

HWND host::ForeignWindow(uint32_t x11_id) {
  if (x11_id == 0 || !EnsureVideo() || !UsingX11()) return nullptr;
  if (HWND known = Registered(x11_id)) return known;
  {
    std::lock_guard<std::mutex> lock(Foreign().mutex);
    Foreign().known.insert(x11_id);
  }
  SDL_Window* sdl = Wrap(x11_id);
  if (sdl == nullptr) return nullptr;
  if (!Watch(sdl, x11_id)) {
    SDL_DestroyWindow(sdl);
    return nullptr;
  }
  NoteWindowsAround(DisplayOf(sdl), x11_id);
  if (const unsigned long cover = CoverChildren(sdl, x11_id)) {
    // The given window's wrapper stays only to hear of its size and its end.
    SDL_Window* drawn = Wrap(cover);
    if (drawn == nullptr || !Watch(drawn, cover)) {
      if (drawn != nullptr) SDL_DestroyWindow(drawn);
      XDestroyWindow(DisplayOf(sdl), cover);
      SDL_DestroyWindow(sdl);
      return nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(Foreign().mutex);
      Foreign().known.insert(cover);
      Foreign().covers[x11_id] = cover;
    }
    KeepWakeupsHome();
    HWND hwnd = AdoptForeignWindow(drawn);
    Register(x11_id, hwnd);
    Register(cover, hwnd);
    return hwnd;
  }
  KeepWakeupsHome();
  HWND hwnd = AdoptForeignWindow(sdl);
  Register(x11_id, hwnd);
  return hwnd;
}

HWND GetDesktopWindow() {
  if (!host::EnsureVideo() || !UsingX11()) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  const Window root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return host::ForeignWindow(static_cast<uint32_t>(root));
}

namespace host {

void NoteForeignEvent(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message->msg.x11.event;
  if (event.type == ConfigureNotify) {
    // A covered window's cover takes its new size; the cover's own
    // notification then refits the picture.
    unsigned long cover = 0;
    {
      std::lock_guard<std::mutex> lock(Foreign().mutex);
      auto it = Foreign().covers.find(event.xconfigure.window);
      if (it != Foreign().covers.end()) cover = it->second;
    }
    if (cover != 0 && event.xconfigure.event == event.xconfigure.window)
      XResizeWindow(event.xconfigure.display, cover, static_cast<unsigned>(std::max(event.xconfigure.width, 1)),
                    static_cast<unsigned>(std::max(event.xconfigure.height, 1)));
    return;
  }
  if (event.type != DestroyNotify) return;
  std::lock_guard<std::mutex> lock(Foreign().mutex);
  if (Foreign().known.count(event.xdestroywindow.window) != 0) {
    Foreign().vanished.insert(event.xdestroywindow.window);
    Foreign().one_has_gone = true;
  }
}

void CloseVanishedForeignWindows() {
  std::set<unsigned long> vanished;
  {
    std::lock_guard<std::mutex> lock(Foreign().mutex);
    if (Foreign().vanished.empty()) return;
    vanished.swap(Foreign().vanished);
  }
  for (unsigned long id : vanished)
    if (HWND hwnd = Registered(id)) DestroyWindow(hwnd);
}

void ResetForeignWindows() {
  std::lock_guard<std::mutex> lock(Foreign().mutex);
  Foreign().windows.clear();
  Foreign().covers.clear();
  Foreign().vanished.clear();
}

}  // namespace host

namespace w32test {

HWND MakeForeignWindow(int width, int height, const char* caption) {
  if (!host::EnsureVideo()) return nullptr;
  SDL_Window* sdl = SDL_CreateWindow(caption, 0, 0, width, height, SDL_WINDOW_SHOWN);
  if (sdl == nullptr) return nullptr;
  HWND hwnd = host::AdoptForeignWindow(sdl);
  std::lock_guard<std::mutex> lock(Foreign().mutex);
  Foreign().windows[Foreign().next_stand_in++] = hwnd;
  return hwnd;
}

void VanishForeignWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Foreign().mutex);
  for (const auto& [id, window] : Foreign().windows)
    if (window == hwnd) Foreign().vanished.insert(id);
}

std::string ForeignWindowCaption(HWND hwnd) {
  host::DrawTarget target;
  return host::GetDrawTarget(hwnd, &target) ? SDL_GetWindowTitle(target.sdl) : std::string();
}

void ForeignWindowSize(HWND hwnd, int* width, int* height) {
  *width = *height = 0;
  host::DrawTarget target;
  if (host::GetDrawTarget(hwnd, &target)) SDL_GetWindowSize(target.sdl, width, height);
}

void ResizeForeignWindow(HWND hwnd, int width, int height) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) return;
  SDL_SetWindowSize(target.sdl, width, height);
  host::RefreshSurface(hwnd);
}

}  // namespace w32test
