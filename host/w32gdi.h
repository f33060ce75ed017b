#pragma once
// GDI: the screen device context and device-independent bitmaps (DIB
// sections). A DIB section is plain memory here; the window's present copies
// from it. Only the subset the engine calls so far is declared: the back
// buffer's creation, its flush before drawing and its deletion.

#include "host/w32base.h"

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

// The screen's device context when `window` is null (the DIB section's
// reference context of the back buffer). Window contexts are not here yet.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// A DIB section of 24 or 32 bits per pixel, BI_RGB, in zeroed memory whose
// rows are the width's bytes rounded up to 4. Returns the bitmap and sets
// *bits; on failure returns null and sets *bits to null. No file mapping.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Nothing is batched, so there is never anything to wait for.
BOOL GdiFlush();

// Frees a DIB section; FALSE for a handle that is not a live bitmap.
BOOL DeleteObject(HGDIOBJ object);
inline BOOL DeleteObject(HBITMAP bitmap) { return DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)); }
