#pragma once
// Test controls for the clock source.

#include <cstdint>

namespace w32test {
// Switches every time function to a virtual clock starting at `start_ms`.
void UseVirtualClock(uint32_t start_ms = 0);
// Back to the real monotonic clock.
void UseRealClock();
// Moves the virtual clock forward.
void Advance(uint32_t milliseconds);
}  // namespace w32test
