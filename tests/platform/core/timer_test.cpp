/*
 * Checks that a timer adds up its started and stopped spans in milliseconds, with the counter and
 * without it. Timers built with false share one raised system timer resolution, seen through the
 * test host's log of period calls, where 1 is a begin and -1 an end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/test/w32test.h"
#include "platform/core/GTimer.h"

namespace {

TEST(TimerTest, ClockTimersShareOneRaisedResolution) {
  w32test::ResetTimerPeriodCalls();
  auto first = std::make_unique<GTimer>(false);
  auto second = std::make_unique<GTimer>(false);
  EXPECT_EQ(w32test::TimerPeriodCalls(), std::vector<int>{1});
  first.reset();
  { GTimer counter(true); }
  // Neither the end of the first timer nor a counter timer adds a call, because the second timer
  // still holds the period.
  EXPECT_EQ(w32test::TimerPeriodCalls(), std::vector<int>{1});
  second.reset();
  EXPECT_EQ(w32test::TimerPeriodCalls(), (std::vector<int>{1, -1}));
}

TEST(TimerTest, MeasuresTheVirtualClock) {
  w32test::UseVirtualClock(500);
  for (bool counter : {true, false}) {
    GTimer timer(counter);
    EXPECT_EQ(timer.UsesCounter(), counter);
    timer.Start();
    w32test::Advance(40);
    timer.Stop();
    timer.Start();
    w32test::Advance(2);
    // A second Start keeps the earlier span, so 40 and 2 make 42 until Reset.
    EXPECT_DOUBLE_EQ(timer.Stop(), 42.0);
    timer.Reset();
    EXPECT_DOUBLE_EQ(timer.GetTotal(), 0.0);
  }
  w32test::UseRealClock();
}

TEST(TimerTest, NoPeriodIsBegunWhenTheCapabilitiesCannotBeRead) {
  w32test::ResetTimerPeriodCalls();
  w32test::SetTimerCapsFail(true);
  { GTimer timer(false); }
  w32test::SetTimerCapsFail(false);
  EXPECT_TRUE(w32test::TimerPeriodCalls().empty());
}

}  // namespace
