/*
 * Runs a Flash control in a hidden window and blends its picture into a 24-bit image. Create has
 * to succeed first: without controlWindow the movie calls fail and there is no frame to draw.
 * Update places screenRect; Draw then fetches a fresh bitmap through GrabFrame, and BlendFrame
 * cuts it to the clip and the target before blending pixel by pixel. In the other direction the
 * control calls OnControlEvent, which recovers the host from its LPARAM and lets Dispatch pass the
 * event to the listeners.
 */
#include "graphics/sprite/GFlashPlayer.h"

#include <algorithm>

#include "host/files/w32filemap.h"
#include "platform/window/GAppWindow.h"

namespace {

constexpr char kPlayerFile[] = "flash8.ocx";
constexpr char kControlClass[] = "FlashPlayerControl";
// The control's own style bit besides WS_CHILD; not visible.
constexpr DWORD kControlStyle = WS_CHILD | 0x1;

// Where a frame goes on the target: the target rectangle's corner and size,
// and the frame column and row it starts with.
struct Area {
  int x, y, w, h;
  int frameX, frameY;
};

// The area of the frame (w x h) that the host's rectangle and the clip
// leave; false when they do not meet.
bool AreaInside(const GRect& screen, const GRect* clip, int w, int h, Area* area) {
  if (clip == nullptr) {
    *area = Area{screen.left, screen.top, w, h, 0, 0};
    return true;
  }
  GRect r;
  if (!GRect::Intersect(r, screen, *clip)) return false;
  // Right and bottom name the last pixel, hence the - 1: a frame 100 wide at 10 ends at 109. A
  // frame smaller than the host's rectangle can leave a size of zero or less here, which
  // AreaOnTarget rejects.
  const int left = std::max<int>(r.left, screen.left);
  const int top = std::max<int>(r.top, screen.top);
  const int right = std::min<int>(r.right, screen.left + w - 1);
  const int bottom = std::min<int>(r.bottom, screen.top + h - 1);
  *area = Area{left, top, right - left + 1, bottom - top + 1, left - screen.left, top - screen.top};
  return true;
}

// Narrows the area to the target; false when nothing of it is left.
bool AreaOnTarget(int targetWidth, int targetHeight, Area* a) {
  if (a->x > targetWidth || a->y > targetHeight) return false;
  // The part left of the target is skipped in the frame: x = -5 with w = 20 becomes frameX + 5, w
  // = 15, x = 0. x is cleared last because both other lines still need it.
  if (a->x < 0) {
    a->frameX -= a->x;
    a->w += a->x;
    a->x = 0;
  }
  if (a->y < 0) {
    a->frameY -= a->y;
    a->h += a->y;
    a->y = 0;
  }
  a->w = std::min(a->w, targetWidth - a->x);
  a->h = std::min(a->h, targetHeight - a->y);
  return a->w > 0 && a->h > 0;
}

// One frame pixel (blue, green, red, alpha) over one target pixel.
void BlendPixel(const uint8_t* s, uint8_t* t) {
  const int a = s[3];
  // The blend below would weigh the target by only 255/256 at alpha 0, turning 200 under a source
  // of 100 into 199; returning leaves it exact.
  if (a == 0) return;
  // At alpha 128, a source of 200 over 100 gives 200 + (-12700 >> 8) = 150.
  for (int c = 0; c < 3; ++c)
    t[c] = a == 255 ? s[c] : static_cast<uint8_t>(s[c] + (((t[c] - s[c]) * (255 - a)) >> 8));
}

}  // namespace

GFlashPlayer::GFlashPlayer() {
  visible = 0;
  drawMode = dmSelfDrawn;
  drawnVisible = 0;
}

GFlashPlayer::~GFlashPlayer() {
  DestroyControl();
  if (frameBitmap != nullptr) DeleteObject(frameBitmap);
}

