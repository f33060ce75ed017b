/*
 * Reads the time in milliseconds from the performance counter or timeGetTime, as the constructor
 * settles for each timer's life. Timers on timeGetTime are counted, so that the raised resolution
 * lasts exactly as long as one of them exists.
 */
#include "platform/core/GTimer.h"

#include <new>

#include "host/system/w32mmtimer.h"
#include "host/system/w32time.h"

namespace {
// Shared by the timeGetTime timers; touched from the main thread only.
TIMECAPS* g_caps = nullptr;
int g_references = 0;

void TakeReference() {
  if (g_caps == nullptr) {
    g_caps = new (std::nothrow) TIMECAPS{};
    if (g_caps != nullptr && (timeGetDevCaps(g_caps, sizeof(TIMECAPS)) != TIMERR_NOERROR ||
                              timeBeginPeriod(g_caps->wPeriodMin) != TIMERR_NOERROR))
      g_caps->wPeriodMin = 0;
  }
  // Counted even when raising failed, since every such timer's destructor drops one.
  g_references += 1;
}

void DropReference() {
  if (--g_references > 0) return;
  // A period of 0 marks a resolution that was never raised, so there is nothing to lower.
  if (g_caps != nullptr && g_caps->wPeriodMin != 0) timeEndPeriod(g_caps->wPeriodMin);
  delete g_caps;
  g_caps = nullptr;
}
}  // namespace

GTimer::GTimer(bool counter) : useCounter(counter ? 1 : 0) {
  LARGE_INTEGER frequency;
  if (counter && QueryPerformanceFrequency(&frequency) && frequency.QuadPart != 0) {
    msPerTick = 1000.0 / static_cast<double>(frequency.QuadPart);
  } else {
    // The destructor goes by this flag, so it must be 0 whenever a reference is taken.
    useCounter = 0;
    TakeReference();
  }
  Now();
}

GTimer::~GTimer() {
  if (useCounter == 0) DropReference();
}

double GTimer::Now() {
  if (useCounter != 0) {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    lastReading = static_cast<double>(count.QuadPart) * msPerTick;
  } else {
    lastReading = static_cast<double>(timeGetTime());
  }
  return lastReading;
}
