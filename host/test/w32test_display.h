#pragma once
// Test controls for the display modes and the timer resolution.

#include <vector>

#include "host/core/w32base.h"

namespace w32test {

// The colour depths the display accepts for a display mode, as bits
// (all three at start).
constexpr unsigned kDepth16 = 0x1;
constexpr unsigned kDepth24 = 0x2;
constexpr unsigned kDepth32 = 0x4;
void SetAcceptedDepths(unsigned depths);
// The mode set through DirectDraw (all 0 while the desktop's own is in force).
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
};
DisplayMode CurrentDisplayMode();
// Makes DirectDrawCreate fail while set.
void SetDirectDrawFails(bool fail);
// Makes timeGetDevCaps fail while set.
void SetTimerCapsFail(bool fail);

// Every timeBeginPeriod (+period) and timeEndPeriod (-period) so far.
std::vector<int> TimerPeriodCalls();
void ResetTimerPeriodCalls();

}  // namespace w32test
