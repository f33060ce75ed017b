// Full screen, presenting the back buffer, and the cursor.
#include <algorithm>
#include <iterator>

#include "host/window/w32cursor.h"
#include "host/draw/w32gdi.h"
#include "host/system/w32sysinfo.h"
#include "platform/window/GAppWindow.h"
#include "platform/core/GRect.h"

namespace {
// RestoreWindowed uses this style both to set the window and to measure its frame, so the outer
// size it computes matches the frame drawn.
constexpr DWORD kWindowedStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_MINIMIZEBOX;
// SetDisplayMode and a flipping primary surface need exclusive full-screen access.
// DDSCL_NOWINDOWCHANGES keeps DirectDraw from minimizing or restoring the window, so SetFullScreen
// places it itself.
constexpr DWORD kExclusiveLevel =
    DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES | DDSCL_EXCLUSIVE;
constexpr DWORD kDepths[] = {32, 24, 16};
constexpr WORD kFirstCursorResource = 102;
}  // namespace

// fullScreen becomes 1 only at the end of a complete EnterFullScreen and 0 in LeaveFullScreen, so
// the first test follows the real state and a failed switch can be tried again.
void GAppWindow::SetFullScreen(bool on) {
  if ((on ? 1 : 0) == fullScreen) return;
  if (on) {
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(kFullScreenStyle));
    if (EnterFullScreen()) {
      SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, width, height, 0);
      ShowWindow(hwnd, SW_RESTORE);
    } else {
      // Without the display the window goes back to how it was, caption and
      // all, instead of staying a frameless popup that cannot be switched back.
      LeaveFullScreen();
      RestoreWindowed();
    }
  } else {
    LeaveFullScreen();
    RestoreWindowed();
  }
  // Clipping depends on fullScreen and on where the window stands, so the stored cursor settings
  // are applied again after every switch.
  SetCursorMode(cursorShown != 0, cursorClipped != 0);
}

// The captioned window, centred, with a client area of width x height.
void GAppWindow::RestoreWindowed() {
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(kWindowedStyle));
  int16_t sw = 0, sh = 0;
  GetScreenSize(sw, sh);
  RECT outer{0, 0, width, height};
  // The frame grows the rectangle outwards from the client area: a frame 3 wide turns 0..800 into
  // -3..803, an outer width of 806. On a screen 1024 wide the window then starts at (1024 - 806) /
  // 2 = 109.
  AdjustWindowRect(&outer, kWindowedStyle, FALSE);
  const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
  SetWindowPos(hwnd, HWND_TOP, (sw - ow) / 2, (sh - oh) / 2, ow, oh, 0);
  ShowWindow(hwnd, SW_RESTORE);
}

// A false result may leave directDraw or primarySurface set. SetFullScreen answers it with
// LeaveFullScreen, which must release them, because a directDraw left over would make the next
// call report success without switching.
bool GAppWindow::EnterFullScreen() {
  if (directDraw != nullptr) return true;
  // Windows 95 and NT 4.0 are refused; 98 (4.10) and later pass.
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  if (version.dwMajorVersion <= 4 && version.dwMinorVersion < 10) return false;
  fullScreen = 0;
  primarySurface = backSurface = nullptr;
  IDirectDraw* first = nullptr;
  if (FAILED(DirectDrawCreate(nullptr, &first, nullptr))) return false;
  first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw));
  // The queried interface holds its own reference, so the first one can go whether or not the
  // query worked; a failed query shows as a null directDraw.
  first->Release();
  if (directDraw == nullptr) return false;
  if (FAILED(directDraw->SetCooperativeLevel(hwnd, kExclusiveLevel))) return false;
  // The depths are tried in order and the first one accepted ends the search: if 32 is refused and
  // 24 works, 16 is not tried. The refresh rate of 0 leaves that choice to the driver.
  const bool modeSet = std::any_of(std::begin(kDepths), std::end(kDepths), [this](DWORD bits) {
    return SUCCEEDED(
        directDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), bits, 0, 0));
  });
  if (!modeSet) {
    LeaveFullScreen();
    return false;
  }
  if (!CreateFullScreenSurfaces()) return false;
  fullScreen = 1;
  return true;
}

bool GAppWindow::CreateFullScreenSurfaces() {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // Front and back buffer are made in one call as a flipping chain, so the back buffer is not
  // created separately but looked up below as an attached surface.
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  if (FAILED(directDraw->CreateSurface(&desc, &primarySurface, nullptr))) return false;
  DDSCAPS2 caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (FAILED(primarySurface->GetAttachedSurface(&caps, &backSurface))) return false;
  // New surfaces have undefined contents; without clearing, old video memory could show.
  ClearSurface(primarySurface);
  ClearSurface(backSurface);
  return true;
}

bool GAppWindow::ClearSurface(IDirectDrawSurface7* surface) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) < 0) return false;
  // The pitch is the distance between rows and can exceed the visible bytes (800 pixels at 32 bits
  // take 3200), so the fill uses it to reach every row.
  std::fill_n(static_cast<uint8_t*>(desc.lpSurface), static_cast<size_t>(desc.lPitch) * desc.dwHeight, 0);
  surface->Unlock(nullptr);
  return true;
}

