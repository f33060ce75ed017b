// The application window's main loop and frame-time statistics.
#include <algorithm>
#include <cstdio>

#include "host/window/EndRequest.h"
#include "host/window/w32cursor.h"
#include "host/system/w32mmtimer.h"
#include "host/system/w32time.h"
#include "platform/window/GAppWindow.h"

namespace {
// The average is taken over this many frames, or fewer once their work adds
// up to more than kStatsWindowMs.
constexpr double kStatsFrames = 10;
constexpr double kStatsWindowMs = 500;
}  // namespace

// Returns once WM_QUIT has been taken from the queue, with the low 16 bits of its exit code.
WPARAM GAppWindow::RunMainLoop() {
  const WPARAM result = RunFrames([this](int elapsed) { RunFrame(elapsed); });
  OnExit();
  ReleaseCursorClip();
  return result & 0xFFFF;
}

WPARAM GAppWindow::RunFrames(const std::function<void(int elapsedMs)>& frame) {
  // The windows' own ends run from here on.
  host::EndByClosingFromNow();
  TIMECAPS caps{};
  // Stays 0 unless the finer timer resolution was granted, so that timeEndPeriod below undoes only
  // a request that succeeded.
  UINT period = 0;
  if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR &&
      timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
    period = caps.wPeriodMin;
  lastFrameTime = timeGetTime();
  MSG msg{};
  do {
    // Messages go first: a frame runs only when the queue is empty.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    msg.message = WM_NULL;
    // The unsigned difference survives the clock's wrap: from 0xFFFFFFF0 to 0x0000000E is 30 ms.
    const auto waited = static_cast<int32_t>(timeGetTime() - lastFrameTime);
    // With an interval of 30 and 12 ms gone it sleeps up to 18 ms; an overdue frame still waits up
    // to 1 ms.
    MsgWaitForMultipleObjects(0, nullptr, TRUE, static_cast<DWORD>(std::max<int32_t>(frameInterval - waited, 1)),
                              QS_ALLINPUT);
    const uint32_t now = timeGetTime();
    const auto elapsed = static_cast<int32_t>(now - lastFrameTime);
    if (elapsed < frameInterval) continue;
    // Counting restarts from now, so missed frames are not made up: after a 95 ms stall one frame
    // runs with 95.
    lastFrameTime = now;
    frame(elapsed);
  } while (msg.message != WM_QUIT);
  if (period != 0) timeEndPeriod(period);
  return msg.wParam;
}

void GAppWindow::RunFrame(int elapsed) {
  if (statsEnabled) {
    statsTimer.Reset();
    statsTimer.Start();
  }
  // An inactive window stops updating but is still rendered.
  if (!inactive) OnUpdate(elapsed);
  OnRender(elapsed);
  if (!statsEnabled) return;
  statsTimer.Stop();
  summedMs += statsTimer.GetTotal();
  frameCount += 1;
  // Slow frames close the average early: three of 200 ms add up to 600, which gives 200.
  if (frameCount > kStatsFrames || summedMs > kStatsWindowMs) {
    averageMs = summedMs / frameCount;
    summedMs = 0;
    frameCount = 0;
  }
  ShowFrameTime();
}

void GAppWindow::ShowFrameTime() {
  char text[104];
  std::snprintf(text, sizeof text, "%.2f ms", averageMs);
  // While statistics are on this replaces the caption at each frame, so a text from SetTitle does
  // not last.
  SendMessageTimeoutA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 100, nullptr);
}
