/*
 * Reads the processor's cycle counter, or computes one from the virtual clock when a non-zero rate
 * is set.
 */
#include "host/system/w32tsc.h"

#include <atomic>

#include "host/test/w32test_system.h"
#include "host/system/w32time.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {
std::atomic<uint64_t> g_virtual_mhz{0};
}

uint64_t ReadTimeStampCounter() {
  uint64_t mhz = g_virtual_mhz;
  if (mhz != 0 && host::ClockIsVirtual()) {
    // At 2000 MHz, 500000000 ns make 1000000000 cycles; 128 bits keep the product from
    // overflowing.
    unsigned __int128 cycles = static_cast<unsigned __int128>(host::NowNanoseconds()) * mhz / 1000;
    return static_cast<uint64_t>(cycles);
  }
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return host::NowNanoseconds();
#endif
}

void w32test::UseVirtualTsc(uint64_t mhz) { g_virtual_mhz = mhz; }
