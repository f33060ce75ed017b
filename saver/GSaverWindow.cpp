/*
 * Runs the screensaver in a window chosen by mode: the scene in a test, full-screen or given
 * window, or a still picture for the preview. Create stores the command and finds the parent, then
 * CreateForMode registers the class and makes the window; for the scene it also makes the back
 * buffer and starts the game through OnCreate. Run needs a successful Create: it paints once,
 * looks for the password hook and enters the frame loop. SaverWndProc finds the object through the
 * window's user data, input leads to RequestSaverClose, and SaverShutdown posts the quit message.
 */
#include "saver/GSaverWindow.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "app/core/GGameApp.h"
#include "base/data/FileReading.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"
#include "gui/command/BuiltInCommands.h"
#include "host/shell/w32msgbox.h"
#include "host/system/w32module.h"
#include "host/system/w32sysinfo.h"
#include "host/system/w32time.h"
#include "host/window/SaverCovers.h"
#include "host/window/w32cursor.h"
#include "platform/core/GRect.h"
#include "platform/files/GRegistryKey.h"
#include "saver/GSaverApp.h"

namespace {

constexpr UINT kPreviewClassStyle = CS_HREDRAW | CS_VREDRAW;
// CS_DBLCLKS turns the second press of a double click into a DBLCLK message, which is why
// HandleSaverMessage lists those beside the plain presses.
constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_SAVEBITS;
constexpr DWORD kTestStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE;
constexpr DWORD kPreviewStyle = WS_CHILD | WS_VISIBLE;
// The scene inside a window another program gave.
constexpr DWORD kGivenWindowStyle = WS_CHILD | WS_VISIBLE;
constexpr WORD kIcon = 101;
constexpr WORD kSmallIcon = 102;
constexpr UINT kPowerBroadcast = 0x0218;
constexpr WPARAM kSuspendRequest = 4;
// The interface skin whose scene background the preview shows in small.
constexpr const char* kPreviewFolder = "800x600/Interface/Skin1";
constexpr int32_t kSceneBackground = 7;

// The last pointer position seen; -1 is no position a pointer has.
int32_t g_lastX = -1;
int32_t g_lastY = -1;

// A local static is built on first use, so the resolver can be set from any start-up code without
// depending on initialization order. It is empty until SetParentResolver fills it.
GSaverWindow::ParentResolver& Resolver() {
  static GSaverWindow::ParentResolver resolver;
  return resolver;
}

// The scene's background, box-filtered down to the preview picture's size,
// as a top-down 24-bit DIB section; null when the picture is missing.
HBITMAP MakePreviewPicture() {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(1));
  if (store == nullptr) return nullptr;
  int32_t slot = -1;
  // The formats are tried in turn and the first that loads ends the chain.
  const bool loaded = LoadTgaImage(kSceneBackground, &slot, store.get(), kPreviewFolder) != 0 ||
                      LoadJpmImage(kSceneBackground, &slot, store.get(), kPreviewFolder, 219) != 0 ||
                      LoadJpegImage(kSceneBackground, &slot, store.get(), kPreviewFolder) != 0;
  if (!loaded || slot < 0) return nullptr;
  // The loaders' slot is counted after the store's fixed images, so their number is added to reach
  // the picture.
  const GImage* image = store->GetImage(store->GetFixedCount() + slot);
  if (image == nullptr || image->GetPixels() == nullptr || image->width <= 0 || image->height <= 0)
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = GSaverWindow::kPreviewWidth;
  // A negative height puts the top row first in memory, so row y starts at y * rowBytes.
  info.bmiHeader.biHeight = -GSaverWindow::kPreviewHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (picture == nullptr) return nullptr;
  // DIB rows are padded to a multiple of four bytes: 155 pixels take 465 bytes, and each row
  // occupies 468.
  const int rowBytes = (GSaverWindow::kPreviewWidth * 3 + 3) & ~3;
  const int sw = image->width, sh = image->height;
  for (int y = 0; y < GSaverWindow::kPreviewHeight; ++y) {
    // Each preview row averages the source rows from top up to, but not including, bottom. With
    // 600 source rows, row 0 takes 0..4, row 1 takes 5..9 and row 115 takes 594..599, so none is
    // missed. For a smaller source, the minimum of top + 1 still gives one row and keeps the
    // divisor below from being zero.
    const int top = y * sh / GSaverWindow::kPreviewHeight;
    const int bottom = std::max(top + 1, (y + 1) * sh / GSaverWindow::kPreviewHeight);
    auto* out = static_cast<uint8_t*>(bits) + y * rowBytes;
    for (int x = 0; x < GSaverWindow::kPreviewWidth; ++x) {
      const int left = x * sw / GSaverWindow::kPreviewWidth;
      const int right = std::max(left + 1, (x + 1) * sw / GSaverWindow::kPreviewWidth);
      uint32_t sum[3] = {0, 0, 0};
      for (int sy = top; sy < bottom; ++sy) {
        // The source is read as three bytes a pixel, with its own pitch between rows. The channels
        // keep their order on the way to the DIB.
        const uint8_t* p = image->GetPixels() + sy * image->GetPitch() + left * 3;
        for (int sx = left; sx < right; ++sx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const auto count = static_cast<uint32_t>((bottom - top) * (right - left));
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
  // The caller owns the bitmap. It holds its own pixels, so it outlives the store, which is freed
  // on return.
  return picture;
}

}  // namespace

// Create reads the resolver, so it must be set before that. Setting an empty one brings back the
// lookup through host::ForeignWindow.
void GSaverWindow::SetParentResolver(ParentResolver resolver) { Resolver() = std::move(resolver); }

GSaverWindow::GSaverWindow() : GDialogStack(&GDibSurface::CreateBackBuffer) {
  // One saver window per process: its pointer history starts with it.
  g_lastX = -1;
  g_lastY = -1;
}

GSaverWindow::~GSaverWindow() {
  host::UncoverMonitors();
  // The log came from the app in OnCreate; it is detached here so that nothing is written through
  // it once the object is gone.
  SetSaverLog(nullptr);
  if (previewPicture != nullptr) DeleteObject(previewPicture);
  // SaverShutdown nulls this after freeing it, so the library is released only once.
  if (passwordModule != nullptr) FreeLibrary(passwordModule);
  // Messages that still reach the window must not find this object.
  if (hwnd != nullptr && IsWindow(hwnd)) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
}

GGameApp* GSaverWindow::GetGameApp() const { return dynamic_cast<GGameApp*>(GetApp()); }

LRESULT SaverWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The user data is still null for the messages sent while CreateWindowExA runs, and null again
  // after the destructor; both go to the default handling.
  auto* window = reinterpret_cast<GSaverWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return window != nullptr ? window->HandleSaverMessage(message, wparam, lparam)
                           : DefWindowProcA(hwnd, message, wparam, lparam);
}

int GSaverWindow::CreateBlack(const SaverCommand& command) {
  // Set before Create, because the steps inside it read the flag to skip the registry key and the
  // game.
  black = true;
  return Create(command);
}

int GSaverWindow::Create(const SaverCommand& command) {
  mode = command.mode;
  canvas = command.canvas;
  givenId = command.parent;
  parentWindow = nullptr;
  // The desktop window is taken whatever id the command carries. Otherwise an id of 0 leaves
  // parentWindow null, which matters only to a child window and is reported by HaveParentWindow.
  if (canvas == kCanvasRoot) {
    parentWindow = GetDesktopWindow();
  } else if (command.parent != 0) {
    parentWindow = Resolver() ? Resolver()(command.parent) : host::ForeignWindow(command.parent);
  }
  return CreateForMode("Quorvel", "Quorvel", 800, 600) ? 1 : 0;
}

bool GSaverWindow::CreateForMode(const char* caption, const char* className, int16_t w, int16_t h) {
  if (!black) {
    // The installation's key must be there; the game's folder was found at
    // start-up, through "app_path" or beside the program.
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, true);
    if (key.failed != 0) return false;
  }
  // Read before any window is made, because both kinds of child are centred by this rectangle;
  // FollowParentSize later compares against it.
  if (parentWindow != nullptr && IsWindow(parentWindow)) ::GetClientRect(parentWindow, &parentRect);
  instance = GetModuleHandleA(nullptr);
  arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
  if (mode == kSaverPreview) {
    // Made before the class and the window, so that a missing picture ends the preview before
    // either exists.
    previewPicture = MakePreviewPicture();
    if (previewPicture == nullptr) return false;
  }
  // Black as the class background, so that an erased area shows black until a frame is drawn.
  brush = CreateSolidBrush(0);
  if (!RegisterSaverClass(className)) {
    MessageBoxA(nullptr, "Cannot register window class", "Error", MB_OK);
    return false;
  }
  const int requestedWidth = w == 0 || h == 0 ? CW_USEDEFAULT : w;
  const int requestedHeight = w == 0 || h == 0 ? CW_USEDEFAULT : h;
  bool made = true;
  switch (mode) {
    case kSaverTest:
      made = CreateGameWindow(caption, className, kTestStyle, requestedWidth, requestedHeight);
      break;
    case kSaverFullScreen:
      made = CreateGameWindow(caption, className, canvas == kCanvasOwn ? kFullScreenStyle : kGivenWindowStyle,
                              requestedWidth, requestedHeight);
      break;
    case kSaverPreview:
      made = CreatePreviewWindow(caption, className);
      break;
    // The remaining modes make no window here, and this still counts as success.
    default:
      break;
  }
  if (!made) return false;
  width = 800;
  height = 600;
  return true;
}

bool GSaverWindow::RegisterSaverClass(const char* className) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = mode == kSaverPreview ? kPreviewClassStyle : kClassStyle;
  wc.lpfnWndProc = SaverWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIcon));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(kSmallIcon));
  wc.hCursor = arrowCursor;
  wc.hbrBackground = brush;
  wc.lpszClassName = className;
  // Registration fails when the process already has a class of this name.
  return RegisterClassExA(&wc) != 0;
}

