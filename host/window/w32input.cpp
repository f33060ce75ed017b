// The translation of SDL's events into window messages, and the keyboard
// state the key messages leave behind.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/test/w32test_window.h"
#include "host/window/XErrors.h"
#include "host/window/XFocus.h"
#include "host/window/XFullScreen.h"
#include "host/window/XPointer.h"
#include "host/window/w32active.h"
#include "host/core/w32codepage.h"
#include "host/window/w32keyboard.h"
#include "host/window/w32keymap.h"
#include "host/window/w32keys.h"
#include "host/window/w32wndinternal.h"

namespace {

struct InputState {
  std::array<BYTE, 256> keys{};  // 0x80 down, 0x01 toggled
  UINT last_key = 0;             // the virtual key last pressed
  WCHAR last_char = 0;           // the character that followed it, if any
  POINT pointer{0, 0};           // screen coordinates
  bool global_set = false;       // a test stands in for SDL's global pointer
  POINT global{0, 0};            // real screen pixels
};

InputState& Input() {
  static InputState state;
  return state;
}

void SetToggle(int vk, bool on) {
  BYTE& k = Input().keys[vk];
  k = static_cast<BYTE>((k & 0x80) | (on ? 1 : 0));
}

bool KeyDown(int vk) { return (Input().keys[vk] & 0x80) != 0; }

WPARAM MouseKeyFlags(Uint32 buttons) {
  WPARAM flags = 0;
  if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  if (buttons & SDL_BUTTON_X1MASK) flags |= MK_XBUTTON1;
  if (buttons & SDL_BUTTON_X2MASK) flags |= MK_XBUTTON2;
  if (KeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (KeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

LPARAM PackPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The client position of a point in an SDL window's pixels. A point on the
// black border around a full-screen or scaled picture counts as the
// picture's nearest pixel: the pointer moving or clicking there is still
// the pointer (a screensaver ends on it), but never reaches beyond the
// client area.
void ToClient(HWND hwnd, int* x, int* y) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) return;
  const host::Viewport& viewport = target.viewport;
  if (!viewport.Scaled() && viewport.x == 0 && viewport.y == 0 && target.origin_x == 0 && target.origin_y == 0)
    return;
  const POINT p = viewport.ToClient(*x, *y);
  *x = std::clamp<int>(p.x, 0, std::max(viewport.client_w - 1, 0)) - target.origin_x;
  *y = std::clamp<int>(p.y, 0, std::max(viewport.client_h - 1, 0)) - target.origin_y;
}

void TranslateKey(HWND hwnd, const SDL_KeyboardEvent& key) {
  InputState& in = Input();
  const int usage = key.keysym.scancode;
  const bool down = key.state == SDL_PRESSED;
  SetToggle(VK_NUMLOCK, (key.keysym.mod & KMOD_NUM) != 0);
  SetToggle(0x14, (key.keysym.mod & KMOD_CAPS) != 0);
  const int vk = host::VirtualKeyOfUsage(usage, (key.keysym.mod & KMOD_NUM) != 0);
  const bool was_down = KeyDown(vk);
  in.keys[vk] = static_cast<BYTE>((in.keys[vk] & 1) | (down ? 0x80 : 0));
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || (vk == VK_MENU && down);
  const bool system = alt || vk == VK_F10;
  LPARAM data = 1 | (static_cast<LPARAM>(usage & 0xFF) << 16) | (host::IsExtendedKey(usage) ? 1 << 24 : 0) |
                (alt ? 1 << 29 : 0) | (was_down || !down ? 1 << 30 : 0) | (down ? 0 : 1u << 31);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  PostMessageA(hwnd, message, static_cast<WPARAM>(vk), data);
  if (!down || alt) return;
  // Control characters come from the key itself; printable ones follow as
  // text input.
  WCHAR control = 0;
  if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) control = static_cast<WCHAR>(vk);
  if ((key.keysym.mod & KMOD_CTRL) != 0 && vk >= 'A' && vk <= 'Z') control = static_cast<WCHAR>(vk - 'A' + 1);
  if (control != 0) PostMessageA(hwnd, WM_CHAR, control, data);
}

void TranslateText(HWND hwnd, const char* utf8) {
  WCHAR units[64];
  int count = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(std::strlen(utf8)), units, 64);
  for (int i = 0; i < count; ++i) PostMessageA(hwnd, WM_CHAR, units[i], 1);
}