// The surface and the cooperative level go before the DirectDraw object they depend on. The
// pointers are nulled, so a second call does nothing and EnterFullScreen can start afresh.
void GAppWindow::ReleaseDirectDraw() {
  if (directDraw == nullptr) return;
  if (primarySurface != nullptr) primarySurface->Release();
  primarySurface = backSurface = nullptr;
  directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  directDraw->Release();
  directDraw = nullptr;
}

bool GAppWindow::LeaveFullScreen() {
  fullScreen = 0;
  ReleaseDirectDraw();
  // Centred, sized so that the client area stays width x height whatever
  // frame the window has now.
  int16_t sw = 0, sh = 0;
  // Read after ReleaseDirectDraw, so that the window is centred on the desktop's own mode and not
  // on the full-screen one.
  GetScreenSize(sw, sh);
  RECT outer{0, 0, width, height};
  AdjustWindowRect(&outer, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & ~(WS_VISIBLE | WS_MINIMIZE),
                   FALSE);
  const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
  // width and height mean the client area, while SetWindowRect is given the outer size; they are
  // put back afterwards so that the frame is not counted in them.
  const int16_t keepWidth = width, keepHeight = height;
  SetWindowRect(static_cast<int16_t>((sw - ow) / 2), static_cast<int16_t>((sh - oh) / 2),
                static_cast<int16_t>(ow), static_cast<int16_t>(oh));
  width = keepWidth;
  height = keepHeight;
  ShowWindow(hwnd, SW_SHOW);
  return true;
}

void GAppWindow::PresentRects(const GRect* rects, int count) {
  if (ownDc) hdc = GetDC(hwnd);
  if (hdc == nullptr) return;
  HDC memory = CreateCompatibleDC(hdc);
  HGDIOBJ previous = nullptr;
  if (memory != nullptr && backBuffer != nullptr) {
    // The lock completes pending drawing, so it comes before GDI reads the bitmap.
    backBuffer->Lock();
    previous = SelectObject(memory, backBuffer->GetBitmap());
    if (previous != nullptr) {
      for (int i = 0; i < count; ++i) {
        // Only the buffer's own pixels are copied, however far the rectangle
        // reaches.
        const GRect& rect = rects[i];
        const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
        const int right = std::min<int>(rect.right, width - 1),
                  bottom = std::min<int>(rect.bottom, height - 1);
        if (right >= left && bottom >= top)
          BitBlt(hdc, left, top, right - left + 1, bottom - top + 1, memory, left, top, SRCCOPY);
      }
      // The bitmap must leave the memory context before that is deleted, or it would stay selected
      // and could not be selected elsewhere.
      SelectObject(memory, previous);
    }
    backBuffer->Unlock();
  }
  if (memory != nullptr) DeleteDC(memory);
  // The copies reach the screen together when the context is given back.
  if (ownDc)
    ReleaseDC(hwnd, hdc);
  else
    GdiFlush();
}

// Clearing ownDc makes PresentRects draw through the BeginPaint context instead of fetching and
// releasing one; it must be set again for the frames drawn outside WM_PAINT.
void GAppWindow::OnPaintMessage() {
  ownDc = 0;
  PAINTSTRUCT paint;
  hdc = BeginPaint(hwnd, &paint);
  // The paint rectangle's right and bottom edges lie outside it.
  GRect rect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - 1, paint.rcPaint.bottom - 1);
  if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) PresentRect(rect);
  EndPaint(hwnd, &paint);
  ownDc = 1;
}

void GAppWindow::ShowFirstFrame() {
  GRect whole;
  PresentRect(GetClientRect(whole));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
}

// ShowCursor keeps a counter and the pointer shows while it is at least 0, so one call may not be
// enough: from -3, showing takes three calls.
void GAppWindow::SetCursorMode(bool show, bool clip) {
  cursorShown = show ? 1 : 0;
  cursorClipped = clip ? 1 : 0;
  if (show) {
    while (ShowCursor(TRUE) < 0) {
    }
  } else {
    while (ShowCursor(FALSE) >= 0) {
    }
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  if (!clip || fullScreen != 0) {
    ReleaseCursorClip();
    return;
  }
  RECT client;
  ::GetClientRect(hwnd, &client);
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  // ClipCursor wants screen coordinates. Right and bottom are exclusive in both rectangles, so the
  // corners convert without adjustment.
  ClientToScreen(hwnd, &corners[0]);
  ClientToScreen(hwnd, &corners[1]);
  const RECT area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  ClipCursor(&area);
}

// A negative index selects the arrow, any other the resource 102 + index, so 3 loads 105. A result
// of 0 means that the current cursor and cursorShape were left as they were.
int GAppWindow::SetCursorShape(int index) {
  if (index >= 0) {
    HCURSOR loaded = LoadCursorA(instance, MAKEINTRESOURCEA(static_cast<WORD>(kFirstCursorResource + index)));
    if (loaded == nullptr) return 0;
    if (customCursor != nullptr) DestroyCursor(customCursor);
    customCursor = loaded;
    cursorShape = index;
    SetCursor(customCursor);
    return 1;
  }
  if (arrowCursor == nullptr) return 0;
  cursorShape = index;
  if (customCursor != nullptr) DestroyCursor(customCursor);
  customCursor = nullptr;
  SetCursor(arrowCursor);
  return 1;
}

// The result is relative to the client area, so it is negative when the pointer is left of it or
// above it.
void GAppWindow::GetCursorPos(int16_t& x, int16_t& y) const {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  x = static_cast<int16_t>(p.x);
  y = static_cast<int16_t>(p.y);
}