bool GFlashPlayer::Create(GAppWindow* window, void* kept, GFlashListener* listener, int16_t w, int16_t h) {
  DestroyControl();
  // Added before the control exists, so the listener is already in place when the first
  // notification arrives.
  AddListener(listener);
  appWindow = window;
  keptPointer = kept;
  width = w;
  height = h;
  // CreateWindowExA finds a window class by name, so registration has to come first.
  if (!RegisterPlayer()) return false;
  controlWindow =
      CreateWindowExA(0, kControlClass, "", kControlStyle, 0, 0, width, height,
                      appWindow != nullptr ? appWindow->GetHwnd() : nullptr, nullptr, nullptr, nullptr);
  if (controlWindow == nullptr) return false;
  // The control hands this pointer back as `host` in OnControlEvent, so it must be detached before
  // the object goes.
  FPCSetEventListener(controlWindow, &GFlashPlayer::OnControlEvent, reinterpret_cast<LPARAM>(this));
  return true;
}

// Maps the player file and hands it to the control library.
bool GFlashPlayer::RegisterPlayer() {
  HANDLE file = CreateFileA(kPlayerFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  // An empty file cannot be mapped: the mapping is then null and the result false. Unlike
  // CreateFileA, this call reports failure with null.
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, size, nullptr);
  const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  const bool registered = view != nullptr && RegisterFlashWindowClassEx(view, size) != FALSE;
  if (view != nullptr) UnmapViewOfFile(view);
  if (mapping != nullptr) CloseHandle(mapping);
  CloseHandle(file);
  return registered;
}

// Detaches the listener before destroying the window, so that messages sent during destruction do
// not reach the host. Clearing the handle makes a repeated call do nothing.
void GFlashPlayer::DestroyControl() {
  // A control that went with its parent window is no longer known to the
  // library, which then refuses the listener change.
  if (controlWindow != nullptr && FPCSetEventListener(controlWindow, nullptr, 0) != FALSE)
    DestroyWindow(controlWindow);
  controlWindow = nullptr;
}

int GFlashPlayer::AddListener(GFlashListener* listener) {
  if (listener == nullptr) return -1;
  const int before = listeners.Count();
  listeners.Append(listener);
  // Success is read from the count, so an append that adds nothing also returns -1.
  return listeners.Count() > before ? before : -1;
}

bool GFlashPlayer::LoadMovie(const char* path, int number) {
  if (controlWindow == nullptr) return false;
  // The result starts at -1: a control that leaves the record untouched counts as a failed load.
  // SendMessageA returns only after the message is handled, so a record on the stack is enough.
  FPCLoadMovieRecord record{number, path, 0, -1};
  SendMessageA(controlWindow, FPCM_LOADMOVIE, 0, reinterpret_cast<LPARAM>(&record));
  return record.result >= 0;
}

int GFlashPlayer::LoadMovieFromMemory(const void* data, uint32_t size, int layer) {
  if (controlWindow == nullptr) return 0;
  return FPCLoadMovieFromMemory(controlWindow, layer, data, size);
}

bool GFlashPlayer::Play() {
  if (controlWindow == nullptr) return false;
  FPCPlayRecord record{-1};
  SendMessageA(controlWindow, FPCM_PLAY, 0, reinterpret_cast<LPARAM>(&record));
  return record.result >= 0;
}

bool GFlashPlayer::CallFunction(const char* request, char* reply, uint32_t* replySize) {
  if (controlWindow == nullptr) return false;
  return FPCCallFunctionA(controlWindow, request, reply, replySize) >= 0;
}

void GFlashPlayer::Update() {
  const int left = x.ToInt();
  const int top = y.ToInt();
  screenRect.Set(left, top, left + width, top + height);
}

void GFlashPlayer::GrabFrame() {
  // The host owns the bitmap it was given and frees it here or in the destructor. If the control
  // supplies none, frameBitmap stays null and Draw skips the blend.
  if (frameBitmap != nullptr) DeleteObject(frameBitmap);
  frameBitmap = nullptr;
  if (controlWindow == nullptr) return;
  FPCFrameRecord record{nullptr};
  SendMessageA(controlWindow, FPCM_GETFRAMEBITMAP, 0, reinterpret_cast<LPARAM>(&record));
  frameBitmap = record.bitmap;
}

void GFlashPlayer::Draw(GImage* target, const GRect* clip) {
  GrabFrame();
  if (frameBitmap != nullptr && target != nullptr && target->GetPixels() != nullptr) BlendFrame(target, clip);
}

