/*
 * Turns the messages of one Win32 window into virtual calls and keeps the input state those calls
 * depend on. Create registers the class, makes the window, ties this object to it through the
 * window's user data and then builds the back buffer. From then on MainWndProc passes messages to
 * HandleMessage, which calls a hook directly or goes through a helper that first updates the held
 * button, the modifiers or the last key. The key translation reads that last key afterwards, and
 * each clipboard call opens and closes the clipboard itself.
 */
#include "platform/window/GAppWindow.h"

#include <cstring>

#include "base/text/TextRoutines.h"
#include "host/shell/w32clipboard.h"
#include "host/core/w32codepage.h"
#include "host/window/w32cursor.h"
#include "host/draw/w32gdi.h"
#include "host/window/w32keyboard.h"
#include "host/window/w32keys.h"
#include "host/shell/w32msgbox.h"
#include "host/draw/w32screen.h"
#include "platform/core/GRect.h"

namespace {
// Without CS_DBLCLKS Windows would send a second plain press, and the double-click cases of
// HandleMessage would not be reached.
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
// There is no sizing frame and no maximize box, so the user cannot drag the window to a size the
// back buffer was not made for.
constexpr DWORD kWindowedStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr WORD kIcon = 101;
constexpr WORD kSmallIcon = 102;

// Pseudo-key codes of the clipboard shortcuts.
constexpr int kKeyCopy = 0x8000;
// Codes from 0x8000 up lie above the one-byte virtual keys, so OnKeyDown can take both kinds in
// one int without a clash.
constexpr int kKeyPaste = 0x8001;
constexpr int kKeyCut = 0x8002;

// Reads the half word as signed: 0xFFFF gives -1 here but 65535 from UX. The top-row test in
// OnLButtonDownMessage needs the sign.
int16_t LowX(LPARAM lparam) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam))); }
int16_t HighY(LPARAM lparam) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam))); }
// Positions go to the handlers as the message's unsigned 16-bit values.
int UX(LPARAM lparam) { return LOWORD(static_cast<uintptr_t>(lparam)); }
int UY(LPARAM lparam) { return HIWORD(static_cast<uintptr_t>(lparam)); }

bool IsSwallowedSysCommand(WPARAM command) {
  return command == SC_MAXIMIZE || command == SC_KEYMENU || command == SC_MOVE || command == SC_SCREENSAVE ||
         command == SC_MONITORPOWER;
}

// The clipboard shortcut a key stands for under the modifiers, or the key.
int MapShortcut(int key, bool ctrl, bool shift) {
  // Ctrl is tested first and shuts out the Shift shortcuts: Ctrl+Shift+Insert copies, and only
  // Shift+Insert without Ctrl pastes.
  if (ctrl) {
    if (key == 'C' || key == VK_INSERT) return kKeyCopy;
    if (key == 'V') return kKeyPaste;
    if (key == 'X') return kKeyCut;
  } else if (shift) {
    if (key == VK_INSERT) return kKeyPaste;
    if (key == VK_DELETE) return kKeyCut;
  }
  return key;
}
}  // namespace

GAppWindow::GAppWindow(GBackBufferFactory factory) : makeBackBuffer(factory) {}

// A window ended in full screen gives the display back as it goes.
GAppWindow::~GAppWindow() {
  // The display goes back before the back buffer is deleted; this object owns the buffer that the
  // factory made.
  ReleaseDirectDraw();
  delete backBuffer;
}

LRESULT MainWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The user data is null until Create stores the object, so messages sent while CreateWindowExA
  // is still running get the default handling.
  auto* window = reinterpret_cast<GAppWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return window != nullptr ? window->HandleMessage(message, wparam, lparam)
                           : DefWindowProcA(hwnd, message, wparam, lparam);
}

bool GAppWindow::RegisterWindowClass(const char* className) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = kClassStyle;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIcon));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(kSmallIcon));
  wc.hbrBackground = brush;
  wc.lpszClassName = className;
  return RegisterClassExA(&wc) != 0;
}

