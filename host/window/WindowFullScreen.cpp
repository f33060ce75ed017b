#include "host/window/WindowFullScreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/window/Monitors.h"
#include "host/window/XFullScreen.h"
#include "host/window/XPointer.h"
#include "host/window/w32active.h"
#include "host/window/w32wndinternal.h"
#include "host/window/w32wndrecords.h"

namespace host {
namespace {

SDL_Point ClientSize(const WindowRec& w) {
  const RECT c = ClientArea(w);
  return SDL_Point{Width(c), Height(c)};
}

// The facts as the program sees them too: a window it has minimised or
// hidden is not shown, whatever the manager has done with it yet.
FullScreenFacts Facts(const WindowRec& w) {
  FullScreenFacts facts = ReadFullScreenFacts(w.sdl, w.monitor);
  facts.shown = facts.shown && w.visible && !w.minimized;
  return facts;
}

// With QUORVEL_DEBUG set, each change of stage goes to the standard error,
// which the whole-program tests keep.
void Trace(FullScreenStage from, FullScreenStage to) {
  static const bool tracing = [] {
    const char* value = std::getenv("QUORVEL_DEBUG");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
  }();
  if (tracing && from != to) std::fprintf(stderr, "host: full screen %s -> %s\n", StageName(from), StageName(to));
}

// Frameless whatever the window had: one never given a frame of its own
// may still be framed by a manager that reads no hints.
void Cover(HWND hwnd, WindowRec& w) {
  AskFrame(w.sdl, false);
  w.framed = false;
  SyncSdlGeometry(w);
  RaiseWithoutActivating(w.sdl);
  ReportPointerAgain(w.sdl);
  RefreshSurface(hwnd);
}

void Carry(HWND hwnd, const FullScreenActions& actions) {
  for (FullScreenAction action : actions) {
    WindowRec* w = Find(hwnd);
    if (w == nullptr || OwnSdl(*w) == nullptr) return;
    switch (action) {
      case faAskFull:
      case faAskWindowed:
        AskFullScreen(w->sdl, action == faAskFull, ClientSize(*w));
        break;
      case faCover:
        Cover(hwnd, *w);
        break;
      case faUncover:
        ApplyFrame(*w);
        break;
      case faPlaceWindowed:
        // A window left behind by a switch to another program keeps the
        // place its manager gives back, and is placed when shown again:
        // placing it now would raise it behind the player's back.
        if (GetActiveWindow() == hwnd || !FullScreenManaged(w->sdl)) SyncSdlGeometry(*w);
        ReportPointerAgain(w->sdl);
        RefreshSurface(hwnd);
        break;
    }
  }
}

// Hands the window's state the facts, with the program's wish when it has
// one, and carries out what it decides.
void Drive(HWND hwnd, const bool* wish) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || OwnSdl(*w) == nullptr) return;
  const FullScreenStage before = w->full.Stage();
  const FullScreenFacts facts = Facts(*w);
  const uint64_t now = SDL_GetTicks64();
  const FullScreenActions actions = wish != nullptr ? w->full.Want(*wish, facts, now) : w->full.Note(facts, now);
  Trace(before, w->full.Stage());
  Carry(hwnd, actions);
}

}  // namespace

bool SetDesktopFullScreen(HWND hwnd, bool on) {
  WindowRec* w = Find(hwnd);
  if (w == nullptr || OwnSdl(*w) == nullptr) return false;
  if (w->full.Wanted() == on) return true;
  // The monitor's bounds as they are now (monitors come and go).
  if (on) w->monitor = MonitorBounds(MonitorOfRect(w->monitor));
  Drive(hwnd, &on);
  return true;
}

void NoteFullScreenEvent(const SDL_SysWMmsg* message) {
  const unsigned long xid = FullScreenEvent(message);
  if (xid == 0) return;
  HWND told = nullptr;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (auto& [hwnd, w] : State().windows)
      if (w->parent == nullptr && w->xid == xid && w->full.Stage() != fsWindowed) told = hwnd;
  }
  if (told != nullptr) Drive(told, nullptr);
}

void AdvanceFullScreens() {
  const uint64_t now = SDL_GetTicks64();
  std::vector<HWND> due;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    for (auto& [hwnd, w] : State().windows)
      if (w->full.Deadline() != 0 && now >= w->full.Deadline()) due.push_back(hwnd);
  }
  for (HWND hwnd : due) Drive(hwnd, nullptr);
}

void PrepareFullScreenForMap(WindowRec& w) {
  if (OwnSdl(w) == nullptr || !w.full.Wanted() || w.full.Stage() == fsCovering || !Withdrawn(w.sdl)) return;
  AskFullScreen(w.sdl, true, ClientSize(w));
}

void NoteFullScreenShowing(HWND hwnd) {
  WindowRec* w = Find(hwnd);
  if (w != nullptr && w->full.Stage() != fsWindowed) Drive(hwnd, nullptr);
}

void NoteWindowPlaced(WindowRec& w) {
  if (w.full.Stage() != fsWindowed) return;
  const RECT c = ClientArea(w);
  w.monitor = MonitorBounds(MonitorOfRect(SDL_Rect{c.left, c.top, Width(c), Height(c)}));
}

void ApplyFrame(WindowRec& w) {
  if (OwnSdl(w) == nullptr) return;
  const bool covering = w.full.Stage() == fsCovering;
  const bool framed = HasCaption(w.style) && !covering;
  if (framed == w.framed) return;
  if (!framed && !covering && w.visible && FullScreenManaged(w.sdl)) return;
  AskFrame(w.sdl, framed);
  w.framed = framed;
}

}  // namespace host
