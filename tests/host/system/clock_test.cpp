/*
 * Reads the tick, multimedia and performance counters off one clock, first stepped by hand, then
 * real; the virtual case switches back at its end because the choice outlives the test.
 */
#include <gtest/gtest.h>

#include "host/test/w32test.h"
#include "host/system/w32time.h"

namespace {

TEST(Clock, VirtualClockMovesOnlyWhenAdvancedOrSlept) {
  w32test::UseVirtualClock(1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(GetTickCount(), 1000u);
  w32test::Advance(30);
  EXPECT_EQ(timeGetTime(), 1030u);
  Sleep(5);
  EXPECT_EQ(GetTickCount(), 1035u);
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  // Frequency / 1000 is counts per millisecond, so 1000 + 30 + 5 reads as 1035.
  EXPECT_EQ(count.QuadPart / (frequency.QuadPart / 1000), 1035);
  w32test::UseRealClock();
}

TEST(Clock, RealClockNeverGoesBackwards) {
  DWORD before = GetTickCount();
  Sleep(2);
  EXPECT_GE(GetTickCount() - before, 2u);
}

}  // namespace
