#include "host/window/w32wndinternal.h"

#include <SDL.h>

#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/window/EndRequest.h"
#include "host/window/WindowFullScreen.h"
#include "host/window/XFullScreen.h"
#include "host/window/XWindowOf.h"
#include "host/window/XWorkArea.h"
#include "host/window/w32active.h"
#include "host/window/w32wndrecords.h"
#include "host/window/w32xwait.h"

namespace host {
namespace {

// Queue hooks.

// Any SDL window of the program's, for the window system's connection.
SDL_Window* AnySdlWindow() {
  std::lock_guard<std::mutex> lock(State().mutex);
  for (auto& [hwnd, w] : State().windows)
    if (w->sdl != nullptr) return w->sdl;
  return nullptr;
}

// Mutter's compositor may go on showing an old image of a window whose
// size or full screen just changed, taking in only what is drawn later: a
// black screen but for what the game drew since, while the window itself
// holds the whole picture, and nothing the game draws on a still screen (a
// dialog) would mend it. Nothing reaches the program when that happens (no
// Expose, no size change), with the compositor bypassed in full screen or
// not; kwin and xfwm4 were never seen to. So under mutter the whole
// picture is shown again a few times over the seconds a loaded compositor
// may lag by, after each time the window system asked for it.
constexpr Uint64 kShowAgainAfterMs[] = {250, 1000, 3000, 8000};

bool ShowsStaleImages(SDL_Window* window) {
  const std::string name = WindowManagerName(window);
  return name == "Mutter" || name == "GNOME Shell";
}

void ShowAgainWhenDue() {
  const Uint64 now = SDL_GetTicks64();
  std::vector<HWND> due;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (auto& [hwnd, w] : State().windows)
      if (w->reshow_step >= 0 && now >= w->reshow_from + kShowAgainAfterMs[w->reshow_step])
        due.push_back(hwnd);
  }
  for (HWND hwnd : due) {
    WindowRec* w = Find(hwnd);
    if (w == nullptr) continue;
    if (++w->reshow_step == static_cast<int>(std::size(kShowAgainAfterMs))) w->reshow_step = -1;
    DrawTarget target;
    if (w->sdl != nullptr && w->visible && !w->minimized && !w->destroying && !EndRequested() &&
        GetDrawTarget(hwnd, &target))
      target.picture->ShowAll(target.sdl, target.viewport);
  }
}

void Pump() {
  host::EnsureVideo();
  // A request made before the first window exists (during the start-up)
  // waits for it.
  if (g_close_requested.load()) {
    std::vector<HWND> tops;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      for (auto& [hwnd, w] : State().windows)
        if (w->parent == nullptr) tops.push_back(hwnd);
    }
    if (!tops.empty() && g_close_requested.exchange(false))
      for (HWND hwnd : tops) PostMessageA(hwnd, WM_CLOSE, 0, 0);
  }
  // The window system is read once, then what it and other threads queued
  // is taken (SDL_PollEvent would read the window system again for every
  // event: a dozen reads a frame while the pointer moves).
  if (SDL_Window* any = AnySdlWindow(); host::PumpDue(any)) {
    host::PumpSdlEvents(any);
    host::NotePumped();
  }
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    host::TranslateEvent(event);
  host::CloseVanishedForeignWindows();
  host::AdvanceFullScreens();
  ShowAgainWhenDue();
}

bool SynthesizePaint(MSG* msg, HWND filter, bool) {
  WindowState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const DWORD thread = GetCurrentThreadId();
  for (auto& [hwnd, w] : state.windows) {
    if (w->thread != thread || !w->visible || w->minimized || IsEmpty(w->update)) continue;
    if (filter != nullptr && filter != hwnd) continue;
    *msg = MSG{hwnd, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    return true;
  }
  return false;
}

DWORD WindowThread(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w == nullptr ? 0 : w->thread;
}

LRESULT Dispatch(const MSG* msg) { return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam); }

void WaitForInput(DWORD milliseconds) {
  if (!host::EnsureVideo()) return;
  const int timeout = milliseconds == INFINITE ? 50 : static_cast<int>(milliseconds);
  if (!host::WaitForX11Input(AnySdlWindow(), timeout)) SDL_WaitEventTimeout(nullptr, timeout);
}

Uint32 WakeEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

void WakeMain() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event{};
  event.type = WakeEventType();
  SDL_PushEvent(&event);
  host::WakeInputWait();
}

}  // namespace

void InstallHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    host::QueueHooks hooks;
    hooks.pump = Pump;
    hooks.synthesize_paint = SynthesizePaint;
    hooks.window_thread = WindowThread;
    hooks.dispatch = Dispatch;
    hooks.retrieved = host::NoteRetrievedInput;
    hooks.wait_for_input = WaitForInput;
    hooks.wake_main = WakeMain;
    host::SetQueueHooks(hooks);
  });
}

void NoteWindowMoved(HWND hwnd, int x, int y) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || w->parent != nullptr || w->full.Stage() != fsWindowed) return;
  const RECT c = ClientArea(*w);
  const int dx = x - c.left, dy = y - c.top;
  w->outer = RECT{w->outer.left + dx, w->outer.top + dy, w->outer.right + dx, w->outer.bottom + dy};
  NoteWindowPlaced(*w);
  // The manager may publish the frame before it carries out the place asked.
  KeepCentred(*w);
}

void NoteFrameEvent(const SDL_SysWMmsg* message) {
  if (!FrameChangeEvent(message)) return;
  std::vector<HWND> placed;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (auto& [hwnd, w] : State().windows)
      if (w->centred || w->full.Stage() == fsCovering) placed.push_back(hwnd);
  }
  // A manager taking its frame off a window covering the monitor may leave
  // the window's own area where the frame was: it is put over the monitor
  // again unless it stands there.
  for (HWND hwnd : placed) {
    WindowRec* w = Find(hwnd);
    if (w == nullptr) continue;
    if (w->full.Stage() == fsCovering)
      SyncSdlGeometry(*w);
    else
      KeepCentred(*w);
  }
}

bool GetDrawTarget(HWND hwnd, DrawTarget* target) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return false;
  RECT c = ClientArea(*w);
  *target = DrawTarget{};
  target->width = Width(c);
  target->height = Height(c);
  while (w->parent != nullptr) {
    target->origin_x += c.left;
    target->origin_y += c.top;
    hwnd = w->parent;
    if ((w = Find(hwnd)) == nullptr) return false;
    c = ClientArea(*w);
  }
  if (w->sdl == nullptr) return false;
  const RECT area = PictureArea(hwnd, *w);
  target->origin_x -= area.left;
  target->origin_y -= area.top;
  target->sdl = w->sdl;
  target->viewport = ViewportOf(hwnd);
  w->picture.Resize(Width(area), Height(area));
  target->picture = &w->picture;
  return true;
}

bool TakeUpdateRect(HWND hwnd, RECT* rect) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr) return false;
  *rect = w->update;
  w->update = RECT{0, 0, 0, 0};
  return !IsEmpty(*rect);
}

HWND WindowFromSdl(Uint32 window_id) {
  SDL_Window* sdl = SDL_GetWindowFromID(window_id);
  if (sdl == nullptr) return nullptr;
  HWND hwnd = static_cast<HWND>(SDL_GetWindowData(sdl, "hwnd"));
  return Find(hwnd) != nullptr ? hwnd : nullptr;
}

Viewport ViewportOf(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || w->sdl == nullptr) return Viewport{};
  int sw = 0, sh = 0;
  SDL_GetWindowSize(w->sdl, &sw, &sh);
  const RECT area = PictureArea(hwnd, *w);
  return Viewport::Fit(sw, sh, Width(area), Height(area));
}

UINT ClassStyle(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  return w != nullptr ? w->cls->wc.style : 0;
}

