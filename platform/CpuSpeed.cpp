#include "platform/CpuSpeed.h"

#include "host/system/w32priority.h"
#include "host/system/w32time.h"
#include "host/system/w32tsc.h"

namespace {
// Long enough for the counter to be read to well under one per cent (the
// verdict only compares it with a threshold), short enough not to hold up
// the start. The cycles are divided by the time that really passed: a sleep
// this short may overrun by several per cent on a busy machine.
constexpr DWORD kMeasureMs = 50;
}  // namespace

uint64_t EstimateCpuMhz() {
  DWORD priority_class = GetPriorityClass(GetCurrentProcess());
  int thread_priority = GetThreadPriority(GetCurrentThread());
  SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);

  Sleep(10);
  LARGE_INTEGER begun{};
  LARGE_INTEGER ended{};
  QueryPerformanceCounter(&begun);
  uint64_t start = ReadTimeStampCounter();
  Sleep(kMeasureMs);
  uint64_t end = ReadTimeStampCounter();
  QueryPerformanceCounter(&ended);

  SetThreadPriority(GetCurrentThread(), thread_priority);
  SetPriorityClass(GetCurrentProcess(), priority_class);

  // The whole 64-bit difference: its low 32 bits alone wrap above 8590 MHz.
  // A counter that went backwards (a move to an unsynchronised core) gives 0.
  uint64_t cycles = end > start ? end - start : 0;
  const double nanoseconds = static_cast<double>(ended.QuadPart - begun.QuadPart);
  if (nanoseconds <= 0) return 0;
  return static_cast<uint64_t>(static_cast<double>(cycles) * 1000.0 / nanoseconds);
}
