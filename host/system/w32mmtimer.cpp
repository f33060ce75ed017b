/*
 * Keeps a signed log of timer-period requests and hands copies of it to tests, while changing no
 * real timer.
 */
#include "host/system/w32mmtimer.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "host/test/w32test_display.h"

namespace {
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
std::mutex g_mutex;
std::vector<int> g_calls;
std::atomic<bool> g_caps_fail{false};

UINT Record(UINT period, int sign) {
  // Since 0 is refused, the sign tells a begin from an end: timeBeginPeriod(5) logs 5 and
  // timeEndPeriod(5) logs -5. The upper limit keeps the cast within int. A refused period leaves
  // no entry.
  if (period < kPeriodMin || period > kPeriodMax) return TIMERR_NOCANDO;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back(sign * static_cast<int>(period));
  return TIMERR_NOERROR;
}
}  // namespace

UINT timeGetDevCaps(TIMECAPS* caps, UINT size) {
  if (caps == nullptr || size != sizeof(TIMECAPS) || g_caps_fail) return TIMERR_NOCANDO;
  *caps = TIMECAPS{kPeriodMin, kPeriodMax};
  return TIMERR_NOERROR;
}

UINT timeBeginPeriod(UINT period) { return Record(period, 1); }
UINT timeEndPeriod(UINT period) { return Record(period, -1); }

namespace w32test {
void SetTimerCapsFail(bool fail) { g_caps_fail = fail; }
std::vector<int> TimerPeriodCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}
void ResetTimerPeriodCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
}
}  // namespace w32test
