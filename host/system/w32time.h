#pragma once
// Time. Every function here reads one clock source, which is the monotonic
// system clock or, in tests, a virtual clock that only moves when told to (or
// when the program sleeps), so that timing-dependent code runs exactly and fast.

#include "host/core/w32base.h"

// Milliseconds since an arbitrary start, wrapping at 2^32. The frame timer,
// the random seed and the log's time column read it.
DWORD GetTickCount();
DWORD timeGetTime();

// A counter of 1,000,000,000 ticks per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Sleeps on the real clock; on the virtual clock advances it instead.
void Sleep(DWORD milliseconds);

namespace host {
// Nanoseconds on the clock source; what the functions above are built on.
uint64_t NowNanoseconds();
// True while the virtual clock is in use.
bool ClockIsVirtual();
}  // namespace host
