#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/window/EndRequest.h"
#include "host/window/w32active.h"
#include "host/draw/w32gdi.h"
#include "host/window/w32keyboard.h"
#include "host/window/w32keys.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/BmpFile.h"
#include "tests/DibSection.h"
#include "tests/TempFolder.h"

namespace {

std::vector<MSG> g_received;

LRESULT RecordMessagesProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_received.push_back(MSG{hwnd, message, wparam, lparam, 0, POINT{0, 0}});
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A plain window whose procedure records every message, to check what the
// input translation and the window functions send.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    host::ResetQueues();
    g_received.clear();
  }
  void TearDown() override {
    w32test::ResetWindows();
    host::ResetQueues();
  }

  HWND Make(UINT class_style, DWORD style = WS_POPUP | WS_CAPTION) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = class_style;
    wc.lpfnWndProc = RecordMessagesProc;
    wc.lpszClassName = "Test";
    EXPECT_NE(RegisterClassExA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "Test", "T", style, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    Drain();
    g_received.clear();
    return hwnd;
  }
  // Dispatches what is queued; returns the messages of the given kinds.
  std::vector<MSG> Drain(std::vector<UINT> kinds = {}) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    std::vector<MSG> out;
    for (const MSG& m : g_received)
      for (UINT k : kinds)
        if (m.message == k) out.push_back(m);
    return out;
  }
};

TEST_F(WindowTest, DoubleClicksNeedTheClassStyle) {
  for (UINT style : {CS_DBLCLKS, 0u}) {
    SetUp();
    HWND hwnd = Make(style);
    w32test::InjectButton(hwnd, 1, true, 1, 5, 6);
    w32test::InjectButton(hwnd, 1, false, 1, 5, 6);
    w32test::InjectButton(hwnd, 1, true, 2, 5, 6);
    auto got = Drain({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].message, style != 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
    EXPECT_EQ(got[2].lParam, MAKELPARAM(5, 6));
  }
}

TEST_F(WindowTest, WheelCarriesScreenCoordinatesAndSignedNotches) {
  HWND hwnd = Make(0);
  w32test::InjectWheel(hwnd, -1, 10, 20);
  auto got = Drain({WM_MOUSEWHEEL});
  ASSERT_EQ(got.size(), 1u);
  POINT client{10, 20};
  ClientToScreen(hwnd, &client);
  EXPECT_EQ(HIWORD(got[0].wParam), 65536 - WHEEL_DELTA);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  EXPECT_EQ(client.x, 100 + 3 + 10);  // window, left border of its frame, point

  // After the window manager moved the window, the same point lies elsewhere.
  g_received.clear();
  w32test::InjectMove(hwnd, 400, 300);
  w32test::InjectWheel(hwnd, 2, 10, 20);
  got = Drain({WM_MOUSEWHEEL});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(410, 320));
  EXPECT_EQ(HIWORD(got[0].wParam), 2 * WHEEL_DELTA);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.x, 400);
  EXPECT_EQ(origin.y, 300);
}