bool GAppWindow::Create(const char* caption, const char* className, int16_t w, int16_t h) {
  // The brush and the instance must be set before RegisterWindowClass, which copies both into the
  // class. Colour 0 is black.
  brush = CreateSolidBrush(0);
  instance = GetModuleHandleA(nullptr);
  arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  if (!RegisterWindowClass(className)) {
    MessageBoxA(nullptr, "Cannot register window class", "Error", MB_OK);
    return false;
  }
  const bool defaultSize = w == 0 || h == 0;
  hwnd = CreateWindowExA(0, className, caption, kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                         defaultSize ? CW_USEDEFAULT : w, defaultSize ? CW_USEDEFAULT : h, nullptr, nullptr,
                         instance, nullptr);
  if (hwnd == nullptr) {
    MessageBoxA(nullptr, "Cannot create window", "Error", MB_OK);
    return false;
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The size is stored before OnCreate runs, so that an override can already ask for it and for
  // the back buffer.
  width = w;
  height = h;
  backBuffer = makeBackBuffer != nullptr ? makeBackBuffer(w, h, 24) : nullptr;
  if (backBuffer == nullptr) {
    // A window without its back buffer would silently show nothing.
    MessageBoxA(nullptr, "Cannot create back buffer", "Error", MB_OK);
    return false;
  }
  // A refusal still gets its OnExit, so an override of OnExit must cope with an OnCreate that
  // stopped halfway.
  if (!OnCreate()) {
    OnExit();
    return false;
  }
  CentreWithClientSize();
  // Centring went through SetWindowRect, which left the outer size in these fields; they must hold
  // the client size again, as GetClientRect relies on it.
  width = w;
  height = h;
  return true;
}

// The window was made with the client size as its outer size: grow it by the
// frame so that the client area is exactly width x height, centred.
void GAppWindow::CentreWithClientSize() {
  RECT client;
  ::GetClientRect(hwnd, &client);
  // The shortfall of the client area is the frame's thickness. For 800x600 with a client area of
  // 794x571, dx is 6 and dy is 29, so the outer size becomes 806x629; on a 1920x1080 screen it
  // lands at 557, 225.
  const int dx = width - client.right;
  const int dy = height - client.bottom;
  int16_t sw = 0, sh = 0;
  GetScreenSize(sw, sh);
  SetWindowRect(static_cast<int16_t>((sw - width - dx) / 2), static_cast<int16_t>((sh - height - dy) / 2),
                static_cast<int16_t>(width + dx), static_cast<int16_t>(height + dy));
}

LRESULT GAppWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
    case WM_COMMAND:
      return 0;
    case WM_DESTROY:
      // Posts the WM_QUIT that ends RunFrames.
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      return OnActivateMessage(wparam);
    case WM_PAINT:
      OnPaintMessage();
      return 0;
    case WM_CLOSE:
      // When OnClose agrees, the default handling destroys the window, which leads to WM_DESTROY;
      // when it refuses, the message is dropped and the window stays.
      return OnClose() ? DefWindowProcA(hwnd, message, wparam, lparam) : 0;
    case WM_ACTIVATEAPP:
      // A wParam of 0 means another application is taking over: in full screen it gets the
      // desktop's display mode back and this window steps aside.
      if (wparam == 0 && directDraw != nullptr) {
        directDraw->RestoreDisplayMode();
        ShowWindow(hwnd, SW_MINIMIZE);
      }
      DefWindowProcA(hwnd, message, wparam, lparam);
      return 0;
    case WM_SETCURSOR:
      SetCursor(cursorShape >= 0 && customCursor != nullptr ? customCursor : arrowCursor);
      return 0;
    case WM_DISPLAYCHANGE:
      if (directDraw == nullptr) LeaveFullScreen();
      return 0;
    case WM_SYSCOMMAND:
      return IsSwallowedSysCommand(wparam) ? 0 : DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_KEYDOWN:
      OnKeyDownMessage(wparam, lparam);
      return 0;
    case WM_KEYUP:
      // The hook runs before the flags are cleared, so during the release of Ctrl itself
      // IsCtrlDown still answers true.
      OnKeyUp(static_cast<int>(wparam));
      if (wparam == VK_CONTROL) ctrlDown = 0;
      if (wparam == VK_SHIFT) shiftDown = 0;
      if (wparam == VK_MENU) altDown = 0;
      return 0;
    case WM_CHAR:
      OnChar(static_cast<int>(wparam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMoveMessage(wparam, lparam);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDownMessage(lparam);
      return 0;
    case WM_LBUTTONUP:
      // The release belonging to a press in the top row is dropped too, so OnLButtonUp does not
      // see a release without its OnLButtonDown. Clearing the flag afterwards lets the next click
      // through.
      if (!pressSwallowed) {
        leftHeld = 0;
        OnLButtonUp(UX(lparam), UY(lparam));
      }
      pressSwallowed = 0;
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(UX(lparam), UY(lparam));
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(UX(lparam), UY(lparam));
      return 0;
    case WM_RBUTTONUP:
      OnRButtonUp(UX(lparam), UY(lparam));
      return 0;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(UX(lparam), UY(lparam));
      return 0;
    case WM_MBUTTONDOWN:
      OnMButtonDown(UX(lparam), UY(lparam));
      return 0;
    case WM_MBUTTONUP:
      OnMButtonUp(UX(lparam), UY(lparam));
      return 0;
    case WM_MBUTTONDBLCLK:
      OnMButtonDblClk(UX(lparam), UY(lparam));
      return 0;
    case WM_XBUTTONDOWN:
      OnXButtonDown(UX(lparam), UY(lparam));
      return 0;
    case WM_XBUTTONUP:
      OnXButtonUp(UX(lparam), UY(lparam));
      return 0;
    case WM_XBUTTONDBLCLK:
      OnXButtonDblClk(UX(lparam), UY(lparam));
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel delta is passed unsigned: a notch up is 120, a notch down (-120) arrives as
      // 65416. An override has to cast it to int16_t to get the direction.
      OnMouseWheel(UX(lparam), UY(lparam), HIWORD(wparam));
      return 0;
    case WM_USER:
      return OnUserMessage(wparam, lparam);
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

LRESULT GAppWindow::OnActivateMessage(WPARAM wparam) {
  if (LOWORD(wparam) == WA_ACTIVE || wparam == WA_CLICKACTIVE) {
    OnActivate();
    SetCursorMode(cursorShown != 0, cursorClipped != 0);
  } else {
    // The modifiers' key-ups go to whichever window has the focus now, so
    // flags kept from before would turn later plain keys into shortcuts.
    ctrlDown = shiftDown = altDown = 0;
    OnDeactivate();
    ReleaseCursorClip();
  }
  return 0;
}

void GAppWindow::OnKeyDownMessage(WPARAM wparam, LPARAM lparam) {
  // Recorded before the NumLock return below, so GetLastKeyChar also knows the keypad digits.
  lastKey = static_cast<int>(wparam);
  lastKeyData = static_cast<int>(lparam);
  const int key = static_cast<int>(wparam);
  // With NumLock on, the keypad's digits arrive as characters only.
  if ((GetKeyState(VK_NUMLOCK) & 1) != 0 && key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return;
  if (key == VK_CONTROL) ctrlDown = 1;
  if (key == VK_SHIFT) shiftDown = 1;
  if (key == VK_MENU) altDown = 1;
  // The flags are updated first, so a modifier counts from its own press on. With Ctrl held, 'V'
  // reaches the hook as 0x8001 instead of 0x56.
  OnKeyDown(MapShortcut(key, ctrlDown != 0, shiftDown != 0));
}

void GAppWindow::OnLButtonDownMessage(LPARAM lparam) {
  pressX = LowX(lparam);
  pressY = HighY(lparam);
  // The top pixel row does not take presses (nor their releases).
  if (pressY <= 0) {
    pressSwallowed = 1;
    return;
  }
  leftHeld = 1;
  // Back to the unsigned form that the other mouse hooks receive.
  OnLButtonDown(static_cast<uint16_t>(pressX), static_cast<uint16_t>(pressY));
}

void GAppWindow::OnMouseMoveMessage(WPARAM wparam, LPARAM lparam) {
  // There is no mouse capture, so a release outside the window never comes;
  // a move without the button down tells that it was let go.
  if (leftHeld && (wparam & MK_LBUTTON) == 0) leftHeld = 0;
  // While the button is held, a move is reported twice, first as a drag and then as a plain move.
  if (leftHeld) OnMouseDrag(UX(lparam), UY(lparam));
  OnMouseMove(UX(lparam), UY(lparam));
}

GRect& GAppWindow::GetClientRect(GRect& rect) const {
  // The corners are inclusive: 800x600 gives 799 and 599 as the last column and row.
  rect.Set(0, 0, width - 1, height - 1);
  return rect;
}

LRESULT GAppWindow::SetTitle(const char* text) {
  // Gives nonzero on success and 0 on failure or timeout.
  return SendMessageTimeoutA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 100,
                             nullptr);
}

void GAppWindow::GetScreenSize(int16_t& screenWidth, int16_t& screenHeight) const {
  HDC screen = GetDC(nullptr);
  screenWidth = static_cast<int16_t>(GetDeviceCaps(screen, HORZRES));
  screenHeight = static_cast<int16_t>(GetDeviceCaps(screen, VERTRES));
  ReleaseDC(nullptr, screen);
}

void GAppWindow::SetWindowRect(int16_t x, int16_t y, int16_t w, int16_t h) {
  // A zero keeps the current value. The fields take the outer size given here, so a caller that
  // means a client size must set them again, as Create does.
  if (w != 0) width = w;
  if (h != 0) height = h;
  SetWindowPos(hwnd, HWND_NOTOPMOST, x, y, width, height, SWP_SHOWWINDOW);
}

void GAppWindow::ReleaseCursorClip() const {
  int16_t sw = 0, sh = 0;
  GetScreenSize(sw, sh);
  RECT whole{0, 0, sw, sh};
  // Only the system's clip is widened; cursorClipped keeps its value, so OnActivateMessage can
  // confine the pointer again later.
  ClipCursor(&whole);
}

void GAppWindow::RestoreOrMinimize(bool restore) {
  inactive = restore ? 0 : 1;
  ShowWindow(hwnd, restore ? SW_RESTORE : SW_MINIMIZE);
  if (!restore) ReleaseCursorClip();
}

void GAppWindow::Close() {
  // The send returns only after HandleMessage is done, so OnClose has decided and the window may
  // already be destroyed.
  SendMessageA(hwnd, WM_CLOSE, 0, 0);
  ReleaseCursorClip();
}

UINT GAppWindow::GetKeyboardCodePage() const {
  char buffer[8];
  // The low word of a keyboard layout handle is its language: 0x04190419 gives 0x0419, whose ANSI
  // code page is reported as the text "1251". The system's code page serves when the lookup fails.
  const auto language = static_cast<DWORD>(LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0))));
  if (GetLocaleInfoA(language, LOCALE_IDEFAULTANSICODEPAGE, buffer, sizeof buffer) != 0)
    return static_cast<UINT>(StrToInt(buffer));
  return GetACP();
}

