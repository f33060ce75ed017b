/*
 * Keeps a display mode as a record and makes it visible by putting one window into the desktop's
 * full screen. A caller names its window with SetCooperativeLevel, sets a mode, and only then
 * creates surfaces, which take their size from that mode. Each DirectDraw object holds its own
 * mode and publishes it to a shared copy behind a mutex, where the test functions read it.
 * RestoreDisplayMode sets the mode aside, and ResumeExclusiveMode has the objects take it up again
 * for the activated window. Surfaces are plain memory that nothing here puts on the screen.
 */
#include "host/draw/w32ddraw.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "host/test/w32test_display.h"
#include "host/system/w32mmtimer.h"
#include "host/draw/w32screen.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

const GUID IID_IDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace {

std::atomic<unsigned> g_depths{w32test::kDepth16 | w32test::kDepth24 | w32test::kDepth32};
std::atomic<bool> g_fail_create{false};
std::mutex g_mode_mutex;
// Guarded by g_mode_mutex, so a reader gets width, height and depth of the same mode. A depth of 0
// means that no mode is set.
w32test::DisplayMode g_mode;

class DirectDraw;
// The objects alive, for activation to find the one that holds a window's
// display (main thread).
std::set<DirectDraw*> g_objects;

// An unlisted depth gives 0, which matches no mask: 8 bits is refused whatever g_depths holds.
unsigned DepthBit(DWORD bits) {
  return bits == 16 ? w32test::kDepth16 : bits == 24 ? w32test::kDepth24 : bits == 32 ? w32test::kDepth32 : 0;
}

void SetMode(const w32test::DisplayMode& mode) {
  std::lock_guard<std::mutex> lock(g_mode_mutex);
  g_mode = mode;
}

// Pixels take four bytes whatever the mode's depth, so 640 by 480 needs 1,228,800 bytes with a
// pitch of 2560. The memory starts as 0xCD bytes, not as black.
class Surface final : public IDirectDrawSurface7 {
 public:
  Surface(DWORD width, DWORD height)
      : width_(width), height_(height), memory_(size_t{width} * height * 4, 0xCD) {}
  // The back surface goes with its primary whatever its own count says, so a pointer from
  // GetAttachedSurface is good only while the primary lives.
  ~Surface() override { delete back_; }

  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    // A back surface may drop to 0 and stay, because its primary deletes it. The count is copied
    // first since refs_ is gone after the delete.
    if (left == 0 && !owned_by_chain_) delete this;
    return left;
  }
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** surface) override {
    *surface = nullptr;
    // The capability must match exactly, with no extra bits. A back surface has no back_ of its
    // own, so asking it fails too.
    if (caps == nullptr || caps->dwCaps != DDSCAPS_BACKBUFFER || back_ == nullptr) return DDERR_INVALIDPARAMS;
    back_->AddRef();
    *surface = back_;
    return DD_OK;
  }
  // Flags and event are ignored and nothing is really locked. The pointer stays valid after
  // Unlock, because memory_ is never resized.
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) override {
    if (rect != nullptr || desc == nullptr) return DDERR_INVALIDPARAMS;
    desc->lpSurface = memory_.data();
    desc->lPitch = static_cast<LONG>(width_ * 4);
    desc->dwWidth = width_;
    desc->dwHeight = height_;
    return DD_OK;
  }
  HRESULT Unlock(RECT*) override { return DD_OK; }

  // Makes this a primary surface with a back surface that lives as long as it.
  void AttachBack() {
    back_ = new Surface(width_, height_);
    back_->owned_by_chain_ = true;
  }
  const std::vector<uint8_t>& Memory() const { return memory_; }

 private:
  DWORD width_, height_;
  std::vector<uint8_t> memory_;
  ULONG refs_ = 1;
  Surface* back_ = nullptr;
  bool owned_by_chain_ = false;
};

