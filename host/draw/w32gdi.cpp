/*
 * Draws by copying memory: BitBlt takes pixels from the DIB section selected into a memory context
 * and writes them into the picture of the destination's top-level window. The rectangles it
 * touched collect in the window context and are shown together when the context is given back, on
 * GdiFlush, or when too many have gathered. Handles are object addresses, looked up in sets under
 * one mutex before they are used. The list of contexts with unshown rectangles belongs to a
 * thread, so GdiFlush shows only what its own thread drew.
 */
#include "host/draw/w32gdi.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "host/draw/RowWidening.h"
#include "host/test/w32test_gdi.h"
#include "host/test/w32test_window.h"
#include "host/window/EndRequest.h"
#include "host/window/w32wndinternal.h"

namespace {

// Owns its pixels: they come from calloc in CreateDIBSection and go with free in DeleteObject. The
// header is a copy, so the caller's BITMAPINFO need not outlive the call.
struct DibSection {
  BITMAPINFOHEADER header;
  void* bits;
};

struct Brush {
  COLORREF color;
};

// A device context: a window's (clipped to its client area, or to the paint
// rectangle for BeginPaint's) or a memory context holding a bitmap.
struct DcObj {
  // A window context uses hwnd, clip and pending; a memory context uses only selected.
  enum Kind { kWindow, kMemory } kind;
  HWND hwnd = nullptr;
  RECT clip{};
  DibSection* selected = nullptr;  // null: the stock bitmap
  std::vector<RECT> pending;       // picture rectangles copied, not yet shown
};

// A window context holding this many unshown rectangles shows them at once,
// so that one never given back still reaches the screen.
constexpr size_t kMaxPending = 64;

// The window contexts of this thread holding unshown rectangles.
thread_local std::vector<DcObj*> t_batched;

// Its address serves as the screen's handle. It is not in g_dcs, so FindDc gives null for it and
// BitBlt refuses it.
struct ScreenDc {};
ScreenDc g_screen_dc;
HDC ScreenHandle() { return reinterpret_cast<HDC>(&g_screen_dc); }

std::atomic<bool> g_fail_sections{false};
std::atomic<long> g_flushes{0};
// Guards the three sets below and the selected member of contexts, but not the pixels.
std::mutex g_mutex;
std::unordered_set<DibSection*> g_sections;
// Brushes live as long as the process (a window class keeps its brush).
std::unordered_set<Brush*>& g_brushes = *new std::unordered_set<Brush*>;
std::unordered_set<DcObj*> g_dcs;
char g_stock_bitmap;  // the 1x1 bitmap a new memory context holds

HGDIOBJ StockBitmap() { return reinterpret_cast<HGDIOBJ>(&g_stock_bitmap); }

// Compares the address without reading through it, so a stale or foreign handle gives null. The
// lock ends on return: the caller must see to it that no other thread frees the context while it
// is in use.
DcObj* FindDc(HDC dc) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* obj = reinterpret_cast<DcObj*>(dc);
  return g_dcs.count(obj) != 0 ? obj : nullptr;
}

HDC NewDc(DcObj obj) {
  auto* dc = new DcObj(obj);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dcs.insert(dc);
  return reinterpret_cast<HDC>(dc);
}

// Shows what the window context received since it last did, in one update.
// Once the program has been asked to end, nothing more is shown: the window
// goes within moments, and a frame shown on the way (a whole scaled one
// after a resize) only delays the end.
void ShowPending(DcObj* dc) {
  if (dc->pending.empty()) return;
  host::DrawTarget target;
  if (!host::EndRequested() && host::GetDrawTarget(dc->hwnd, &target))
    target.picture->Show(target.sdl, target.viewport, dc->pending.data(),
                         static_cast<int>(dc->pending.size()));
  // Forgotten even when nothing could be shown. Leaving t_batched as well is what lets the loop in
  // GdiFlush come to its end.
  dc->pending.clear();
  t_batched.erase(std::remove(t_batched.begin(), t_batched.end(), dc), t_batched.end());
}

BOOL FreeDc(HDC dc) {
  auto* obj = reinterpret_cast<DcObj*>(dc);
  if (FindDc(dc) == nullptr) return FALSE;
  // Comes before the context is unregistered and deleted, and outside the lock, so other threads
  // can use their handles during the display update.
  ShowPending(obj);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Of two callers freeing the same context, only the one whose erase succeeds goes on to delete
    // it.
    if (g_dcs.erase(obj) == 0) return FALSE;
  }
  delete obj;
  return TRUE;
}