char16_t GAppWindow::TranslateKey(int virtualKey, int scanCode) const {
  BYTE state[256];
  WORD out[2] = {0, 0};
  GetKeyboardState(state);
  // Any result but 1 gives 0: the key has no character, is a dead key waiting for the next one, or
  // yields two characters, for which out has its second element.
  if (ToAsciiEx(static_cast<UINT>(virtualKey), static_cast<UINT>(scanCode), state, out, 0,
                GetKeyboardLayout(0)) != 1)
    return 0;
  // The keyboard gives UTF-16 units here; only a single byte needs the code
  // page to become one.
  if (out[0] >= 0x80) return static_cast<char16_t>(out[0]);
  const char byte = static_cast<char>(out[0]);
  char16_t wide[2] = {0, 0};
  MultiByteToWideChar(GetKeyboardCodePage(), 0, &byte, 1, wide, 2);
  return wide[0];
}

char16_t GAppWindow::GetLastKeyChar() const {
  // The high word carries the scan code. Its top bit would mean a released key, and it is clear
  // because only WM_KEYDOWN fills lastKeyData.
  return TranslateKey(lastKey, HIWORD(static_cast<uint32_t>(lastKeyData)));
}

uint16_t GAppWindow::GetClipboardText(char* destination, uint16_t capacity) const {
  if (destination == nullptr || capacity < 1 || !OpenClipboard(hwnd)) return 0;
  uint16_t copied = 0;
  // The handle stays the clipboard's property, so it is locked and unlocked but not freed. Without
  // text in the clipboard the destination is left untouched and the result is 0.
  HANDLE data = GetClipboardData(CF_TEXT);
  if (data != nullptr) {
    if (const auto* text = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data)))) {
      // One byte is kept for the terminator: a capacity of 8 takes at most 7 bytes.
      while (copied < capacity - 1 && text[copied] != '\0') {
        destination[copied] = text[copied];
        ++copied;
      }
      destination[copied] = '\0';
      GlobalUnlock(static_cast<HGLOBAL>(data));
    }
  }
  CloseClipboard();
  return copied;
}

uint16_t GAppWindow::SetClipboardText(const char* text, int16_t length) const {
  if (text == nullptr || !OpenClipboard(nullptr)) return 0;
  EmptyClipboard();
  const size_t n = length < 1 ? std::strlen(text) : static_cast<size_t>(length);
  uint16_t copied = 0;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n + 1);
  if (memory != nullptr) {
    auto* out = static_cast<char*>(GlobalLock(memory));
    while (copied < n && text[copied] != '\0') {
      out[copied] = text[copied];
      ++copied;
    }
    out[copied] = '\0';
    GlobalUnlock(memory);
    // On success the system owns the memory and it must not be freed here; only a refused block is
    // still ours.
    if (SetClipboardData(CF_TEXT, memory) == nullptr) {
      GlobalFree(memory);
      copied = 0;
    }
  }
  CloseClipboard();
  return copied;
}
