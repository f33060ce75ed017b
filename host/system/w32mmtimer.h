#pragma once
// The multimedia timer's resolution. Time itself comes from timeGetTime
// (host/system/w32time.h); these calls only record what the program asks for, since
// the clock here is always precise to the millisecond.

#include "host/core/w32base.h"

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;

// {1, 1000000} ms.
UINT timeGetDevCaps(TIMECAPS* caps, UINT size);
// TIMERR_NOCANDO for a period outside the capabilities.
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