void TranslateButton(HWND hwnd, const SDL_MouseButtonEvent& b) {
  static constexpr UINT kDown[] = {
      0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN, WM_XBUTTONDOWN, WM_XBUTTONDOWN};
  if (b.button < 1 || b.button > 5) return;
  int x = b.x, y = b.y;
  ToClient(hwnd, &x, &y);
  host::NotePointer(hwnd, x, y);
  UINT message = kDown[b.button];
  if (b.state == SDL_RELEASED) {
    message += 1;
  } else if (b.clicks % 2 == 0 && (host::ClassStyle(hwnd) & CS_DBLCLKS) != 0) {
    message += 2;
  }
  WPARAM w = MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr));
  if (b.button >= 4) w |= static_cast<WPARAM>(b.button == 4 ? XBUTTON1 : XBUTTON2) << 16;
  host::SendSetCursor(hwnd, message);
  PostMessageA(hwnd, message, w, PackPoint(x, y));
}

// A move of the pointer to (x, y) of the SDL window, told in the client
// area's coordinates.
void PostPointerMove(HWND hwnd, int x, int y, Uint32 buttons) {
  ToClient(hwnd, &x, &y);
  host::NotePointer(hwnd, x, y);
  host::SendSetCursor(hwnd, WM_MOUSEMOVE);
  PostMessageA(hwnd, WM_MOUSEMOVE, MouseKeyFlags(buttons), PackPoint(x, y));
}

// The window system placed or sized the window: wherever the pointer
// stands now, it did not move to it. The X server is asked where it is
// (SDL learns it as a move). Where SDL has it at the same pixel of the
// window still, SDL reports nothing, yet a picture scaled anew puts
// another point of the client area under that pixel: that is told here.
void ReportPointerOf(HWND hwnd, Uint32 window_id) {
  SDL_Window* window = SDL_GetWindowFromID(window_id);
  if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || window == nullptr) return;
  host::ReportPointerAgain(window);
  if (SDL_GetMouseFocus() != window) return;
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetMouseState(&x, &y);
  int client_x = x, client_y = y;
  ToClient(hwnd, &client_x, &client_y);
  POINT screen{client_x, client_y};
  ClientToScreen(hwnd, &screen);
  if (screen.x != Input().pointer.x || screen.y != Input().pointer.y) PostPointerMove(hwnd, x, y, buttons);
}

void TranslateWindowEvent(HWND hwnd, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // With no window manager nothing minimised the window that asked to
      // be, and nothing will restore it: given the keyboard, it comes back
      // as a manager would bring it back (full screen taken again). Under a
      // manager the restore is the manager's.
      if (IsIconic(hwnd) && !host::FullScreenManaged(SDL_GetWindowFromID(e.windowID)))
        ShowWindow(hwnd, SW_RESTORE);
      host::Activate(hwnd);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A window manager's own steps around a window (a frame put on or
      // taken off, full screen) take the keyboard away and give it back.
      // Read once the window has it again, the loss would deactivate the
      // window (and minimise a full-screen one) for nothing.
      if (GetActiveWindow() == hwnd && !host::HasKeyboardNow(SDL_GetWindowFromID(e.windowID)))
        host::Activate(nullptr);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
      break;
    // The window system says what it shows of the window is to be drawn
    // again: the window was uncovered, sized or mapped.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      host::RefreshSurface(hwnd);
      ReportPointerOf(hwnd, e.windowID);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
      host::RefreshSurface(hwnd);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case SDL_WINDOWEVENT_MOVED:
      host::NoteWindowMoved(hwnd, e.data1, e.data2);
      ReportPointerOf(hwnd, e.windowID);
      break;
    default:
      break;
  }
}

Uint32 WindowIdOf(HWND hwnd) {
  host::DrawTarget target;
  return host::GetDrawTarget(hwnd, &target) ? SDL_GetWindowID(target.sdl) : 0;
}

void Push(SDL_Event& event) {
  host::EnsureVideo();
  SDL_PushEvent(&event);
}

}  // namespace

