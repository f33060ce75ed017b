#pragma once
// The mouse cursor: the display counter, cursor shapes, the clip and the
// pointer position.

#include "host/core/w32base.h"

// The system arrow, as the name of LoadCursorA with no module.
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)))

// Raises (show) or lowers the display counter and returns its new value; the
// cursor is visible over our windows while the counter is 0 or more. It
// starts at 0.
int ShowCursor(BOOL show);

// The arrow (no module, IDC_ARROW), or a cursor resource of the program's
// module by number; null when the program has no such resource.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Makes a cursor current (null: none) and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
// Frees a cursor loaded from a resource; the arrow is shared and stays.
BOOL DestroyCursor(HCURSOR cursor);

// Confines the pointer to a rectangle of the screen (null: anywhere). A
// rectangle inside the active window's client area keeps the pointer there
// while that window has the focus; any other one, such as the whole screen,
// releases it.
BOOL ClipCursor(const RECT* rect);

// The pointer in screen coordinates, also while it is outside our windows
// (read from the system, not from the last mouse message).
BOOL GetCursorPos(POINT* point);
