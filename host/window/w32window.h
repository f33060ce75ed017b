#pragma once
// Window classes, windows, the window procedure and the messages the game's
// application window and the screensaver handle. A top-level window is an SDL
// window whose size is the client area; the frame and caption are virtual
// (fixed metrics, adjustable in tests), so the window and client rectangles
// behave as on the original system and the code that centres the window or
// keeps its client area at 800x600 is really exercised. Windows live on the
// main thread: create, show, move and send from it only.

#include <string>

#include "host/core/w32base.h"
#include "host/window/w32queue.h"

struct SDL_Surface;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window messages.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;

// WM_ACTIVATE's low word.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_SETCURSOR's hit-test code (low word of lParam).
constexpr WORD HTCLIENT = 1;

// Mouse-message key flags (wParam) and the X buttons (its high word).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;
constexpr int WHEEL_DELTA = 120;

// System commands (WM_SYSCOMMAND's wParam). The low four bits are the
// system's own; a caption drag sends SC_MOVE with some of them set.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos insert-after values and flags.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_SHOWWINDOW = 0x0040;

// Window data indexes.
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;

// SendMessageTimeoutA flags.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

// The program's module: resources (icons, cursors) are looked up through it.
// Only the program itself (null name) is known.
HMODULE GetModuleHandleA(LPCSTR module_name);

// Registers a class by name; 0 when the name is taken, the structure is
// malformed, or a test made registration fail. Extra bytes and menus are not
// supported.
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance);

// Creates a window of a registered class; x, y, width and height are its
// outer rectangle (CW_USEDEFAULT: the system's choice). WM_NCCREATE and
// WM_CREATE are sent before it returns; the window starts hidden unless
// WS_VISIBLE is given. Null on failure (also when a test makes it fail).
// Top-level windows, and children (WS_CHILD) drawn into their parent, only;
// no menus, no creation data.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR caption, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY to the window and its children, then frees them.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The default handling of what the program lets through: WM_CLOSE destroys
// the window; WM_SYSCOMMAND closes (SC_CLOSE), minimises (SC_MINIMIZE),
// restores (SC_RESTORE) and moves (SC_MOVE from a caption drag); Alt+F4 as a
// system key becomes SC_CLOSE, Alt or F10 alone SC_KEYMENU; WM_SETTEXT sets
// the caption (UTF-8); WM_PAINT validates. Everything else gives 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Calls the window procedure at once (same thread only) and returns its result.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// As SendMessageA (a procedure on this thread cannot hang); returns nonzero
// and stores the procedure's result in *result when that is not null.
LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout,
                            DWORD_PTR* result);

// GWLP_USERDATA (pointer-sized, the window object) and GWL_STYLE (whether
// the window has a caption follows the style).
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG GetWindowLongA(HWND hwnd, int index);

// Client rectangle (0, 0, width, height) and outer rectangle in screen
// coordinates; right and bottom are exclusive.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Grows a client rectangle to the outer rectangle of a window of that style.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);

// Moves and sizes by the outer rectangle; HWND_TOPMOST/HWND_NOTOPMOST set or
// clear always-on-top; SWP_SHOWWINDOW shows (and activates) the window.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags);
// Shows, hides, minimises or restores. Showing or restoring a top-level
// window activates it (WM_ACTIVATEAPP and WM_ACTIVATE are sent before the
// call returns); minimising deactivates it. Returns whether it was visible.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsIconic(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);

// The area that needs painting is kept as one bounding rectangle per window;
// a null rectangle means the whole client area. WM_PAINT is synthesised when
// the queue is empty and the area is not.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Sends WM_PAINT at once when something needs painting.
BOOL UpdateWindow(HWND hwnd);

// The program's icons are pictures in the game folder: resource n is
// "icons/<n>.bmp" (32 bits with alpha). A top-level window shows its class's
// icon (hIcon, else hIconSm) in the window manager. Null, which windows
// accept ("no icon"), for a named resource or a missing or unreadable file
// (looked for again at the next call). An icon loaded once is kept until the
// program ends.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// The screen's root window, as a window whose children the program draws
// into like those of host::ForeignWindow; null where the display is not X11.
HWND GetDesktopWindow();

namespace host {

// The picture of one icon file (sides up to 256), which the caller frees
// with SDL_FreeSurface; null for a missing or unreadable file.
SDL_Surface* ReadIconFile(const std::string& path);

// Another program's window, named by its X11 id as the screensavers' settings
// panels and the X screensavers pass it, as a parent for windows of the
// program's own (WS_CHILD), which draw into it; its area outside them is
// black. The program never moves, sizes, shows, hides or renames it, and
// takes no input from it. When it goes (or on a close request) it is
// destroyed here with its children, which get their WM_DESTROY. The same id
// gives the same window while it lasts. Null for an id that names no window
// or where the display is not X11.
HWND ForeignWindow(uint32_t x11_id);

}  // namespace host

// Resource identifiers as names.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