bool GSaverWindow::CreateGameWindow(const char* caption, const char* className, DWORD style, int w, int h) {
  const bool child = (style & WS_CHILD) != 0;
  if (child && !HaveParentWindow()) return false;
  const HWND parent = child ? parentWindow : nullptr;
  hwnd = CreateWindowExA(0, className, caption, style, CW_USEDEFAULT, CW_USEDEFAULT, w, h, parent, nullptr,
                         instance, nullptr);
  if (hwnd == nullptr) {
    ReportNoWindow();
    return false;
  }
  // From here on messages reach HandleSaverMessage. This has to come before OnCreate, whose switch
  // to full screen already sends some.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  RECT client{0, 0, 0, 0};
  ::GetClientRect(hwnd, &client);
  // The difference between the outer size asked for and the client area obtained is the frame. If
  // 800 gives a client width of 794, the border is 6 and the window is later widened to 806, so
  // that the client area is a full 800. A frameless window has a border of 0.
  const int borderWidth = (w == CW_USEDEFAULT ? 800 : w) - client.right;
  const int borderHeight = (h == CW_USEDEFAULT ? 600 : h) - client.bottom;
  width = 800;
  height = 600;
  backBuffer = GDibSurface::CreateBackBuffer(width, height, 24);
  if (backBuffer == nullptr) {
    MessageBoxA(nullptr, "Cannot create back buffer", "Error", MB_OK);
    return false;
  }
  // A new back buffer is black: the black window shows it as it is.
  if (!black && !OnCreate()) {
    OnExit();
    return false;
  }
  // Full screen already fills the display; centring would undo it here,
  // where the display keeps its own size. A given window is the screen of
  // the window inside it.
  if (IsFullScreen()) return true;
  int16_t sw = 0, sh = 0;
  if (parent != nullptr) {
    // A child is centred in its parent's client area, so that area takes the place of the screen
    // size.
    sw = static_cast<int16_t>(parentRect.right - parentRect.left);
    sh = static_cast<int16_t>(parentRect.bottom - parentRect.top);
  } else {
    GetScreenSize(sw, sh);
  }
  SetWindowRect(static_cast<int16_t>((sw - 800 - borderWidth) / 2),
                static_cast<int16_t>((sh - 600 - borderHeight) / 2), static_cast<int16_t>(800 + borderWidth),
                static_cast<int16_t>(600 + borderHeight));
  return true;
}

