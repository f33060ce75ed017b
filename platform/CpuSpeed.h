#pragma once
// The processor-speed estimate by which the game decides how many effects to
// show.

#include <cstdint>

// Counts processor cycles over a 50 ms sleep with the process and thread
// raised to their highest priorities (restored afterwards) and returns them
// per microsecond of the time that passed: the clock in MHz. Blocks the
// calling thread for about 60 ms.
uint64_t EstimateCpuMhz();