void RefreshSurface(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  // A window on its way out is not shown again: it is being destroyed, or
  // the program has been asked to end (a screensaver daemon unmaps its
  // window as it sends SIGTERM, and a new surface and a whole scaled frame
  // would take longer than the rest of the end).
  if (w == nullptr || w->sdl == nullptr || w->destroying || EndRequested()) return;
  if (w->foreign) {
    // Its owner may have sized it; the picture follows, black where the
    // children leave it uncovered, as under the black class brush of a
    // window of our own.
    int width = 0, height = 0;
    SDL_GetWindowSize(w->sdl, &width, &height);
    w->outer.right = w->outer.left + width;
    w->outer.bottom = w->outer.top + height;
    for (HWND child : ChildrenOf(hwnd)) InvalidateRect(child, nullptr, FALSE);
  }
  DrawTarget target;
  if (!GetDrawTarget(hwnd, &target)) return;
  target.picture->ShowAll(target.sdl, target.viewport);
  if (ShowsStaleImages(w->sdl)) {
    w->reshow_step = 0;
    w->reshow_from = SDL_GetTicks64();
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

HWND AdoptForeignWindow(SDL_Window* sdl) {
  InstallHooks();
  // Its messages get the default handling: a close request lets it go (and
  // the program's windows in it), nothing else happens.
  static const ClassRec kForeignClass = [] {
    ClassRec rec{};
    rec.name = "foreign window";
    rec.wc.cbSize = sizeof rec.wc;
    rec.wc.lpfnWndProc = DefWindowProcA;
    rec.wc.lpszClassName = "foreign window";
    return rec;
  }();
  auto rec = std::make_unique<WindowRec>();
  rec->cls = &kForeignClass;
  rec->proc = DefWindowProcA;
  rec->style = WS_POPUP;
  rec->thread = GetCurrentThreadId();
  rec->visible = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
  rec->sdl = sdl;
  rec->foreign = true;
  if (const char* title = SDL_GetWindowTitle(sdl)) rec->title = title;
  int x = 0, y = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  rec->outer = RECT{x, y, x, y};
  HWND hwnd = reinterpret_cast<HWND>(rec.get());
  SDL_SetWindowData(sdl, "hwnd", hwnd);
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().windows[hwnd] = std::move(rec);
  }
  RefreshSurface(hwnd);
  return hwnd;
}

void Activate(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (old == hwnd) return;
  if (hwnd != nullptr && !IsIconic(hwnd)) ResumeExclusiveMode(hwnd);
  State().active = hwnd;
  NoteActiveWindow(hwnd);
  if (old != nullptr && Find(old) != nullptr) {
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                 reinterpret_cast<LPARAM>(hwnd));
    if (hwnd == nullptr) SendMessageA(old, WM_ACTIVATEAPP, FALSE, 0);
  }
  if (hwnd != nullptr && GetActiveWindow() == hwnd) {
    if (old == nullptr) SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  }
}

void RequestCloseAll() { g_close_requested = true; }

SDL_Window* BeginOwnDialog(HWND owner) {
  if (!IsMainThread()) return nullptr;
  if (WindowRec* w = Find(owner)) {
    while (w->parent != nullptr && Find(w->parent) != nullptr) w = Find(w->parent);
    if (w->sdl != nullptr) return w->sdl;
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  for (auto& [hwnd, w] : State().windows)
    if (w->parent == nullptr && OwnSdl(*w) != nullptr && w->visible && !w->minimized) return w->sdl;
  return nullptr;
}

namespace {

// Input that a window of the program's got while a dialog of its own was up
// (and the loss of the focus to the dialog), up to the focus's return.
bool CameWhileDialogWasUp(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
             WindowFromSdl(event.window.windowID) != nullptr;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

void EndOwnDialog(SDL_Window* window) {
  if (!IsMainThread() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  // What came while the program waited for the dialog waits in the queue.
  // The dialog's focus changes: the loss is the dialog's; the gain that
  // follows finds the window still active. Keys, clicks and the wheel on the
  // windows behind it: a modal dialog leaves them without input, so they are
  // dropped rather than acted on once it has closed (the pointer's moves
  // stay, to say where it is now). The focus that comes back to a window of
  // ours when the dialog closes marks its end in the queue: what follows it
  // (a click made at once, before the program came to read it) is the
  // player's next move, and stays.
  host::PumpSdlEvents(window != nullptr ? window : AnySdlWindow());
  struct FocusReturns {
    int total = 0;
    int seen = 0;
  } returns;
  SDL_FilterEvents(
      [](void* data, SDL_Event* event) {
        if (event->type == SDL_SYSWMEVENT && FocusCameIn(event->syswm.msg))
          ++static_cast<FocusReturns*>(data)->total;
        return 1;
      },
      &returns);
  SDL_FilterEvents(
      [](void* data, SDL_Event* event) {
        FocusReturns& focus = *static_cast<FocusReturns*>(data);
        if (event->type == SDL_SYSWMEVENT && FocusCameIn(event->syswm.msg)) ++focus.seen;
        const bool dialogOver = focus.total > 0 && focus.seen == focus.total;
        return dialogOver || !CameWhileDialogWasUp(*event) ? 1 : 0;
      },
      &returns);
  if (window != nullptr) SDL_RaiseWindow(window);
}

}  // namespace host