// A child covering the parent's client area, showing the preview picture;
// the game is not started.
bool GSaverWindow::CreatePreviewWindow(const char* caption, const char* className) {
  if (!HaveParentWindow()) return false;
  // The picture's own size, centred in the parent: the parent shows it
  // scaled to fill it, as a scene in a given window is shown.
  previewWidth = kPreviewShownWidth;
  previewHeight = kPreviewShownHeight;
  hwnd = CreateWindowExA(0, className, caption, kPreviewStyle, CW_USEDEFAULT, CW_USEDEFAULT, previewWidth,
                         previewHeight, parentWindow, nullptr, instance, nullptr);
  if (hwnd == nullptr) {
    ReportNoWindow();
    return false;
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  EnableFrameStats(false);
  const POINT at = CentreInParent(previewWidth, previewHeight);
  SetWindowPos(hwnd, HWND_NOTOPMOST, at.x, at.y, previewWidth, previewHeight, SWP_SHOWWINDOW);
  return true;
}

bool GSaverWindow::HaveParentWindow() {
  if (parentWindow != nullptr && IsWindow(parentWindow)) return true;
  // Cleared so that ReportNoWindow says there is no such window; a handle still set there means
  // that the parent exists but the child could not be made in it.
  parentWindow = nullptr;
  ReportNoWindow();
  return false;
}

void GSaverWindow::ReportNoWindow() const {
  std::string text = "Cannot create window";
  if (canvas == kCanvasRoot) {
    text += " on the screen's root window";
  } else if (canvas == kCanvasGiven || mode == kSaverPreview) {
    if (givenId == 0) {
      text += ": the window id is missing or not a number";
    } else {
      char id[40];
      // Both notations, since ids are written either way: 26 gives "0x1A (26)". The longest text
      // has 23 characters and fits the array.
      std::snprintf(id, sizeof id, "0x%X (%u)", givenId, givenId);
      text += parentWindow == nullptr ? std::string(": there is no window ") + id
                                      : std::string(" in the window ") + id;
    }
  }
  MessageBoxA(nullptr, text.c_str(), "Error", MB_OK);
}

// A child is placed in its parent's client coordinates.
POINT GSaverWindow::CentreInParent(int w, int h) const {
  // An 800 x 600 child in a 1024 x 768 parent stands at (112, 84). A parent smaller than the child
  // gives negative offsets, which cut opposite sides evenly.
  return POINT{(parentRect.right - parentRect.left - w) / 2, (parentRect.bottom - parentRect.top - h) / 2};
}

// Called on every update, so it returns early unless the parent's client rectangle has changed.
// Only the position is then set; the child keeps its size.
void GSaverWindow::FollowParentSize() {
  const bool child = mode == kSaverPreview || canvas != kCanvasOwn;
  if (!child || hwnd == nullptr || parentWindow == nullptr || !IsWindow(parentWindow)) return;
  RECT now{0, 0, 0, 0};
  if (!::GetClientRect(parentWindow, &now)) return;
  if (now.right == parentRect.right && now.bottom == parentRect.bottom && now.left == parentRect.left &&
      now.top == parentRect.top)
    return;
  parentRect = now;
  RECT own{0, 0, 0, 0};
  ::GetClientRect(hwnd, &own);
  const POINT at = CentreInParent(own.right, own.bottom);
  SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool GSaverWindow::OnCreate() {
  auto* app = new (std::nothrow) GSaverApp;
  if (app == nullptr) return false;
  app->Init(this);
  SetApp(app);
  EnableFrameStats(false);
  SetCursorShape(0);
  app->SetSkinFolder(1);
  app->LoadInterfaceBitmaps();
  app->LoadParticleBitmaps();
  GShowDialogCommand scene;
  if (scene.Init(app, "scr_saver_wnd.xml") != 0) scene.Execute();
  SetSaverLog(app->GetLog());
  SetTitle("Pellumar");
  SetFrameInterval(30);
  // Only a window of its own may take the display; in a given window the scene stays a child of
  // normal size.
  if (canvas == kCanvasOwn) {
    SetFullScreen(true);
    // The monitors beside the one the scene covers go black, and input
    // over them comes here as over the scene.
    host::CoverOtherMonitors(hwnd);
  }
  return true;
}

void GSaverWindow::OnUpdate(int elapsedMs) {
  // The owner of a given window may size it at any time; the picture stays
  // centred in it, and so the window shows it scaled to its new size.
  FollowParentSize();
  // Neither the preview nor the black window has started the game, so there is nothing to update.
  if (mode == kSaverPreview || black) return;
  GDialogStack::OnUpdate(elapsedMs);
}

void GSaverWindow::Run() {
  if (mode == kSaverPreview) {
    PaintPreview();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  } else {
    ShowFirstFrame();
  }
  // Must come before the loop, because the input handled there consults windows9x and passwordHook
  // to decide how to close.
  SetupPasswordHook();
  RunSaverLoop();
}

// The main loop of the saver: every frame interval the scene is updated,
// whether the window is active or not (nothing in preview).
void GSaverWindow::RunSaverLoop() {
  RunFrames([this](int elapsed) { OnUpdate(elapsed); });
  OnExit();
}

LRESULT GSaverWindow::HandleSaverMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const bool test = mode == kSaverTest;
  switch (message) {
    case WM_SETCURSOR:
      // The pointer is hidden over the full-screen saver, except while the password box is open,
      // when the user needs it. TRUE stops further cursor handling.
      if (mode == kSaverFullScreen && passwordGuard == 0) {
        SetCursorMode(false);
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEMOVE: {
      if (test) return 0;
      // These are unsigned halves, 0 to 65535, so a coordinate of -5 is read as 65531. They serve
      // only to tell positions apart, and none can equal the initial -1.
      const int32_t x = LOWORD(static_cast<uintptr_t>(lparam));
      const int32_t y = HIWORD(static_cast<uintptr_t>(lparam));
      // Windows also sends this message when the pointer has not moved, so a repeated position is
      // not counted. The first position does count, as it differs from -1, and the sixth change
      // asks to close.
      if (x != g_lastX || y != g_lastY) {
        g_lastX = x;
        g_lastY = y;
        if (++moveCount >= kMovesToEnd) RequestSaverClose();
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      if (!test) RequestSaverClose();
      return 0;
    case WM_ACTIVATEAPP:
      // Losing activation to the password box arrives here too; RequestSaverClose ignores it while
      // passwordGuard is set.
      if (wparam == FALSE && !test) RequestSaverClose();
      return 0;
    case kPowerBroadcast:
      // With a password hook installed, a suspend request does not close the saver or raise the
      // password box.
      if (wparam == kSuspendRequest && passwordHook == nullptr) RequestSaverClose();
      return 0;
    case WM_DESTROY:
      // Whatever destroyed it, a saver without its window has ended.
      SaverShutdown();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    // The system uses the low four bits of wparam itself, so they are masked off before comparing:
    // 0xF063 counts as 0xF060, which is SC_CLOSE.
    case WM_SYSCOMMAND:
      // The test window's close box and Alt+F4 close it; everything else,
      // and everything in the other modes, is swallowed.
      if (test && (wparam & 0xFFF0) == SC_CLOSE) return DefWindowProcA(hwnd, message, wparam, lparam);
      // This also stops SC_SCREENSAVE, so the system does not start another saver over this one.
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

// While ownDc is 0, drawing goes through the BeginPaint context held in hdc. BeginPaint and
// EndPaint run even for an empty rectangle, since they mark the window as painted and end the
// request.
void GSaverWindow::OnPaint() {
  ownDc = 0;
  PAINTSTRUCT paint;
  hdc = BeginPaint(hwnd, &paint);
  if (mode == kSaverPreview) {
    PaintPreview();
  } else if (paint.rcPaint.right > paint.rcPaint.left && paint.rcPaint.bottom > paint.rcPaint.top) {
    // GRect edges are inclusive and those of the paint rectangle are not, hence the - 1: 0..800
    // becomes 0..799.
    PresentRect(GRect(static_cast<int16_t>(paint.rcPaint.left), static_cast<int16_t>(paint.rcPaint.top),
                      static_cast<int16_t>(paint.rcPaint.right - 1),
                      static_cast<int16_t>(paint.rcPaint.bottom - 1)));
  }
  EndPaint(hwnd, &paint);
  ownDc = 1;
}

void GSaverWindow::RequestSaverClose() {
  if (mode == kSaverConfigure || mode == kSaverPreview || mode == kSaverChangePassword) return;
  // The password box handles messages while it is open, so input can lead back here; the guard
  // keeps a second box from opening.
  if (mode == kSaverFullScreen && passwordGuard != 0) return;
  // The saver asks for the password itself only on Windows 9x with a hook loaded; otherwise it
  // closes at once.
  if (mode == kSaverTest || windows9x == 0 || passwordHook == nullptr) {
    SaverShutdown();
    return;
  }
  passwordGuard = 1;
  const BOOL verified = passwordHook(hwnd);
  passwordGuard = 0;
  if (verified != 0) {
    SaverShutdown();
    return;
  }
  // After a refused password the saver goes on: the pointer is hidden again and the count
  // restarts, because a count still at its limit would bring the box back on the next move.
  SetCursorMode(false);
  moveCount = 0;
}

// This can run twice, once for the close request and again for WM_DESTROY. The module is nulled
// after it is freed, so the second pass leaves it alone.
void GSaverWindow::SaverShutdown() {
  if (mode == kSaverFullScreen && canvas == kCanvasOwn)
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, nullptr, 0);
  if (passwordModule != nullptr) {
    FreeLibrary(passwordModule);
    passwordModule = nullptr;
    // The hook points into the library just unloaded, so it must be cleared along with the module.
    passwordHook = nullptr;
  }
  PostQuitMessage(0);
}

void GSaverWindow::SetupPasswordHook() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  windows9x = GetVersionExA(&version) != FALSE && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
  // windows9x is set before this return because RequestSaverClose reads it in the other modes too.
  if (mode != kSaverFullScreen || canvas != kCanvasOwn) return;
  if (windows9x != 0) {
    GRegistryKey desktop;
    desktop.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop", false, true);
    int usePassword = 0;
    if (desktop.failed == 0) desktop.ReadDword("ScreenSaveUsePassword", usePassword);
    if (desktop.failed == 0 && usePassword != 0) {
      // The library stays loaded for as long as the hook may be called; SaverShutdown or the
      // destructor frees it.
      passwordModule = LoadLibraryA("PASSWORD.CPL");
      if (passwordModule != nullptr)
        passwordHook =
            reinterpret_cast<PasswordVerifier>(GetProcAddress(passwordModule, "VerifyScreenSavePwd"));
    }
  }
  // Tells the system that a saver is running. SaverShutdown takes this back under the same
  // condition on mode and canvas, so the two must be changed together.
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, nullptr, 0);
}

void GSaverWindow::PaintPreview() {
  // Outside WM_PAINT the context is fetched here and released at the end; during it, the one from
  // BeginPaint is used and left for EndPaint.
  HDC target = ownDc != 0 ? GetDC(hwnd) : hdc;
  if (target == nullptr) return;
  HDC memory = CreateCompatibleDC(target);
  if (memory != nullptr && previewPicture != nullptr) {
    HGDIOBJ previous = SelectObject(memory, previewPicture);
    if (previous != nullptr) {
      // Copies 152 x 112 of the 155 x 116 picture from its top left corner, leaving out the last
      // three columns and four rows.
      BitBlt(target, 0, 0, kPreviewShownWidth, kPreviewShownHeight, memory, 0, 0, SRCCOPY);
      SelectObject(memory, previous);
    }
  }
  if (memory != nullptr) DeleteDC(memory);
  if (ownDc != 0) ReleaseDC(hwnd, target);
}