class DirectDraw final : public IDirectDraw7 {
 public:
  DirectDraw() { g_objects.insert(this); }
  ~DirectDraw() override { g_objects.erase(this); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (std::memcmp(&iid, &IID_IDirectDraw7, sizeof(GUID)) != 0) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // Both interfaces share one count, so the caller owes a Release for each pointer it got.
    AddRef();
    *object = static_cast<IDirectDraw7*>(this);
    return DD_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      // Must come before the delete, as it still needs window_ and mode_ to restore the desktop.
      GiveBack();
      delete this;
    }
    return left;
  }

  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    constexpr DWORD kExclusive = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    if (flags == DDSCL_NORMAL) {
      // Comes before window_ is cleared, since GiveBack has to know which window leaves full
      // screen.
      GiveBack();
      window_ = nullptr;
      return DD_OK;
    }
    // Both exclusive bits are required: 0x11 passes, 0x10 alone does not. Beyond them only the two
    // optional flags are accepted.
    if ((flags & kExclusive) != kExclusive ||
        (flags & ~(kExclusive | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES)) != 0 || !IsWindow(hwnd)) {
      return DDERR_INVALIDPARAMS;
    }
    window_ = hwnd;
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refresh, DWORD flags) override {
    if (window_ == nullptr) return DDERR_NOEXCLUSIVEMODE;
    // Everything that can be refused is checked before the window is touched, so a bad request
    // leaves the display as it was.
    if (refresh != 0 || flags != 0 || (DepthBit(bits) & g_depths) == 0) return DDERR_INVALIDMODE;
    if (!host::SetDesktopFullScreen(window_, true)) return DDERR_INVALIDMODE;
    mode_ = w32test::DisplayMode{static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits)};
    // Stored and published before the message goes out: SendMessageA runs the window procedure,
    // which may already ask for the mode or create surfaces.
    SetMode(mode_);
    SendMessageA(window_, WM_DISPLAYCHANGE, bits,
                 MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    return DD_OK;
  }

  // The display goes back to the desktop while the window keeps the
  // exclusive level: activated again, the window takes its mode again.
  HRESULT RestoreDisplayMode() override {
    if (mode_.bits_per_pixel == 0) return DD_OK;
    // GiveBack clears both mode_ and suspended_, so the mode is copied first and set aside after.
    // A Resume during GiveBack's message therefore finds nothing to take up.
    const w32test::DisplayMode mode = mode_;
    GiveBack();
    suspended_ = mode;
    return DD_OK;
  }

  // The window that holds the exclusive level was activated.
  void Resume(HWND hwnd) {
    // When full screen fails, suspended_ is kept, and the next activation tries again.
    if (hwnd != window_ || suspended_.bits_per_pixel == 0 || !host::SetDesktopFullScreen(window_, true))
      return;
    mode_ = suspended_;
    // Cleared before the message, so a nested activation does not switch a second time.
    suspended_ = w32test::DisplayMode{};
    SetMode(mode_);
    SendMessageA(window_, WM_DISPLAYCHANGE, static_cast<WPARAM>(mode_.bits_per_pixel),
                 MAKELPARAM(static_cast<WORD>(mode_.width), static_cast<WORD>(mode_.height)));
  }

  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override {
    *surface = nullptr;
    constexpr DWORD kCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (desc == nullptr || outer != nullptr || desc->dwFlags != (DDSD_CAPS | DDSD_BACKBUFFERCOUNT) ||
        desc->ddsCaps.dwCaps != kCaps || desc->dwBackBufferCount != 1) {
      HostUnsupported("IDirectDraw7::CreateSurface", "anything but a primary flip chain of one back surface");
      return DDERR_INVALIDPARAMS;
    }
    if (mode_.bits_per_pixel == 0) return DDERR_NOEXCLUSIVEMODE;
    // The size is fixed here; a later mode change does not resize surfaces that exist.
    auto* primary = new Surface(static_cast<DWORD>(mode_.width), static_cast<DWORD>(mode_.height));
    primary->AttachBack();
    *surface = primary;
    return DD_OK;
  }

 private:
  // Gives the display back to the desktop for good.
  void GiveBack() {
    // Done even when no mode is active, so a window that gives up its level while deactivated does
    // not get the mode back later.
    suspended_ = w32test::DisplayMode{};
    if (mode_.bits_per_pixel == 0) return;
    // Cleared before the message below, so a nested call returns early.
    mode_ = w32test::DisplayMode{};
    SetMode(mode_);
    // With the window already destroyed, the mode is still cleared and published; only the calls
    // that need a window are skipped.
    if (!IsWindow(window_)) return;
    host::SetDesktopFullScreen(window_, false);
    HDC screen = GetDC(nullptr);
    const int w = GetDeviceCaps(screen, HORZRES), h = GetDeviceCaps(screen, VERTRES);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    SendMessageA(window_, WM_DISPLAYCHANGE, static_cast<WPARAM>(bits),
                 MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h)));
  }

  ULONG refs_ = 1;
  HWND window_ = nullptr;
  w32test::DisplayMode mode_;
  w32test::DisplayMode suspended_;  // the mode given back on deactivation
};

}  // namespace

HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** object, IUnknown* outer) {
  *object = nullptr;
  if (driver != nullptr || outer != nullptr) {
    HostUnsupported("DirectDrawCreate", "driver other than the default");
    return DDERR_INVALIDPARAMS;
  }
  if (g_fail_create) return E_FAIL;
  *object = new DirectDraw;
  return DD_OK;
}

namespace host {
void ResumeExclusiveMode(HWND hwnd) {
  // Resume sends messages whose handlers may create or release objects. The copy keeps the loop
  // valid, and the lookup before each call skips objects deleted meanwhile.
  const std::set<DirectDraw*> objects = g_objects;
  for (DirectDraw* object : objects)
    if (g_objects.count(object) != 0) object->Resume(hwnd);
}

// Resets the shared state only: objects still alive keep their own modes.
void ResetDisplay() {
  g_depths = w32test::kDepth16 | w32test::kDepth24 | w32test::kDepth32;
  g_fail_create = false;
  SetMode(w32test::DisplayMode{});
}
}  // namespace host

namespace w32test {
void SetAcceptedDepths(unsigned depths) { g_depths = depths; }
DisplayMode CurrentDisplayMode() {
  std::lock_guard<std::mutex> lock(g_mode_mutex);
  return g_mode;
}
void SetDirectDrawFails(bool fail) { g_fail_create = fail; }
}  // namespace w32test