TEST_F(WindowTest, KeysBecomeKeyOrSystemKeyMessages) {
  HWND hwnd = Make(0);
  struct Case {
    int usage;
    w32test::Modifiers mods;
    UINT message;
    WPARAM vk;
  };
  w32test::Modifiers alt, none, num;
  alt.alt = true;
  num.num_lock = true;
  // Keys beyond the letters and digits have their Windows codes (Windows,
  // menu, Pause, ScrollLock, the ISO key, F13, play), and a key without one
  // still arrives, as Windows' unassigned code.
  const Case cases[] = {
      {4, none, WM_KEYDOWN, 'A'},        {4, alt, WM_SYSKEYDOWN, 'A'},
      {67, none, WM_SYSKEYDOWN, VK_F10}, {226, none, WM_SYSKEYDOWN, VK_MENU},
      {89, num, WM_KEYDOWN, VK_NUMPAD1}, {89, none, WM_KEYDOWN, VK_END},
      {98, none, WM_KEYDOWN, VK_INSERT}, {227, none, WM_KEYDOWN, 0x5B},
      {101, none, WM_KEYDOWN, 0x5D},     {72, none, WM_KEYDOWN, 0x13},
      {71, none, WM_KEYDOWN, 0x91},      {100, none, WM_KEYDOWN, 0xE2},
      {104, none, WM_KEYDOWN, 0x7C},     {261, none, WM_KEYDOWN, 0xB3},
      {102, none, WM_KEYDOWN, 0xFF},     {0, none, WM_KEYDOWN, 0xFF},
  };
  for (const Case& c : cases) {
    g_received.clear();
    w32test::InjectKey(hwnd, c.usage, true, c.mods);
    auto got = Drain({WM_KEYDOWN, WM_SYSKEYDOWN});
    ASSERT_EQ(got.size(), 1u) << c.usage;
    EXPECT_EQ(got[0].message, c.message) << c.usage;
    EXPECT_EQ(got[0].wParam, c.vk) << c.usage;
    w32test::InjectKey(hwnd, c.usage, false, c.mods);
    Drain();
  }
}

TEST_F(WindowTest, TypedTextArrivesAsOneUtf16UnitPerCharacter) {
  HWND hwnd = Make(0);
  w32test::Modifiers ctrl;
  ctrl.ctrl = true;
  w32test::InjectKey(hwnd, 8, true);  // E, then the layout's character
  w32test::InjectText(hwnd, "\xc3\xa9\xe2\x82\xac");
  w32test::InjectKey(hwnd, 6, true, ctrl);  // Ctrl+C types the control character
  auto got = Drain({WM_CHAR});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].wParam, 0xE9u);
  EXPECT_EQ(got[1].wParam, 0x20ACu);
  EXPECT_EQ(got[2].wParam, 3u);
}

