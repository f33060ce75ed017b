#pragma once
// GDI: device-independent bitmaps (DIB sections), memory and window device
// contexts, and the one copy the program makes: BitBlt of a DIB section into
// a window. A DIB section is plain memory here. Only the subset the program
// calls is declared.

#include "host/core/w32base.h"

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// The screen's context when `window` is null (the DIB section's reference
// context, and what the display's size is asked of), or a context drawing
// into the window's client area. Give each back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// A DIB section of 24 or 32 bits per pixel, BI_RGB, in zeroed memory whose
// rows are the width's bytes rounded up to 4. Returns the bitmap and sets
// *bits; on failure returns null and sets *bits to null. No file mapping.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Puts on the screen what the calling thread's window contexts have
// received so far (see BitBlt).
BOOL GdiFlush();

// What GetObjectA tells of a DIB section: its size (bmHeight positive also
// for a top-down section), bytes per row, depth and the bits themselves.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
// Fills a BITMAP for a DIB section when `size` is at least sizeof(BITMAP);
// returns the bytes written, 0 for anything else.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
inline int GetObjectA(HBITMAP bitmap, int size, LPVOID out) {
  return GetObjectA(reinterpret_cast<HGDIOBJ>(bitmap), size, out);
}

// Frees a DIB section or a brush; FALSE for a handle that is not one.
BOOL DeleteObject(HGDIOBJ object);
inline BOOL DeleteObject(HBITMAP bitmap) { return DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)); }

// A brush of one colour; the window class's background, never painted with
// here (the windows paint their whole client area themselves).
HBRUSH CreateSolidBrush(COLORREF color);

// A memory context, holding a 1x1 stock bitmap until one is selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a DIB section into a memory context and returns the one it held;
// null when either handle is not a live one.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
inline HGDIOBJ SelectObject(HDC dc, HBITMAP bitmap) {
  return SelectObject(dc, reinterpret_cast<HGDIOBJ>(bitmap));
}

constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies w x h pixels from a memory context at (sx, sy) to a window context at
// (x, y), clipped to the client area (and to the paint rectangle of a
// BeginPaint context) and to the source bitmap. The window's picture holds
// the pixels when the call returns; the screen shows them once the context
// is given back (ReleaseDC, EndPaint) or GdiFlush is called, all the copies
// made through one context in one update of the window system, so that a
// frame of several small changed areas costs only their pixels. Only
// SRCCOPY from a DIB section into a window.
BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop);

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // right and bottom exclusive
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
// Takes the window's update rectangle (validating it) into rcPaint and gives
// a context clipped to it; EndPaint gives the context back.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