namespace host {

void TranslateEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (HWND hwnd = WindowFromSdl(event.key.windowID)) TranslateKey(hwnd, event.key);
      break;
    case SDL_TEXTINPUT:
      if (HWND hwnd = WindowFromSdl(event.text.windowID)) TranslateText(hwnd, event.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (HWND hwnd = WindowFromSdl(event.motion.windowID))
        PostPointerMove(hwnd, event.motion.x, event.motion.y, event.motion.state);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (HWND hwnd = WindowFromSdl(event.button.windowID)) TranslateButton(hwnd, event.button);
      break;
    case SDL_MOUSEWHEEL:
      if (HWND hwnd = WindowFromSdl(event.wheel.windowID)) {
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        int x = event.wheel.mouseX, y = event.wheel.mouseY;
        ToClient(hwnd, &x, &y);
        POINT screen{x, y};
        ClientToScreen(hwnd, &screen);
        WPARAM w = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr))),
                              static_cast<WORD>(notches * WHEEL_DELTA));
        PostMessageA(hwnd, WM_MOUSEWHEEL, w, PackPoint(screen.x, screen.y));
      }
      break;
    case SDL_WINDOWEVENT:
      if (HWND hwnd = WindowFromSdl(event.window.windowID)) TranslateWindowEvent(hwnd, event.window);
      break;
    case SDL_SYSWMEVENT:
      NoteForeignEvent(event.syswm.msg);
      NoteOwnWindowEvent(event.syswm.msg);
      NoteFrameEvent(event.syswm.msg);
      NoteFullScreenEvent(event.syswm.msg);
      break;
    default:
      break;
  }
}

bool PointerInsideOurWindow(POINT* point) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_Window* focus = SDL_GetMouseFocus();
  HWND hwnd = focus != nullptr ? WindowFromSdl(SDL_GetWindowID(focus)) : nullptr;
  DrawTarget target;
  if (hwnd == nullptr || !GetDrawTarget(hwnd, &target) || target.sdl != focus) return false;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const POINT p = target.viewport.ToClient(x, y);
  *point = POINT{p.x - target.origin_x, p.y - target.origin_y};
  ClientToScreen(hwnd, point);
  return true;
}

// Keys pressed quickly are pumped together, before the program handles the
// first; the character of "the last key" must be that of the key whose
// messages the program is handling.
void NoteRetrievedInput(const MSG* msg) {
  InputState& in = Input();
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      in.last_key = static_cast<UINT>(msg->wParam);
      in.last_char = 0;
      break;
    case WM_CHAR:
      in.last_char = static_cast<WCHAR>(msg->wParam);
      break;
    default:
      break;
  }
}

void NotePointer(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  Input().pointer = p;
}

// The pointer as the system sees it, wherever it is. Over a window of ours
// SDL's position inside that window is taken into our screen coordinates:
// it stays right where the window's place on the real screen is not known
// (a full-screen request that no window manager carried out leaves SDL
// believing the window stands at the screen's corner). Elsewhere SDL's
// global position (real screen pixels) goes through the window the keyboard
// is with. Under the headless drivers, which have no pointer, and without a
// window of ours, the last position seen stays.
POINT PointerPosition() {
  int gx = 0, gy = 0;
  POINT inside{};
  if (!Input().global_set && PointerInsideOurWindow(&inside)) return inside;
  if (Input().global_set) {
    gx = Input().global.x;
    gy = Input().global.y;
  } else {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
      return Input().pointer;
    SDL_GetGlobalMouseState(&gx, &gy);
  }
  HWND hwnd = nullptr;
  for (SDL_Window* focus : {SDL_GetMouseFocus(), SDL_GetKeyboardFocus()})
    if (hwnd == nullptr && focus != nullptr) hwnd = WindowFromSdl(SDL_GetWindowID(focus));
  if (hwnd == nullptr) hwnd = GetActiveWindow();
  DrawTarget target;
  if (hwnd == nullptr || !GetDrawTarget(hwnd, &target)) return Input().pointer;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(target.sdl, &wx, &wy);
  POINT p = target.viewport.ToClient(gx - wx, gy - wy);
  p = POINT{p.x - target.origin_x, p.y - target.origin_y};
  ClientToScreen(hwnd, &p);
  return p;
}

void SendSetCursor(HWND hwnd, UINT mouse_message) {
  SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
               MAKELPARAM(HTCLIENT, static_cast<WORD>(mouse_message)));
}

void ResetInput() { Input() = InputState{}; }

}  // namespace host

