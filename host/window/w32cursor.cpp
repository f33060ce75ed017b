#include "host/window/w32cursor.h"

#include <mutex>
#include <set>

#include "host/test/w32test_window.h"
#include "host/window/w32active.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

namespace {

struct CursorObj {
  bool arrow = false;
  SDL_Cursor* sdl = nullptr;
};

struct CursorState {
  std::mutex mutex;
  int display_count = 0;
  CursorObj arrow{true, nullptr};
  std::set<CursorObj*> loaded;  // cursors made from resources, until destroyed
  std::set<int> resources;
  CursorObj* current = nullptr;
  SDL_Window* applied_focus = nullptr;  // the pointer's window when `current` was last given to SDL
  bool clipped = false;
  RECT clip{};
  Uint32 confined = 0;  // the SDL window whose pointer is confined, 0 for none
};

CursorState& State() {
  static CursorState state;
  return state;
}

CursorObj* Lookup(HCURSOR cursor) {
  auto* obj = reinterpret_cast<CursorObj*>(cursor);
  CursorState& s = State();
  return obj == &s.arrow || s.loaded.count(obj) != 0 ? obj : nullptr;
}

// SDL defines a cursor it is given on every window and flushes the
// connection, even when it shows already; programs set theirs on every
// pointer move. A cursor shown already is given again only when the
// pointer is in another window (one made since may not show it yet).
void ApplyToSdl(CursorState& s, CursorObj* obj) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (obj == nullptr) return;  // no cursor: keep what SDL shows, the counter hides it
  if (obj->sdl != nullptr && SDL_GetCursor() == obj->sdl && SDL_GetMouseFocus() == s.applied_focus) return;
  if (obj->sdl == nullptr)
    obj->sdl = SDL_CreateSystemCursor(obj->arrow ? SDL_SYSTEM_CURSOR_ARROW : SDL_SYSTEM_CURSOR_HAND);
  if (obj->sdl != nullptr) SDL_SetCursor(obj->sdl);
  s.applied_focus = SDL_GetMouseFocus();
}

}  // namespace

int ShowCursor(BOOL show) {
  CursorState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.display_count += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(s.display_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return s.display_count;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  CursorState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
  if (instance == nullptr) {
    if (name == IDC_ARROW) return reinterpret_cast<HCURSOR>(&s.arrow);
    HostUnsupported("LoadCursorA", "system cursor other than the arrow");
    return nullptr;
  }
  if (instance != GetModuleHandleA(nullptr) || s.resources.count(id) == 0) return nullptr;
  auto* obj = new CursorObj;
  s.loaded.insert(obj);
  return reinterpret_cast<HCURSOR>(obj);
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  CursorObj* previous = s.current;
  s.current = Lookup(cursor);
  ApplyToSdl(s, s.current);
  return reinterpret_cast<HCURSOR>(previous);
}

BOOL DestroyCursor(HCURSOR cursor) {
  CursorState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  CursorObj* obj = Lookup(cursor);
  if (obj == nullptr) return FALSE;
  if (obj->arrow) return TRUE;
  if (s.current == obj) s.current = nullptr;
  if (obj->sdl != nullptr) SDL_FreeCursor(obj->sdl);
  s.loaded.erase(obj);
  delete obj;
  return TRUE;
}

namespace {

// A rectangle inside the client area of the active window confines the
// pointer there (while that window has the focus); anything else, the whole
// screen above all, lets it go.
void ConfineInSdl(const RECT* rect, Uint32& confined) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (SDL_Window* previous = confined != 0 ? SDL_GetWindowFromID(confined) : nullptr)
    SDL_SetWindowMouseRect(previous, nullptr);
  confined = 0;
  HWND hwnd = GetActiveWindow();
  host::DrawTarget target;
  if (rect == nullptr || hwnd == nullptr || !host::GetDrawTarget(hwnd, &target)) return;
  POINT corner{rect->left, rect->top};
  ScreenToClient(hwnd, &corner);
  const int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0 || corner.x < 0 || corner.y < 0 || corner.x + w > target.width ||
      corner.y + h > target.height)
    return;
  const RECT shown =
      target.viewport.Inside(RECT{target.origin_x + corner.x, target.origin_y + corner.y,
                                  target.origin_x + corner.x + w, target.origin_y + corner.y + h});
  const SDL_Rect area{shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top};
  if (SDL_SetWindowMouseRect(target.sdl, &area) == 0) confined = SDL_GetWindowID(target.sdl);
}

}  // namespace

BOOL ClipCursor(const RECT* rect) {
  CursorState& s = State();
  Uint32 confined;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clipped = rect != nullptr;
    if (rect != nullptr) s.clip = *rect;
    confined = s.confined;
  }
  ConfineInSdl(rect, confined);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.confined = confined;
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = host::PointerPosition();
  return TRUE;
}

namespace host {
void ResetCursor() {
  CursorState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (CursorObj* obj : s.loaded) {
    if (obj->sdl != nullptr) SDL_FreeCursor(obj->sdl);
    delete obj;
  }
  s.loaded.clear();
  s.resources.clear();
  s.display_count = 0;
  s.current = nullptr;
  s.applied_focus = nullptr;
  s.clipped = false;
  if (s.confined != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0)
    if (SDL_Window* window = SDL_GetWindowFromID(s.confined)) SDL_SetWindowMouseRect(window, nullptr);
  s.confined = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_ENABLE);
}
}  // namespace host

namespace w32test {

int CursorDisplayCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().display_count;
}

HCURSOR CurrentCursor() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return reinterpret_cast<HCURSOR>(State().current);
}

bool LastCursorClip(RECT* rect) {
  std::lock_guard<std::mutex> lock(State().mutex);
  if (State().clipped) *rect = State().clip;
  return State().clipped;
}

void AddCursorResource(int id) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().resources.insert(id);
}

}  // namespace w32test
