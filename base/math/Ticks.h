#pragma once
// The system tick count in milliseconds (wrapping at 2^32): the seed of the
// random sources and the clock of timing code that needs no more precision.

#include <cstdint>

#include "host/system/w32time.h"

inline uint32_t GetTicks() { return GetTickCount(); }
