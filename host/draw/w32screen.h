#pragma once
// The size and depth of the display, asked of the screen's device context
// (GetDC of no window, w32gdi.h).

#include "host/draw/w32gdi.h"

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;

// HORZRES and VERTRES are the desktop's size in pixels, BITSPIXEL its depth
// and PLANES 1; all are 0 when no display can be reached.
int GetDeviceCaps(HDC dc, int index);