// Rectangles that do not meet give an inverted result, which callers must test for: 0 to 10
// against 20 to 30 gives left 20 and right 10.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Copies the source rows of a DIB section into the window's picture at
// (dx, dy); the rectangles are already clipped. Most of a frame is copied
// every frame, so this is a plain copy per row.
void CopyRows(const DibSection& dib, int sx, int sy, host::WindowPicture* picture, int dx, int dy, int w,
              int h) {
  const BITMAPINFOHEADER& hd = dib.header;
  // DIB rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, hence 4 units or
  // 16 bytes.
  const int pitch = ((hd.biWidth * hd.biBitCount + 31) / 32) * 4;
  const int rows = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
  const int bytes = hd.biBitCount / 8;
  const auto widen = host::BestRowWidening().widen;
  for (int r = 0; r < h; ++r) {
    // A positive height means the bottom row comes first in memory: with 100 rows, picture row 0
    // is memory row 99. A negative height stores the rows top down.
    const int row = hd.biHeight < 0 ? sy + r : rows - 1 - (sy + r);
    const auto* src = static_cast<const uint8_t*>(dib.bits) + static_cast<size_t>(row) * pitch + sx * bytes;
    auto* dst = reinterpret_cast<uint8_t*>(picture->Row(dy + r) + dx);
    // The picture has four bytes per pixel, so 24-bit rows are widened while 32-bit rows are
    // copied as they are.
    if (bytes == 3)
      widen(src, dst, w);
    else
      std::memcpy(dst, src, static_cast<size_t>(w) * 4);
  }
}

// Clips in client coordinates first, then in the picture's. Example: 100 pixels drawn at x = -10
// from sx = 0 into a client 80 wide give d 0 to 80 and s 10 to 90. A bitmap 60 wide cuts s to 10
// to 60, and d follows to 0 to 50.
BOOL BlitToWindow(DcObj& dest, int x, int y, int w, int h, const DibSection& dib, int sx, int sy) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(dest.hwnd, &target)) return FALSE;
  const int rows = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
  // Clip to the destination, then to the source bitmap, moving both corners
  // together.
  RECT d = Intersect(RECT{x, y, x + w, y + h}, Intersect(dest.clip, RECT{0, 0, target.width, target.height}));
  RECT s{d.left - x + sx, d.top - y + sy, d.right - x + sx, d.bottom - y + sy};
  RECT sc = Intersect(s, RECT{0, 0, dib.header.biWidth, rows});
  d = RECT{d.left + (sc.left - s.left), d.top + (sc.top - s.top), d.right + (sc.right - s.right),
           d.bottom + (sc.bottom - s.bottom)};
  // Nothing left to draw counts as success.
  if (d.right <= d.left || d.bottom <= d.top) return TRUE;
  // Keep inside the top-level window's picture too (a child reaching out of
  // its parent).
  host::WindowPicture& picture = *target.picture;
  const RECT in_picture = Intersect(RECT{d.left + target.origin_x, d.top + target.origin_y,
                                         d.right + target.origin_x, d.bottom + target.origin_y},
                                    RECT{0, 0, picture.Width(), picture.Height()});
  if (in_picture.right <= in_picture.left || in_picture.bottom <= in_picture.top) return TRUE;
  // Whatever the picture's edge cut off is skipped in the source too: with origin_x = -5 and
  // d.left = 0, the copy starts 5 pixels further into the bitmap.
  const int src_x = sc.left + (in_picture.left - target.origin_x - d.left);
  const int src_y = sc.top + (in_picture.top - target.origin_y - d.top);
  CopyRows(dib, src_x, src_y, &picture, in_picture.left, in_picture.top, in_picture.right - in_picture.left,
           in_picture.bottom - in_picture.top);
  // Tested before the rectangle is added, so a context enters the list once per batch.
  if (dest.pending.empty()) t_batched.push_back(&dest);
  // Kept in picture coordinates, not those of the client area.
  dest.pending.push_back(in_picture);
  if (dest.pending.size() >= kMaxPending) ShowPending(&dest);
  return TRUE;
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  *bits = nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (usage != DIB_RGB_COLORS || section != nullptr || offset != 0 || h.biCompression != BI_RGB ||
      (h.biBitCount != 24 && h.biBitCount != 32) || h.biPlanes != 1) {
    HostUnsupported("CreateDIBSection", "format or file mapping");
    return nullptr;
  }
  // These cases fail quietly with null, unlike the formats above, which are also reported as
  // unsupported.
  if (dc == nullptr || h.biWidth <= 0 || h.biHeight == 0 || g_fail_sections) return nullptr;
  const size_t pitch = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  // Negated as an unsigned value, because negating the lowest int would overflow: -480 still
  // becomes 480.
  const size_t rows = h.biHeight < 0 ? 0 - static_cast<size_t>(h.biHeight) : static_cast<size_t>(h.biHeight);
  // calloc zeroes the memory, so a new bitmap is black.
  auto* dib = new (std::nothrow) DibSection{h, std::calloc(rows, pitch)};
  // Covers a record made without its pixels: the record is deleted and the caller gets null, with
  // *bits null as well.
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
  // Counts calls, including those that find nothing to show.
  ++g_flushes;
  while (!t_batched.empty()) ShowPending(t_batched.back());
  return TRUE;
}

