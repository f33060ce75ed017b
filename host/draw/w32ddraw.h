#pragma once
// DirectDraw 7, as far as the full-screen switch uses it: the object, the
// exclusive cooperative level, display modes and a primary surface with one
// attached back surface (made, cleared, never shown). Here a display mode is
// the desktop's own full screen with the picture scaled to fill it, its
// aspect kept, on black: the desktop's real mode is never changed, and the
// mode's depth only has to be one the display accepts.

#include "host/core/w32base.h"

extern const GUID IID_IDirectDraw7;

constexpr HRESULT DD_OK = S_OK;
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760050u);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887601E1u);
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// Surface description flags and capabilities.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDLOCK_WAIT = 0x00000001;

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

// The members the program reads and writes; the rest of the original record
// is not needed.
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  LPVOID lpSurface;
  DDSCAPS2 ddsCaps;
};

class IDirectDrawSurface7 : public IUnknown {
 public:
  // The back surface of a primary surface's flip chain (DDSCAPS_BACKBUFFER).
  virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) = 0;
  // The whole surface only: fills lpSurface, lPitch, dwWidth and dwHeight.
  virtual HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT Unlock(RECT* rect) = 0;
};

// The first interface DirectDrawCreate gives; ask it for IDirectDraw7.
class IDirectDraw : public IUnknown {};

class IDirectDraw7 : public IDirectDraw {
 public:
  // (window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, optionally with
  // DDSCL_ALLOWREBOOT and DDSCL_NOWINDOWCHANGES) takes the display for the
  // window; (null, DDSCL_NORMAL) gives it back, restoring the desktop.
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  // Needs the exclusive level. DDERR_INVALIDMODE for a depth the display does
  // not accept. On success the window covers the desktop and receives
  // WM_DISPLAYCHANGE.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel, DWORD refresh,
                                 DWORD flags) = 0;
  // Back to the desktop (the window leaves full screen; WM_DISPLAYCHANGE).
  // The window keeps the exclusive level: when it is activated again it
  // takes the mode again, full screen (WM_DISPLAYCHANGE).
  virtual HRESULT RestoreDisplayMode() = 0;
  // A primary surface with one back surface (DDSD_CAPS |
  // DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP |
  // DDSCAPS_COMPLEX, count 1), in memory of the display mode's size.
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) = 0;
};

// The default display driver (null GUID) only.
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** object, IUnknown* outer);
