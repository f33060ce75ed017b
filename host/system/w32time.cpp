/*
 * Derives tick counts, the performance counter and sleeping from one nanosecond count, taken from
 * the steady clock or from a virtual counter that Sleep and Advance move. The switch and the
 * counter are atomic, so threads may read the time without a lock.
 */
#include "host/system/w32time.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "host/test/w32test_clock.h"

namespace {

std::atomic<bool> g_virtual{false};
std::atomic<uint64_t> g_virtual_ns{0};

uint64_t RealNanoseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

namespace host {
uint64_t NowNanoseconds() { return g_virtual ? g_virtual_ns.load() : RealNanoseconds(); }
bool ClockIsVirtual() { return g_virtual; }
}  // namespace host

// The cast keeps the low 32 bits: one millisecond after 4294967295 it reads 0.
DWORD GetTickCount() { return static_cast<DWORD>(host::NowNanoseconds() / 1000000u); }
DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = static_cast<LONGLONG>(host::NowNanoseconds());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000;
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  if (g_virtual) {
    w32test::Advance(milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

namespace w32test {
void UseVirtualClock(uint32_t start_ms) {
  // The time is set before the switch, so a thread that sees the virtual clock never reads a stale
  // start.
  g_virtual_ns = static_cast<uint64_t>(start_ms) * 1000000u;
  g_virtual = true;
}
void UseRealClock() { g_virtual = false; }
void Advance(uint32_t milliseconds) { g_virtual_ns += static_cast<uint64_t>(milliseconds) * 1000000u; }
}  // namespace w32test