void GFlashPlayer::BlendFrame(GImage* target, const GRect* clip) {
  BITMAP frame{};
  // GetObjectA fills bmBits only for a DIB section; other bitmaps have no pixels to read directly.
  // BlendPixel needs four bytes per source pixel.
  if (GetObjectA(frameBitmap, sizeof(frame), &frame) == 0 || frame.bmBits == nullptr ||
      frame.bmBitsPixel != 32)
    return;
  Area a{};
  if (!AreaInside(screenRect, clip, frame.bmWidth, frame.bmHeight, &a) ||
      !AreaOnTarget(target->width, target->height, &a))
    return;
  const auto* bits = static_cast<const uint8_t*>(frame.bmBits);
  uint8_t* pixels = target->GetPixels();
  const int pitch = target->GetPitch();
  // For a frame 100 high with frameY = 0, the first target row reads stored row 99, the next one
  // 98.
  for (int n = 0; n < a.h; ++n) {
    // Rows are stored bottom-up.
    const uint8_t* s = bits + static_cast<size_t>(frame.bmHeight - 1 - (a.frameY + n)) * frame.bmWidthBytes +
                       static_cast<size_t>(a.frameX) * 4;
    uint8_t* t = pixels + static_cast<size_t>(a.y + n) * pitch + static_cast<size_t>(a.x) * 3;
    for (int i = 0; i < a.w; ++i) BlendPixel(s + i * 4, t + i * 3);
  }
}

void GFlashPlayer::OnControlEvent(HWND, LPARAM host, NMHDR* notification) {
  if (host != 0 && notification != nullptr)
    reinterpret_cast<GFlashPlayer*>(host)->Dispatch(*reinterpret_cast<const FPCNotification*>(notification));
}

void GFlashPlayer::Dispatch(const FPCNotification& n) {
  // A null field becomes an empty string, so listeners need no null test.
  auto text = [](LONG_PTR field) { return field != 0 ? reinterpret_cast<const char*>(field) : ""; };
  auto value = [](LONG_PTR field) { return static_cast<int32_t>(field); };
  // Keeps the sign of a 16-bit coordinate: 0xFFFF becomes -1.
  auto low16 = [](LONG_PTR field) { return static_cast<int16_t>(field & 0xFFFF); };
  // Calls are handled apart because all listeners share one reply, which is returned once.
  if (n.hdr.code == FPCN_FLASHCALL) return DispatchCall(text(n.f1));
  for (int i = 0; i < listeners.Count(); ++i) {
    GFlashListener* listener = *listeners.At(i);
    switch (n.hdr.code) {
      case FPCN_UPDATERECT: {
        GRect rect;
        rect.left = low16(n.f1);
        rect.top = low16(n.f2);
        rect.right = low16(n.f3);
        rect.bottom = low16(n.f4);
        listener->OnUpdateRect(rect);
        break;
      }
      case FPCN_FSCOMMAND:
        listener->OnFSCommand(text(n.f1), text(n.f2));
        break;
      case FPCN_VALUE_A:
        listener->OnNotifyValueA(value(n.f1));
        break;
      case FPCN_VALUE_B:
        listener->OnNotifyValueB(value(n.f1));
        break;
      case FPCN_PAIR:
        listener->OnNotifyPair(value(n.f1), value(n.f2));
        break;
      default:
        // Leaves the method, not just the switch: an unknown code concerns no listener.
        return;
    }
  }
  // The sprite layer then treats the host as newly shown and redraws it.
  if (n.hdr.code == FPCN_UPDATERECT) drawnVisible = 0;
}

void GFlashPlayer::DispatchCall(const char* request) {
  // Zero-filled, so the reply is an empty string when nobody answers. Each listener gets the same
  // buffer and can overwrite what an earlier one wrote.
  char reply[GFlashListener::kReplySize] = {};
  for (int i = 0; i < listeners.Count(); ++i) (*listeners.At(i))->OnFlashCall(request, reply);
  // A listener may have filled every byte; the control reads up to a zero.
  reply[GFlashListener::kReplySize - 1] = '\0';
  FPCSetReturnValueA(controlWindow, reply);
}
