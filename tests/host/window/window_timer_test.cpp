// Timers of the layer's own windows and GetObjectA on DIB sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/draw/w32gdi.h"
#include "host/system/w32time.h"
#include "host/window/w32window.h"

namespace {

// Checks when a window timer's message arrives and what GetObjectA reports for a DIB section. The
// timer test runs a window on a virtual clock: advancing the clock makes a timer due, and pumping
// the queue then hands its message to a window procedure that logs it with the time. The log is
// shared state, so the fixture empties it during setup.
constexpr UINT kTick = 0x1600;
std::vector<std::string> g_seen;

LRESULT TimedProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The stamp is the time of dispatch, not the time the timer fell due, so a late tick shows as
  // late.
  if (message == kTick) g_seen.push_back("tick " + std::to_string(GetTickCount()));
  if (message == WM_USER) g_seen.push_back("posted " + std::to_string(GetTickCount()));
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

class WindowTimerTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    host::ResetQueues();
    w32test::UseVirtualClock(0);
    g_seen.clear();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TimedProc;
    wc.lpszClassName = "Timed";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    hwnd = CreateWindowExA(0, "Timed", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override {
    w32test::ResetWindows();
    host::ResetQueues();
    w32test::UseRealClock();
  }
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  HWND hwnd = nullptr;
};

TEST_F(WindowTimerTest, FiresAfterPostedMessagesOnceEvenWhenLate) {
  host::SetWindowTimer(hwnd, kTick, 10);
  w32test::Advance(9);
  Pump();
  EXPECT_TRUE(g_seen.empty());
  w32test::Advance(1);
  // The timer is already due at 10 when this is posted, yet the posted message must come out
  // first.
  PostMessageA(hwnd, WM_USER, 0, 0);
  Pump();
  EXPECT_EQ(g_seen, (std::vector<std::string>{"posted 10", "tick 10"}));
  // The clock goes from 10 to 45, past 20, 30 and 40; a single tick stamped 45 stands for them
  // all.
  w32test::Advance(35);
  Pump();
  EXPECT_EQ(g_seen.back(), "tick 45");
  EXPECT_EQ(g_seen.size(), 3u) << "one tick for the missed intervals";
  // The timer is due again by 55 but not yet pumped, so killing it must also drop that pending
  // tick.
  w32test::Advance(10);
  host::KillWindowTimer(hwnd, kTick);
  Pump();
  EXPECT_EQ(g_seen.size(), 3u);
  MSG msg;
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  host::SetWindowTimer(hwnd, kTick, 5);
  w32test::Advance(5);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0)
      << "a due timer wakes";
  // PM_NOREMOVE leaves the tick pending, so the empty queue below is the reset's doing.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, kTick, kTick, PM_NOREMOVE));
  host::ResetQueues();
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(GdiObject, DescribesDibSectionsOnly) {
  // A negative height means top-down rows; bmHeight must be 3 either way.
  for (LONG height : {3, -3}) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(GetDC(nullptr), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    BITMAP out{};
    EXPECT_EQ(GetObjectA(dib, sizeof out - 1, &out), 0) << "too small";
    ASSERT_EQ(GetObjectA(dib, sizeof out, &out), static_cast<int>(sizeof out));
    EXPECT_EQ(out.bmWidth, 5);
    EXPECT_EQ(out.bmHeight, 3);
    // 5 pixels of 3 bytes make 15, rounded up to a multiple of 4.
    EXPECT_EQ(out.bmWidthBytes, 16);
    EXPECT_EQ(out.bmBitsPixel, 24);
    EXPECT_EQ(out.bmBits, bits);
    DeleteObject(dib);
    EXPECT_EQ(GetObjectA(dib, sizeof out, &out), 0) << "deleted";
  }
}

}  // namespace