TEST_F(WindowTest, CloseBoxAndAltF4CloseThroughTheSystemCommand) {
  for (bool alt_f4 : {false, true}) {
    SetUp();
    HWND hwnd = Make(0);
    if (alt_f4) {
      w32test::Modifiers alt;
      alt.alt = true;
      w32test::InjectKey(hwnd, 61, true, alt);
    } else {
      w32test::InjectCloseRequest(hwnd);
    }
    auto got = Drain({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST_F(WindowTest, ActivationIsSentOncePerChange) {
  HWND hwnd = Make(0);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  w32test::InjectFocus(hwnd, true);  // already active: nothing
  w32test::InjectFocus(hwnd, false);
  w32test::InjectFocus(hwnd, false);
  auto got = Drain({WM_ACTIVATE, WM_ACTIVATEAPP});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_ACTIVATE);
  EXPECT_EQ(LOWORD(got[0].wParam), WA_INACTIVE);
  EXPECT_EQ(got[1].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[1].wParam, 0u);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

// A game leaves full screen when it loses the activation, and a window that
// ends loses it first. The window is going, so it stays as it is: leaving
// full screen would redraw its whole picture at the desktop's size just
// before it goes, which made ending take most of a second.
SDL_Window* g_ending_sdl = nullptr;
bool g_left_full_screen = false;
Uint32 g_flags_on_deactivation = 0;

LRESULT LeavesFullScreenWhenDeactivated(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ACTIVATEAPP && wparam == FALSE) {
    g_left_full_screen = host::SetDesktopFullScreen(hwnd, false);
    g_flags_on_deactivation = SDL_GetWindowFlags(g_ending_sdl);
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

TEST_F(WindowTest, AWindowEndingInFullScreenStaysAsItIsUntilItGoes) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = LeavesFullScreenWhenDeactivated;
  wc.lpszClassName = "Full screen game";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND hwnd = CreateWindowExA(0, "Full screen game", "G", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(host::SetDesktopFullScreen(hwnd, true));
  host::DrawTarget target;
  ASSERT_TRUE(host::GetDrawTarget(hwnd, &target));
  g_ending_sdl = target.sdl;
  ASSERT_NE(SDL_GetWindowFlags(g_ending_sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

  // Deactivated while it lives, it leaves full screen.
  w32test::InjectFocus(hwnd, false);
  Drain();
  EXPECT_TRUE(g_left_full_screen);
  EXPECT_EQ(g_flags_on_deactivation & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

  ShowWindow(hwnd, SW_SHOW);
  ASSERT_TRUE(host::SetDesktopFullScreen(hwnd, true));
  ASSERT_EQ(GetActiveWindow(), hwnd);
  g_flags_on_deactivation = 0;
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(g_left_full_screen);
  EXPECT_NE(g_flags_on_deactivation & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// A dialog of the program's own takes the focus from its window while the
// program waits for it; that loss, found queued when the dialog ends, is
// not the program's deactivation. A later loss to another program is.
TEST_F(WindowTest, FocusLostToAnOwnDialogKeepsTheProgramActive) {
  HWND hwnd = Make(0);
  host::DrawTarget target;
  ASSERT_TRUE(host::GetDrawTarget(hwnd, &target));
  EXPECT_EQ(host::BeginOwnDialog(nullptr), target.sdl) << "the shown window, when the box has no owner";
  SDL_Window* parent = host::BeginOwnDialog(hwnd);
  EXPECT_EQ(parent, target.sdl);
  w32test::InjectFocus(hwnd, false);
  host::EndOwnDialog(parent);
  w32test::InjectFocus(hwnd, true);
  EXPECT_TRUE(Drain({WM_ACTIVATE, WM_ACTIVATEAPP}).empty());
  EXPECT_EQ(GetActiveWindow(), hwnd);

  w32test::InjectFocus(hwnd, false);
  auto got = Drain({WM_ACTIVATEAPP});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 0u);
}

// While a dialog of the program's own is up, the windows behind it take no
// input: keys, characters, clicks and wheel turns they got meanwhile are
// dropped when it ends, the pointer's moves kept. Those that come later are
// the program's.
TEST_F(WindowTest, InputBehindAnOwnDialogIsDropped) {
  HWND hwnd = Make(0);
  SDL_Window* parent = host::BeginOwnDialog(hwnd);
  ASSERT_NE(parent, nullptr);
  const std::vector<UINT> input{WM_KEYDOWN, WM_KEYUP,   WM_CHAR,      WM_LBUTTONDOWN,
                                WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MOUSEWHEEL};
  auto press_everything = [hwnd] {
    w32test::InjectKey(hwnd, SDL_SCANCODE_A, true);
    w32test::InjectText(hwnd, "a");
    w32test::InjectKey(hwnd, SDL_SCANCODE_A, false);
    w32test::InjectButton(hwnd, SDL_BUTTON_LEFT, true, 1, 30, 40);
    w32test::InjectButton(hwnd, SDL_BUTTON_LEFT, false, 1, 30, 40);
    w32test::InjectButton(hwnd, SDL_BUTTON_RIGHT, true, 1, 30, 40);
    w32test::InjectWheel(hwnd, 1, 30, 40);
  };
  press_everything();
  w32test::InjectMotion(hwnd, 50, 60, false);
  host::EndOwnDialog(parent);
  EXPECT_TRUE(Drain(input).empty()) << "input given while the dialog was up";
  auto moves = Drain({WM_MOUSEMOVE});
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().lParam, MAKELPARAM(50, 60));

  g_received.clear();
  press_everything();
  EXPECT_EQ(Drain(input).size(), input.size()) << "input after the dialog";
}

// The focus that comes back to a window of ours when a dialog of its own
// closes marks the dialog's end in the queue: a click made at once after
// it, read together with what came while the dialog was up, is the
// player's next move. What came before it is still dropped, the focus loss
// to the dialog too.
TEST_F(WindowTest, InputAfterTheFocusCameBackFromAnOwnDialogIsKept) {
  HWND hwnd = Make(0);
  SDL_Window* parent = host::BeginOwnDialog(hwnd);
  ASSERT_NE(parent, nullptr);
  w32test::InjectFocus(hwnd, false);
  w32test::InjectButton(hwnd, SDL_BUTTON_LEFT, true, 1, 10, 20);
  w32test::InjectButton(hwnd, SDL_BUTTON_LEFT, false, 1, 10, 20);
  w32test::InjectKey(hwnd, SDL_SCANCODE_A, true);
  w32test::InjectFocusCameIn();  // the dialog has closed
  w32test::InjectButton(hwnd, SDL_BUTTON_LEFT, true, 1, 30, 40);
  w32test::InjectButton(hwnd, SDL_BUTTON_LEFT, false, 1, 30, 40);
  host::EndOwnDialog(parent);
  auto got = Drain({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN});
  ASSERT_EQ(got.size(), 2u) << "only the click after the focus came back";
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(got[0].lParam, MAKELPARAM(30, 40));
  EXPECT_EQ(got[1].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_TRUE(Drain({WM_ACTIVATE, WM_ACTIVATEAPP}).empty()) << "the focus lost to the dialog";
  EXPECT_EQ(GetActiveWindow(), hwnd);
}

// A window the system made larger than its client area shows the picture
// scaled to fit, centred on black, and the pointer over it reaches the
// client pixel under it; over the black border, the nearest one.
TEST_F(WindowTest, ALargerWindowShowsThePictureScaledAndMapsThePointerBack) {
  HWND hwnd = Make(0, WS_POPUP);
  RECT client;
  GetClientRect(hwnd, &client);
  ASSERT_EQ(client.right, 400);
  ASSERT_EQ(client.bottom, 300);
  HDC window_dc = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(window_dc);
  void* bits = nullptr;
  HBITMAP bitmap = quorvel_test::MakeDibSection(memory, 400, 300, &bits);
  ASSERT_NE(bitmap, nullptr);
  // Quarters of four colours.
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      auto* p = static_cast<uint8_t*>(bits) + (y * 400 + x) * 3;
      p[0] = x < 200 ? 0x10 : 0xF0;
      p[1] = y < 150 ? 0x20 : 0xE0;
      p[2] = 0x80;
    }
  HGDIOBJ previous = SelectObject(memory, bitmap);

  host::DrawTarget target;
  ASSERT_TRUE(host::GetDrawTarget(hwnd, &target));
  SDL_SetWindowSize(target.sdl, 1000, 500);
  Drain();
  ASSERT_TRUE(BitBlt(window_dc, 0, 0, 400, 300, memory, 0, 0, SRCCOPY));
  GdiFlush();
  int w = 0, h = 0;
  const std::vector<uint8_t> shown = w32test::ReadWindowPixels(hwnd, &w, &h);
  ASSERT_EQ(w, 1000);
  ASSERT_EQ(h, 500);
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = &shown[(static_cast<size_t>(y) * w + x) * 3];
    return (p[2] << 16) | (p[1] << 8) | p[0];
  };
  // 400x300 fits as 667x500 at x 166: the border black, the quarters'
  // blocks up to their meeting in the middle as they are.
  EXPECT_EQ(pixel(0, 250), 0);
  EXPECT_EQ(pixel(165, 250), 0);
  EXPECT_EQ(pixel(166 + 667, 250), 0);
  EXPECT_EQ(pixel(166, 0), 0x802010);
  EXPECT_EQ(pixel(166 + 666, 0), 0x8020F0);
  EXPECT_EQ(pixel(166, 499), 0x80E010);
  EXPECT_EQ(pixel(166 + 666, 499), 0x80E0F0);
  EXPECT_EQ(pixel(166 + 332, 249), 0x802010);
  EXPECT_EQ(pixel(166 + 335, 250), 0x80E0F0);
  EXPECT_NE(pixel(166 + 333, 249), 0x802010) << "the column where two blocks meet blends them";
  EXPECT_NE(pixel(166 + 333, 249), 0x8020F0);
  EXPECT_EQ(w32test::ReadClientPixels(hwnd)[(299 * 400 + 399) * 3], 0xF0) << "the picture before scaling";

  g_received.clear();
  w32test::InjectMotion(hwnd, 166 + 666, 499, false);
  w32test::InjectMotion(hwnd, 100, 250, false);  // on the border
  w32test::InjectButton(hwnd, 1, true, 1, 500, 1);
  w32test::InjectButton(hwnd, 1, false, 1, 999, 499);  // the border's far corner
  auto got = Drain({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(399, 299));
  EXPECT_EQ(got[1].lParam, MAKELPARAM(0, 150));
  EXPECT_EQ(got[2].lParam, MAKELPARAM(200, 0));
  EXPECT_EQ(got[3].lParam, MAKELPARAM(399, 299));

  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, window_dc);
}

// On a window taller than the picture's aspect (a 5:4 screen, a portrait
// one) the black bands lie above and below it: the pointer there reaches
// the top or bottom row, at the column under it.
TEST_F(WindowTest, ThePointerInTheBandsAboveAndBelowReachesTheEdgeRows) {
  HWND hwnd = Make(0, WS_POPUP);
  host::DrawTarget target;
  ASSERT_TRUE(host::GetDrawTarget(hwnd, &target));
  struct Case {
    int window_w, window_h;  // 400x300 fits as 640x480 at y 16, or 300x225 at y 187
    int x, y;                // window pixel
    int client_x, client_y;
  };
  const Case kCases[] = {{640, 512, 320, 0, 200, 0},   {640, 512, 320, 15, 200, 0},
                         {640, 512, 639, 511, 399, 299}, {640, 512, 0, 500, 0, 299},
                         {300, 600, 150, 50, 200, 0},  {300, 600, 150, 590, 200, 299},
                         {300, 600, 0, 0, 0, 0},       {300, 600, 299, 599, 399, 299}};
  for (const Case& c : kCases) {
    SDL_SetWindowSize(target.sdl, c.window_w, c.window_h);
    Drain();
    g_received.clear();
    w32test::InjectMotion(hwnd, c.x, c.y, false);
    w32test::InjectButton(hwnd, 1, true, 1, c.x, c.y);
    auto got = Drain({WM_MOUSEMOVE, WM_LBUTTONDOWN});
    ASSERT_EQ(got.size(), 2u);
    for (const auto& message : got)
      EXPECT_EQ(message.lParam, MAKELPARAM(c.client_x, c.client_y))
          << c.window_w << "x" << c.window_h << " at " << c.x << "," << c.y;
    w32test::InjectButton(hwnd, 1, false, 1, c.x, c.y);
    Drain();
  }
}

// A 400x300 24-bit bitmap selected into a memory context made beside a
// window's context; all given back when it goes.
struct MemoryBitmap {
  explicit MemoryBitmap(HDC window_dc)
      : memory(CreateCompatibleDC(window_dc)),
        bitmap(quorvel_test::MakeDibSection(memory, 400, 300, &bits)),
        previous(SelectObject(memory, bitmap)) {}
  ~MemoryBitmap() {
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  uint8_t* Bytes() const { return static_cast<uint8_t*>(bits); }

  HDC memory;
  void* bits = nullptr;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// Copies through one window context reach the screen together when it is
// given back, and several small rectangles show exactly what one copy of
// the whole picture shows, 1:1 and scaled (where the pixels around a
// rectangle blend with their neighbours).
TEST_F(WindowTest, SeveralRectanglesShowTogetherAsTheWholePictureWould) {
  const RECT changed[] = {
      {0, 0, 37, 21}, {37, 0, 90, 21}, {150, 101, 213, 166}, {351, 252, 400, 300}, {5, 280, 6, 281}};
  for (const SDL_Point size :
       {SDL_Point{400, 300}, SDL_Point{1000, 500}, SDL_Point{800, 600}, SDL_Point{1919, 1080}}) {
    SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
    SetUp();
    HWND hwnd = Make(0, WS_POPUP);
    host::DrawTarget target;
    ASSERT_TRUE(host::GetDrawTarget(hwnd, &target));
    SDL_SetWindowSize(target.sdl, size.x, size.y);
    Drain();
    HDC window_dc = GetDC(hwnd);
    const MemoryBitmap source(window_dc);
    ASSERT_NE(source.bitmap, nullptr);
    HDC memory = source.memory;
    uint8_t* bytes = source.Bytes();
    uint32_t seed = 7;
    const auto fill = [&](const RECT& r) {
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
          for (int c = 0; c < 3; ++c)
            bytes[y * 1200 + x * 3 + c] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    };
    const auto shown = [&] {
      int w = 0, h = 0;
      return w32test::ReadWindowPixels(hwnd, &w, &h);
    };
    fill(RECT{0, 0, 400, 300});
    ASSERT_TRUE(BitBlt(window_dc, 0, 0, 400, 300, memory, 0, 0, SRCCOPY));
    ReleaseDC(hwnd, window_dc);
    const std::vector<uint8_t> before = shown();

    for (const RECT& r : changed) fill(r);
    window_dc = GetDC(hwnd);
    for (const RECT& r : changed)
      ASSERT_TRUE(BitBlt(window_dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top,
                         SRCCOPY));
    EXPECT_EQ(shown(), before) << "nothing shows before the context is given back";
    ReleaseDC(hwnd, window_dc);
    const std::vector<uint8_t> in_parts = shown();
    EXPECT_NE(in_parts, before);

    window_dc = GetDC(hwnd);
    ASSERT_TRUE(BitBlt(window_dc, 0, 0, 400, 300, memory, 0, 0, SRCCOPY));
    GdiFlush();
    EXPECT_EQ(shown(), in_parts) << "the whole picture copied at once shows the same";
    ReleaseDC(hwnd, window_dc);
  }
}

// Once the program is asked to end, the screen keeps the last picture it
// showed: neither a context given back nor an exposure (a screensaver
// daemon unmapping its window) shows what was drawn since.
TEST_F(WindowTest, NothingMoreIsShownOnceTheEndIsAsked) {
  HWND hwnd = Make(0, WS_POPUP);
  HDC window_dc = GetDC(hwnd);
  const MemoryBitmap source(window_dc);
  ASSERT_NE(source.bitmap, nullptr);
  const auto paint = [&](uint8_t level) {
    std::fill(source.Bytes(), source.Bytes() + 400 * 300 * 3, level);
    HDC dc = GetDC(hwnd);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 400, 300, source.memory, 0, 0, SRCCOPY));
    ReleaseDC(hwnd, dc);
  };
  const auto shown = [&] {
    int w = 0, h = 0;
    return w32test::ReadWindowPixels(hwnd, &w, &h);
  };
  ReleaseDC(hwnd, window_dc);
  paint(0x40);
  const std::vector<uint8_t> before = shown();
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before[0], 0x40);

  host::RequestEnd(SIGTERM);
  paint(0xC0);
  EXPECT_EQ(shown(), before) << "a context given back";
  host::RefreshSurface(hwnd);
  EXPECT_EQ(shown(), before) << "an exposure";
}

// A copy shows each source pixel as it is, whatever its width (whole runs
// of sixteen and the pixels after them) and wherever it starts.
TEST_F(WindowTest, CopiesShowTheSourcePixelsAtEveryWidthAndPlace) {
  HWND hwnd = Make(0, WS_POPUP);
  HDC window_dc = GetDC(hwnd);
  const MemoryBitmap source(window_dc);
  ASSERT_NE(source.bitmap, nullptr);
  HDC memory = source.memory;
  uint8_t* bytes = source.Bytes();
  uint32_t seed = 11;
  for (int i = 0; i < 400 * 300 * 3; ++i)
    bytes[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  // Each row gets a copy of its own width, from a source place of its own,
  // so that row y shows source row y shifted by its offset.
  for (int y = 0; y < 60; ++y) {
    const int w = 1 + y % 40, sx = (y * 7) % 50, dx = (y * 13) % 90;
    ASSERT_TRUE(BitBlt(window_dc, dx, y, w, 1, memory, sx, y, SRCCOPY));
  }
  ReleaseDC(hwnd, window_dc);
  const std::vector<uint8_t> shown = w32test::ReadClientPixels(hwnd);
  ASSERT_EQ(shown.size(), 400u * 300u * 3u);
  for (int y = 0; y < 60; ++y) {
    const int w = 1 + y % 40, sx = (y * 7) % 50, dx = (y * 13) % 90;
    const std::vector<uint8_t> want(bytes + (y * 400 + sx) * 3, bytes + (y * 400 + sx + w) * 3);
    const std::vector<uint8_t> got(shown.begin() + (y * 400 + dx) * 3, shown.begin() + (y * 400 + dx + w) * 3);
    EXPECT_EQ(got, want) << "row " << y << ", " << w << " pixels from " << sx << " to " << dx;
  }
}

TEST_F(WindowTest, PaintIsSynthesisedUntilValidated) {
  HWND hwnd = Make(0);
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // still invalid
  PAINTSTRUCT paint;
  BeginPaint(hwnd, &paint);
  EXPECT_EQ(paint.rcPaint.left, 10);
  EXPECT_EQ(paint.rcPaint.top, 5);
  EXPECT_EQ(paint.rcPaint.right, 40);
  EXPECT_EQ(paint.rcPaint.bottom, 20);
  EndPaint(hwnd, &paint);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace

namespace {

// Icons are kept for the whole process: each run of a test asks for ids of
// its own.
WORD FreshIconId() {
  static WORD next = 4242;
  return next++;
}

// Icons are pictures of the game folder; a missing one is looked for again.
TEST(WindowIcons, ComeFromTheGameFolderOnceTheyExist) {
  quorvel_test::TempFolder folder;
  setenv("QUORVEL_GAME_DIR", folder.path().c_str(), 1);
  const WORD kId = FreshIconId();
  const std::string file = "icons/" + std::to_string(kId) + ".bmp";
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(kId)), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, "APPICON"), nullptr) << "named resources are not kept";
  folder.Write(file, "");
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(kId)), nullptr) << "an unreadable file";
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(SDL_SaveBMP(picture, (folder.path() / file).c_str()), 0);
  SDL_FreeSurface(picture);
  HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(kId));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(kId)), icon) << "loaded once";
  unsetenv("QUORVEL_GAME_DIR");
}

// Window managers show icons small: a larger picture is a damaged file.
TEST(WindowIcons, PicturesLargerThanAnIconAreRefused) {
  quorvel_test::TempFolder folder;
  setenv("QUORVEL_GAME_DIR", folder.path().c_str(), 1);
  const auto grey = [](int, int) { return quorvel_test::Bgr{90, 90, 90}; };
  const WORD large = FreshIconId(), fitting = FreshIconId();
  folder.Write("icons/" + std::to_string(large) + ".bmp", quorvel_test::MakeBmp(257, 2, grey));
  folder.Write("icons/" + std::to_string(fitting) + ".bmp", quorvel_test::MakeBmp(256, 2, grey));
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(large)), nullptr);
  EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(fitting)), nullptr);
  unsetenv("QUORVEL_GAME_DIR");
}

}  // namespace
