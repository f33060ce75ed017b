/*
 * Puts a window of ours inside a window owned by another program and checks drawing, ownership and
 * shutdown across that border. SetUp builds the pair before each test: a 300 by 200 parent and a
 * 100 by 80 child at (50, 40), whose procedure logs what it receives. Pictures go in through the
 * child's device context and are read back from the parent's pixels, so the child's offset is
 * tested too. Windows and message queues are reset on both sides of a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/w32gdi.h"
#include "host/w32window.h"
#include "host/w32wndinternal.h"

namespace {

std::vector<UINT> g_childMessages;

// Logs before the default handling, so messages sent straight to the window are recorded along
// with those Pump dispatches.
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
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 100;
    // A negative height puts the top row first in memory.
    info.bmiHeader.biHeight = -80;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(child);
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    auto* bytes = static_cast<uint8_t*>(bits);
    // One run over all pixels works because a row is 100 * 3 = 300 bytes, already a multiple of
    // four, so it has no padding. Another width could need a stride.
    for (int i = 0; i < 100 * 80; ++i) {
      bytes[i * 3] = blue;
      bytes[i * 3 + 1] = green;
      bytes[i * 3 + 2] = red;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture);
    BitBlt(dc, 0, 0, 100, 80, memory, 0, 0, SRCCOPY);
    // A bitmap must leave the device context before it can be deleted, so the old one goes back
    // first.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(picture);
    ReleaseDC(child, dc);
  }

  // A pixel of the other program's window as the screen shows it: red,
  // green, blue.
  std::vector<int> Pixel(int x, int y) const {
    const std::vector<uint8_t> pixels = w32test::ReadClientPixels(other);
    // Rows are 300 pixels of three bytes, blue first: (50, 40) starts at (40 * 300 + 50) * 3 =
    // 36150. The point must lie inside the window.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 300 + x) * 3];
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
  // The child's last pixel: 50 + 100 - 1 = 149 and 40 + 80 - 1 = 119.
  EXPECT_EQ(Pixel(149, 119), ours);
  EXPECT_EQ(Pixel(49, 40), black);
  EXPECT_EQ(Pixel(150, 119), black);
  EXPECT_EQ(Pixel(50, 120), black);
  EXPECT_EQ(Pixel(299, 199), black);
}

TEST_F(ForeignWindowTest, ThePlaceAndLookOfTheWindowStayItsOwners) {
  // What would move, size, hide, raise or rename a window of our own.
  SetWindowPos(other, HWND_TOPMOST, 10, 10, 50, 60, SWP_SHOWWINDOW);
  SetWindowLongA(other, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CAPTION));
  SendMessageA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
  ShowWindow(other, SW_MINIMIZE);
  ShowWindow(other, SW_HIDE);
  EXPECT_EQ(w32test::ForeignWindowCaption(other), "Other program");
  // Zeros make the checks fail if no size is written.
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
    // The first case uses the fixture's windows; TearDown ends each pass, so the next builds a new
    // pair.
    if (other == nullptr || !IsWindow(other)) SetUp();
    Pump();
    // Drops messages from creation, as the log must hold exactly one WM_DESTROY afterwards.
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
