#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/draw/w32gdi.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"
#include "tests/DibSection.h"

namespace {

std::vector<UINT> g_childMessages;

LRESULT ChildProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_childMessages.push_back(message);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Another program's window (a stand-in, as no X server is at hand) with a
// window of ours inside it.
class ForeignWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    host::ResetQueues();
    g_childMessages.clear();
    other = w32test::MakeForeignWindow(300, 200, "Other program");
    ASSERT_NE(other, nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = "Ours";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    child = CreateWindowExA(0, "Ours", "Ours", WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, other, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(child, nullptr);
  }
  void TearDown() override {
    w32test::ResetWindows();
    host::ResetQueues();
  }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  // Fills the child's client area with one colour through GDI, as the
  // program presents its pictures.
  void FillChild(uint8_t blue, uint8_t green, uint8_t red) {
    RECT client;
    ASSERT_TRUE(GetClientRect(child, &client));
    const int width = client.right, height = client.bottom;
    HDC dc = GetDC(child);
    void* bits = nullptr;
    HBITMAP picture = quorvel_test::MakeDibSection(dc, width, height, &bits);
    ASSERT_NE(picture, nullptr);
    auto* bytes = static_cast<uint8_t*>(bits);
    for (int i = 0; i < width * height; ++i) {
      bytes[i * 3] = blue;
      bytes[i * 3 + 1] = green;
      bytes[i * 3 + 2] = red;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(picture);
    ReleaseDC(child, dc);
  }

  // A pixel of the other program's window as the screen shows it: red,
  // green, blue.
  std::vector<int> Pixel(int x, int y) const {
    const std::vector<uint8_t> pixels = w32test::ReadClientPixels(other);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 300 + x) * 3];
    return {p[2], p[1], p[0]};
  }

  // A pixel of the other program's window as the window system shows it.
  std::vector<int> ShownPixel(int x, int y) const {
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = w32test::ReadWindowPixels(other, &width, &height);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return {p[2], p[1], p[0]};
  }

  HWND other = nullptr;
  HWND child = nullptr;
};

TEST_F(ForeignWindowTest, OurWindowDrawsInsideItAtItsPlaceOnBlack) {
  RECT client;
  ASSERT_TRUE(GetClientRect(other, &client));
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  FillChild(30, 60, 90);
  const std::vector<int> black{0, 0, 0}, ours{90, 60, 30};
  EXPECT_EQ(Pixel(50, 40), ours);
  EXPECT_EQ(Pixel(149, 119), ours);
  EXPECT_EQ(Pixel(49, 40), black);
  EXPECT_EQ(Pixel(150, 119), black);
  EXPECT_EQ(Pixel(50, 120), black);
  EXPECT_EQ(Pixel(299, 199), black);
}

// Ours centred in it is the scene the window was given (the screensaver's
// 800x600 in a screen of any size): it fills the window, scaled with its
// aspect kept, black bars on the other sides. Its client coordinates stay.
TEST_F(ForeignWindowTest, OurWindowCentredInItFillsItWithItsAspect) {
  struct Case {
    const char* name;
    int x, y, width, height;
    RECT shown;  // where it shows on the 300x200 window
  };
  const Case cases[] = {
      {"smaller, enlarged to the window's height", 100, 60, 100, 80, RECT{25, 0, 275, 200}},
      {"larger, reduced to the window's height", -150, -150, 600, 500, RECT{30, 0, 270, 200}},
      {"wider, to the window's width", -50, 50, 400, 100, RECT{0, 62, 300, 137}},
  };
  const std::vector<int> black{0, 0, 0}, ours{90, 60, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetWindowPos(child, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER));
    FillChild(30, 60, 90);
    const RECT& r = c.shown;
    for (const POINT p : {POINT{r.left, r.top}, POINT{r.right - 1, r.top}, POINT{r.left, r.bottom - 1},
                          POINT{r.right - 1, r.bottom - 1}, POINT{(r.left + r.right) / 2, r.top}})
      EXPECT_EQ(ShownPixel(p.x, p.y), ours) << p.x << "," << p.y;
    if (r.left > 0) {
      EXPECT_EQ(ShownPixel(r.left - 1, r.top), black);
      EXPECT_EQ(ShownPixel(r.right, r.bottom - 1), black);
    }
    if (r.top > 0) {
      EXPECT_EQ(ShownPixel(r.left, r.top - 1), black);
      EXPECT_EQ(ShownPixel(r.right - 1, r.bottom), black);
    }
    // The pointer over the window is in its client coordinates: a pixel
    // of the shown picture is the pixel of ours under its centre.
    host::DrawTarget target;
    ASSERT_TRUE(host::GetDrawTarget(other, &target));
    const double scale = static_cast<double>(r.right - r.left) / c.width;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(target.sdl);
    motion.motion.x = r.left + 4;
    motion.motion.y = r.top + 8;
    host::TranslateEvent(motion);
    Pump();
    POINT moved{-9999, -9999};
    for (const MSG& m : w32test::DefaultProcCalls())
      if (m.hwnd == other && m.message == WM_MOUSEMOVE)
        moved = POINT{static_cast<int16_t>(LOWORD(m.lParam)), static_cast<int16_t>(HIWORD(m.lParam))};
    EXPECT_EQ(moved.x, c.x + static_cast<int>(4.5 / scale));
    EXPECT_EQ(moved.y, c.y + static_cast<int>(8.5 / scale));
    // In client coordinates it is where it was placed, 1:1.
    const int left = std::max(c.x, 0), top = std::max(c.y, 0);
    EXPECT_EQ(Pixel(left, top), ours);
    if (c.x > 0) {
      EXPECT_EQ(Pixel(c.x - 1, top), black);
    }
    if (c.y > 0) {
      EXPECT_EQ(Pixel(left, c.y - 1), black);
    }
  }
}

TEST_F(ForeignWindowTest, ThePlaceAndLookOfTheWindowStayItsOwners) {
  // What would move, size, hide, raise or rename a window of our own.
  SetWindowPos(other, HWND_TOPMOST, 10, 10, 50, 60, SWP_SHOWWINDOW);
  SetWindowLongA(other, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION));
  SendMessageA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
  ShowWindow(other, SW_MINIMIZE);
  ShowWindow(other, SW_HIDE);
  EXPECT_EQ(w32test::ForeignWindowCaption(other), "Other program");
  int width = 0, height = 0;
  w32test::ForeignWindowSize(other, &width, &height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  EXPECT_FALSE(w32test::IsDesktopFullScreen(other));
}

TEST_F(ForeignWindowTest, ItsEndOrACloseRequestDestroysItAndOurWindowInIt) {
  struct Case {
    const char* name;
    void (*end)(HWND other);
  };
  const Case cases[] = {
      {"its owner destroyed it", [](HWND other) { w32test::VanishForeignWindow(other); }},
      // What SIGTERM asks of the program.
      {"a close request", [](HWND) { host::RequestCloseAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (other == nullptr || !IsWindow(other)) SetUp();
    Pump();
    g_childMessages.clear();
    c.end(other);
    Pump();
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(g_childMessages, std::vector<UINT>{WM_DESTROY});
    TearDown();
  }
}

TEST_F(ForeignWindowTest, UnknownOrMissingWindowsAreNone) {
  // No X11 display here: no id names a window, and there is no root window.
  EXPECT_EQ(host::ForeignWindow(0), nullptr);
  EXPECT_EQ(host::ForeignWindow(0x400001), nullptr);
  EXPECT_EQ(GetDesktopWindow(), nullptr);
}

}  // namespace
