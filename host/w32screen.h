#pragma once
// The screen's device context, through which the game asks for the size and
// depth of the display. Only the whole-screen context (no window) is here;
// window contexts belong to the drawing part of the layer.

#include "host/w32base.h"

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;

// With a null window: the screen's context, or null when no display can be
// reached. Each one taken must be given back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// HORZRES and VERTRES are the desktop's size in pixels, BITSPIXEL its depth
// and PLANES 1.
int GetDeviceCaps(HDC dc, int index);
