#include "platform/core/CpuSpeed.h"

#include "host/system/w32priority.h"
#include "host/system/w32time.h"
#include "host/system/w32tsc.h"

namespace {
int64_t Nanoseconds() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}
}  // namespace

void CpuClockMeter::Start() {
  startNanoseconds = Nanoseconds();
  startCycles = ReadTimeStampCounter();
  started = true;
}

// 50 ms reads the counter to well under one per cent (the verdict only
// compares it with a threshold). The cycles are divided by the time that
// really passed: a sleep this short may overrun by several per cent on a
// busy machine.
uint64_t CpuClockMeter::Finish() const {
  if (!started) return 0;
  const int64_t minimum = static_cast<int64_t>(kMinimumMs) * 1000000;
  const int64_t passed = Nanoseconds() - startNanoseconds;
  if (passed < minimum) Sleep(static_cast<DWORD>((minimum - passed + 999999) / 1000000));
  const uint64_t end = ReadTimeStampCounter();
  const int64_t nanoseconds = Nanoseconds() - startNanoseconds;
  // The whole 64-bit difference: its low 32 bits alone wrap above 8590 MHz.
  const uint64_t cycles = end > startCycles ? end - startCycles : 0;
  if (nanoseconds <= 0) return 0;
  return static_cast<uint64_t>(static_cast<double>(cycles) * 1000.0 / static_cast<double>(nanoseconds));
}

uint64_t EstimateCpuMhz() {
  DWORD priority_class = GetPriorityClass(GetCurrentProcess());
  int thread_priority = GetThreadPriority(GetCurrentThread());
  SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);

  Sleep(10);
  CpuClockMeter meter;
  meter.Start();
  Sleep(CpuClockMeter::kMinimumMs);
  const uint64_t mhz = meter.Finish();

  SetThreadPriority(GetCurrentThread(), thread_priority);
  SetPriorityClass(GetCurrentProcess(), priority_class);
  return mhz;
}