SHORT GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  BYTE k = Input().keys[virtual_key];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

BOOL GetKeyboardState(BYTE* state) {
  if (state == nullptr) return FALSE;
  std::memcpy(state, Input().keys.data(), 256);
  return TRUE;
}

HKL GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409)); }

int GetLocaleInfoA(DWORD, DWORD item, LPSTR buffer, int capacity) {
  if (item != LOCALE_IDEFAULTANSICODEPAGE) {
    HostUnsupported("GetLocaleInfoA", "item");
    return 0;
  }
  static constexpr char kCodePage[] = "65001";
  if (buffer == nullptr || capacity < static_cast<int>(sizeof kCodePage)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, kCodePage, sizeof kCodePage);
  return static_cast<int>(sizeof kCodePage);
}

int ToAsciiEx(UINT virtual_key, UINT, const BYTE* key_state, WORD* out, UINT flags, HKL) {
  if (flags != 0) HostUnsupported("ToAsciiEx", "flags");
  const InputState& in = Input();
  if (virtual_key == in.last_key && in.last_char != 0) {
    out[0] = in.last_char;
    return 1;
  }
  const bool shift = (key_state[VK_SHIFT] & 0x80) != 0;
  const bool caps = (key_state[0x14] & 1) != 0;
  const bool ctrl = (key_state[VK_CONTROL] & 0x80) != 0;
  WORD c = 0;
  if (virtual_key >= 'A' && virtual_key <= 'Z') {
    c = ctrl ? static_cast<WORD>(virtual_key - 'A' + 1)
             : static_cast<WORD>(shift != caps ? virtual_key : virtual_key + 32);
  } else if (virtual_key >= '0' && virtual_key <= '9' && !shift) {
    c = static_cast<WORD>(virtual_key);
  } else if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) {
    c = static_cast<WORD>('0' + virtual_key - VK_NUMPAD0);
  } else if (virtual_key == VK_SPACE) {
    c = ' ';
  }
  if (c == 0) return 0;
  out[0] = c;
  return 1;
}

namespace w32test {

void SetKeyState(int virtual_key, bool down, bool toggled) {
  if (virtual_key < 0 || virtual_key > 255) return;
  Input().keys[virtual_key] = static_cast<BYTE>((down ? 0x80 : 0) | (toggled ? 1 : 0));
}

void SetPointer(int x, int y) {
  Input().pointer = POINT{x, y};
  Input().global_set = false;
}

void SetGlobalPointer(int x, int y) {
  Input().global_set = true;
  Input().global = POINT{x, y};
}

void InjectKey(HWND hwnd, int usb_usage, bool down, Modifiers mods) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = WindowIdOf(hwnd);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(usb_usage);
  e.key.keysym.mod = static_cast<Uint16>((mods.num_lock ? KMOD_NUM : 0) | (mods.ctrl ? KMOD_LCTRL : 0) |
                                         (mods.shift ? KMOD_LSHIFT : 0) | (mods.alt ? KMOD_LALT : 0));
  Push(e);
}

void InjectText(HWND hwnd, const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = WindowIdOf(hwnd);
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8.c_str());
  Push(e);
}

void InjectButton(HWND hwnd, int button, bool down, int clicks, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowIdOf(hwnd);
  e.button.button = static_cast<Uint8>(button == 2   ? SDL_BUTTON_MIDDLE
                                       : button == 3 ? SDL_BUTTON_RIGHT
                                                     : button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void InjectMotion(HWND hwnd, int x, int y, bool left_held) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowIdOf(hwnd);
  e.motion.state = left_held ? SDL_BUTTON_LMASK : 0;
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}

void InjectWheel(HWND hwnd, int notches, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowIdOf(hwnd);
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  Push(e);
}

// A window event of the window system about `hwnd`, with its two values.
static void InjectWindowEvent(HWND hwnd, Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowIdOf(hwnd);
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  Push(e);
}

void InjectFocus(HWND hwnd, bool gained) {
  InjectWindowEvent(hwnd, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void InjectMove(HWND hwnd, int x, int y) { InjectWindowEvent(hwnd, SDL_WINDOWEVENT_MOVED, x, y); }

void InjectCloseRequest(HWND hwnd) { InjectWindowEvent(hwnd, SDL_WINDOWEVENT_CLOSE); }

}  // namespace w32test
