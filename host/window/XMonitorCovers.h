#pragma once
// Black windows over the monitors that a full-screen window leaves
// uncovered, as a screensaver needs on several monitors: the other monitors
// go black, and input over them reaches the full-screen window as if it
// had come to it. Xlib's header stays out of here.

#include <SDL.h>

#include <functional>
#include <vector>

#include "host/window/Monitors.h"
#include "host/window/w32window.h"

typedef struct _XDisplay Display;  // as Xlib declares it

namespace host {

// The monitors a window standing at `window` leaves to cover: none unless
// it covers one of `monitors` wholly (it is full screen there); then each
// monitor it does not reach, in the order given.
std::vector<SDL_Rect> MonitorsToCover(const SDL_Rect& window, const std::vector<SDL_Rect>& monitors);

// Covers, on SDL's own X connection, the monitors that the top-level
// window `hwnd` leaves uncovered while it is full screen on one of them
// (MonitorsToCover), with one black override-redirect window each, above
// the other programs' windows and without a pointer. They follow the window
// (shown, hidden, minimised, moved, sized: SDL's window events and the
// server's events of its X window, its place read from the server) and the
// monitors (SDL's display events), and go when the window does or this
// object ends. Over a cover the pointer's moves, the buttons and the keys reach
// `hwnd` as WM_MOUSEMOVE (client coordinates of `hwnd`, off its client
// area), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN,
// WM_MOUSEWHEEL and WM_KEYDOWN, posted as the window's own input is; what
// the window makes of them is its business. Without an X window (another
// video driver) it does nothing. Main thread only.
class XMonitorCovers {
 public:
  using MonitorList = std::function<std::vector<SDL_Rect>()>;

  explicit XMonitorCovers(HWND hwnd, MonitorList monitors = AllMonitors);
  ~XMonitorCovers();
  XMonitorCovers(const XMonitorCovers&) = delete;
  XMonitorCovers& operator=(const XMonitorCovers&) = delete;

  // The places of the covers now, and their X windows, in the same order.
  std::vector<SDL_Rect> Places() const;
  std::vector<unsigned long> Windows() const;

 private:
  struct Cover {
    unsigned long window = 0;
    SDL_Rect place{};
  };

  static int SDLCALL Watch(void* self, SDL_Event* event);
  static void DisplayClosed(Display* display);
  bool WindowPlace(SDL_Rect* place) const;
  void Update();
  void Forward(const SDL_SysWMmsg* message);
  const Cover* CoverOf(unsigned long window) const;
  unsigned long MakeCover(const SDL_Rect& place);
  void DropAll();

  HWND hwnd_;
  unsigned long window_ = 0;  // the X window of the SDL window followed
  Uint32 windowId_ = 0;
  MonitorList monitors_;
  Display* display_ = nullptr;
  unsigned long blankCursor_ = 0;
  unsigned long bypassCompositor_ = 0;  // the atom _NET_WM_BYPASS_COMPOSITOR
  SDL_Rect windowPlace_{};              // where the window stood at the last look
  std::vector<Cover> covers_;
};

}  // namespace host
