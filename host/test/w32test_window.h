#pragma once
// Test controls for windows, input, the cursor and what a window shows.

#include <cstdint>
#include <string>
#include <vector>

#include "host/window/w32queue.h"

namespace w32test {

// Destroys every window and class and puts input, cursor, clipboard and
// failure settings back to their start (SDL stays initialised).
void ResetWindows();

// The virtual frame of captioned windows: border width on every side and
// caption height (3 and 22 at start).
void SetFrameMetrics(int border, int caption);

// While set, RegisterClassExA or CreateWindowExA fails. A child process gets
// the same through QUORVEL_TEST_FAIL=register_class or create_window.
void SetClassRegistrationFails(bool fail);
void SetWindowCreationFails(bool fail);

// Sets a key's state as GetKeyState reports it.
void SetKeyState(int virtual_key, bool down, bool toggled);
// Puts the pointer at a screen position (as a move of the real mouse would
// be seen by GetCursorPos, without any message).
void SetPointer(int x, int y);
// Stands in for the real pointer's position on the real screen, which
// GetCursorPos reads wherever the pointer is (until ResetWindows): a window
// the system has moved gives its client coordinates from its real place.
void SetGlobalPointer(int x, int y);

// Input as the system delivers it, turned into messages by the next
// PeekMessageA. Keys are given by USB HID usage id (4 = A, 29 = Z, 83 =
// NumLock, 89..98 = keypad 1..9, 0; 224 = left Ctrl, 225 = left Shift, 226 =
// left Alt, 73 = Insert, 67 = F10, 61 = F4), with the NumLock, Ctrl, Shift and
// Alt modifiers that are on. Mouse positions are in the window's own pixels
// (before any full-screen border is taken off).
struct Modifiers {
  bool num_lock = false;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};
void InjectKey(HWND hwnd, int usb_usage, bool down, Modifiers mods = {});
void InjectText(HWND hwnd, const std::string& utf8);
// Button 1 left, 2 middle, 3 right, 4 and 5 the X buttons; `clicks` 2 for
// the second press of a double click.
void InjectButton(HWND hwnd, int button, bool down, int clicks, int x, int y);
void InjectMotion(HWND hwnd, int x, int y, bool left_held);
// Wheel notches away from the user (negative: towards), pointer at (x, y).
void InjectWheel(HWND hwnd, int notches, int x, int y);
void InjectFocus(HWND hwnd, bool gained);
// The window system's own word that the keyboard focus came to a window of
// the program (as it comes back when a dialog of another window closes).
void InjectFocusCameIn();
void InjectCloseRequest(HWND hwnd);
// The window manager moved the window: its client area now starts at (x, y).
void InjectMove(HWND hwnd, int x, int y);

// The cursor's display counter, the cursor made current last, the last clip
// rectangle set (false when none was), and a cursor resource the program's
// module is to have from now on.
int CursorDisplayCount();
HCURSOR CurrentCursor();
bool LastCursorClip(RECT* rect);
void AddCursorResource(int id);

// The window's client area as the screen shows it, BGR bytes, top row first;
// while the system shows it scaled, as it was presented before scaling.
std::vector<uint8_t> ReadClientPixels(HWND hwnd);
// The whole window of the system that shows the window (its top-level
// ancestor's), scaled picture and black border included, BGR bytes, top row
// first, and its size.
std::vector<uint8_t> ReadWindowPixels(HWND hwnd, int* width, int* height);
// Every message that reached DefWindowProcA, oldest first.
std::vector<MSG> DefaultProcCalls();
// Whether the window covers the desktop in full screen.
bool IsDesktopFullScreen(HWND hwnd);
// The stage of the window's full screen ("windowed", "asking", "held",
// "covering", "kept", "leaving"; "" for no window of the program's).
const char* FullScreenStageOf(HWND hwnd);

// A stand-in for another program's window as host::ForeignWindow gives it:
// its own size and caption, which the program must leave alone.
HWND MakeForeignWindow(int width, int height, const char* caption);
// Its owner destroyed it; the next PeekMessageA learns of it.
void VanishForeignWindow(HWND hwnd);
// The caption and client size the window itself has now.
std::string ForeignWindowCaption(HWND hwnd);
void ForeignWindowSize(HWND hwnd, int* width, int* height);
// Its owner sized it; the program hears of it as from the window system.
void ResizeForeignWindow(HWND hwnd, int width, int height);

}  // namespace w32test
