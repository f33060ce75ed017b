#pragma once
// The processor's time-stamp counter, which the processor-speed estimate
// reads around a half-second sleep.

#include <cstdint>

// The counter itself on x86; elsewhere a count of nanoseconds, which reads as
// a 1000 MHz processor. With the virtual clock and a virtual rate set
// (w32test::UseVirtualTsc) it is the virtual time times that rate, so the
// estimate is exact in tests.
uint64_t ReadTimeStampCounter();
