/*
 * Hands out bitmaps as plain heap memory and keeps a set of the live ones. CreateDIBSection adds
 * each new section to the set, and DeleteObject takes it out before freeing it. The mutex guards
 * the set but not the pixels, so no thread may still use the bits once another deletes the bitmap.
 */
#include "host/w32gdi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "host/w32test_gdi.h"

namespace {

struct DibSection {
  BITMAPINFOHEADER header;
  void* bits;
};

struct ScreenDc {};
ScreenDc g_screen_dc;

std::atomic<bool> g_fail_sections{false};
std::atomic<long> g_flushes{0};
std::mutex g_mutex;
std::unordered_set<DibSection*> g_sections;

HDC ScreenHandle() { return reinterpret_cast<HDC>(&g_screen_dc); }

}  // namespace

HDC GetDC(HWND window) {
  if (window != nullptr) {
    HostUnsupported("GetDC", "window device context");
    return nullptr;
  }
  return ScreenHandle();
}

int ReleaseDC(HWND window, HDC dc) { return window == nullptr && dc == ScreenHandle() ? 1 : 0; }

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  *bits = nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (usage != DIB_RGB_COLORS || section != nullptr || offset != 0 || h.biCompression != BI_RGB ||
      (h.biBitCount != 24 && h.biBitCount != 32) || h.biPlanes != 1) {
    HostUnsupported("CreateDIBSection", "format or file mapping");
    return nullptr;
  }
  if (dc == nullptr || h.biWidth <= 0 || h.biHeight == 0 || g_fail_sections) return nullptr;
  // Rounds a row up to whole 32-bit units: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
  // units, so 16 bytes.
  const size_t pitch = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  // Subtracting in size_t turns -480 into 480 rows and cannot overflow, even for the lowest LONG.
  const size_t rows = h.biHeight < 0 ? 0 - static_cast<size_t>(h.biHeight) : static_cast<size_t>(h.biHeight);
  auto* dib = new (std::nothrow) DibSection{h, std::calloc(rows, pitch)};
  if (dib == nullptr || dib->bits == nullptr) {
    delete dib;
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sections.insert(dib);
  }
  *bits = dib->bits;
  return reinterpret_cast<HBITMAP>(dib);
}

BOOL GdiFlush() {
  ++g_flushes;
  return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* dib = reinterpret_cast<DibSection*>(object);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The pointer is looked up before it is followed, so a second delete or a foreign handle only
    // returns FALSE.
    if (g_sections.erase(dib) == 0) return FALSE;
  }
  std::free(dib->bits);
  delete dib;
  return TRUE;
}

namespace w32test {
void SetDibSectionsFail(bool fail) { g_fail_sections = fail; }
long GdiFlushCount() { return g_flushes; }
}  // namespace w32test