// The handle does not tell its kind, so the address is looked up among the brushes, then among the
// sections. Anything else, the stock bitmap included, gives FALSE.
BOOL DeleteObject(HGDIOBJ object) {
  auto* dib = reinterpret_cast<DibSection*>(object);
  auto* brush = reinterpret_cast<Brush*>(object);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_brushes.erase(brush) != 0) {
      delete brush;
      return TRUE;
    }
    if (g_sections.erase(dib) == 0) return FALSE;
    // Contexts still holding the bitmap fall back to the stock one, so a later BitBlt from them
    // fails instead of reading freed pixels.
    for (DcObj* dc : g_dcs)
      if (dc->selected == dib) dc->selected = nullptr;
  }
  std::free(dib->bits);
  delete dib;
  return TRUE;
}

// Knows DIB sections only; brushes and the stock bitmap give 0, as does a buffer smaller than
// BITMAP.
int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  auto* dib = reinterpret_cast<DibSection*>(object);
  if (out == nullptr || size < static_cast<int>(sizeof(BITMAP))) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_sections.count(dib) == 0) return 0;
  const BITMAPINFOHEADER& h = dib->header;
  BITMAP info{};
  info.bmWidth = h.biWidth;
  // Reported as positive even for a top-down bitmap, so the caller cannot learn the row order from
  // it.
  info.bmHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  info.bmWidthBytes = ((h.biWidth * h.biBitCount + 31) / 32) * 4;
  info.bmPlanes = 1;
  info.bmBitsPixel = h.biBitCount;
  info.bmBits = dib->bits;
  *static_cast<BITMAP*>(out) = info;
  return static_cast<int>(sizeof(BITMAP));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new Brush{color};
  std::lock_guard<std::mutex> lock(g_mutex);
  g_brushes.insert(brush);
  return reinterpret_cast<HBRUSH>(brush);
}

// Holds the stock bitmap until SelectObject puts a DIB section in.
HDC CreateCompatibleDC(HDC) { return NewDc(DcObj{DcObj::kMemory, nullptr, {}, nullptr, {}}); }

BOOL DeleteDC(HDC dc) {
  DcObj* obj = FindDc(dc);
  // Window contexts are refused here; they go back through ReleaseDC or EndPaint.
  return obj != nullptr && obj->kind == DcObj::kMemory ? FreeDc(dc) : FALSE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DcObj* obj = FindDc(dc);
  if (obj == nullptr || obj->kind != DcObj::kMemory) return nullptr;
  auto* dib = reinterpret_cast<DibSection*>(object);
  // Held from the check to the assignment, so DeleteObject cannot free the bitmap in between and
  // leave a dangling pointer selected.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (object != StockBitmap() && g_sections.count(dib) == 0) return nullptr;
  // The caller can pass this handle back later to restore the earlier state; the stock bitmap is
  // stored as null but returned as its handle.
  HGDIOBJ previous = obj->selected != nullptr ? reinterpret_cast<HGDIOBJ>(obj->selected) : StockBitmap();
  obj->selected = object == StockBitmap() ? nullptr : dib;
  return previous;
}

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, DWORD rop) {
  DcObj* d = FindDc(dest);
  DcObj* s = FindDc(source);
  if (rop != SRCCOPY || d == nullptr || s == nullptr || d->kind != DcObj::kWindow ||
      s->kind != DcObj::kMemory) {
    HostUnsupported("BitBlt", "anything but SRCCOPY from a memory context into a window");
    return FALSE;
  }
  // An empty area succeeds when a bitmap is selected; the stock bitmap fails at any size, as it
  // has no pixels to copy.
  if (s->selected == nullptr || w <= 0 || h <= 0) return s->selected != nullptr;
  return BlitToWindow(*d, x, y, w, h, *s->selected, sx, sy);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (paint == nullptr || !IsWindow(hwnd)) return nullptr;
  *paint = PAINTSTRUCT{};
  host::TakeUpdateRect(hwnd, &paint->rcPaint);
  // Clipped to the update rectangle, so whatever the program draws outside rcPaint is dropped.
  paint->hdc = NewDc(DcObj{DcObj::kWindow, hwnd, paint->rcPaint, nullptr, {}});
  return paint->hdc;
}

// Shows what was painted, through FreeDc. The context is found from paint alone, so paint must
// still hold the hdc BeginPaint put there.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) { return paint != nullptr ? FreeDc(paint->hdc) : FALSE; }

HDC GetDC(HWND window) {
  if (window == nullptr) return ScreenHandle();
  RECT client;
  if (!GetClientRect(window, &client)) return nullptr;
  // The client size is fixed at this moment, but each blit also clips to the current size, so a
  // window that shrank since is not overrun.
  return NewDc(DcObj{DcObj::kWindow, window, client, nullptr, {}});
}

int ReleaseDC(HWND window, HDC dc) {
  // The screen handle is shared and nothing is freed for it.
  if (window == nullptr) return dc == ScreenHandle() ? 1 : 0;
  DcObj* obj = FindDc(dc);
  // A window that does not match gives 0 and leaves the context alive, with its rectangles still
  // unshown.
  return obj != nullptr && obj->kind == DcObj::kWindow && obj->hwnd == window ? FreeDc(dc) : 0;
}

namespace w32test {

void SetDibSectionsFail(bool fail) { g_fail_sections = fail; }
long GdiFlushCount() { return g_flushes; }

// Returns rows from the top, without padding, of blue, green and red bytes. Empty means no target
// or nothing shown to read.
std::vector<uint8_t> ReadClientPixels(HWND hwnd) {
  host::DrawTarget target;
  if (!host::GetDrawTarget(hwnd, &target)) return {};
  // Starts as zeros, so parts the copies below do not reach read as black.
  std::vector<uint8_t> pixels(static_cast<size_t>(target.width) * target.height * 3);
  if (target.viewport.Scaled()) {
    // The picture before scaling: what the program presented, pixel for pixel.
    // The client area may reach beyond the picture (another program's
    // window around the scene it shows): black there.
    const host::WindowPicture& picture = *target.picture;
    // The columns covered by both client and picture. For a client 100 wide at origin_x = -20 over
    // a picture 60 wide, left is 20 and right is 80, read from picture columns 0 to 59.
    const int left = std::max(0, -target.origin_x);
    const int right = std::min(target.width, picture.Width() - target.origin_x);
    const int top = std::max(0, -target.origin_y);
    const int bottom = std::min(target.height, picture.Height() - target.origin_y);
    for (int y = top; y < bottom && left < right; ++y)
      SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_BGRA32,
                        picture.Row(target.origin_y + y) + target.origin_x + left, (right - left) * 4,
                        SDL_PIXELFORMAT_BGR24, &pixels[(static_cast<size_t>(y) * target.width + left) * 3],
                        target.width * 3);
    return pixels;
  }
  const host::WindowPicture::Pixels shown = target.picture->Shown(target.sdl);
  if (shown.data == nullptr) return {};
  // The shown pixels cover the whole window, so the viewport's offset is added to the client's
  // own.
  const int left = target.viewport.x + target.origin_x, top = target.viewport.y + target.origin_y;
  const int w = std::min(target.width, shown.width - left);
  const int h = std::min(target.height, shown.height - top);
  if (w <= 0 || h <= 0) return pixels;
  const uint8_t* src =
      shown.data + static_cast<size_t>(top) * shown.pitch + left * SDL_BYTESPERPIXEL(shown.format);
  SDL_ConvertPixels(w, h, shown.format, src, shown.pitch, SDL_PIXELFORMAT_BGR24, pixels.data(),
                    target.width * 3);
  return pixels;
}

// Reads everything the window shows, including what lies outside the viewport. On failure both
// sizes are 0 and the result is empty.
std::vector<uint8_t> ReadWindowPixels(HWND hwnd, int* width, int* height) {
  host::DrawTarget target;
  *width = *height = 0;
  if (!host::GetDrawTarget(hwnd, &target)) return {};
  const host::WindowPicture::Pixels shown = target.picture->Shown(target.sdl);
  if (shown.data == nullptr) return {};
  *width = shown.width;
  *height = shown.height;
  std::vector<uint8_t> pixels(static_cast<size_t>(shown.width) * shown.height * 3);
  SDL_ConvertPixels(shown.width, shown.height, shown.format, shown.data, shown.pitch, SDL_PIXELFORMAT_BGR24,
                    pixels.data(), shown.width * 3);
  return pixels;
}

}  // namespace w32test
