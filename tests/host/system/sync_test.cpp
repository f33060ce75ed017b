/*
 * Exercises threads, events and critical sections through the Win32 calls and the host's own
 * signal counting. The thread tests share one body that sleeps on an event and its message queue
 * together, so a signal makes it work and WM_QUIT ends it. SignalEvent hands out a count, and
 * AwaitEventServed takes it back to learn whether that signal has been dealt with.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/system/w32priority.h"
#include "host/window/w32queue.h"
#include "host/system/w32sync.h"

namespace {

// A thread body that waits for messages until WM_QUIT and counts the events
// it was woken by.
struct Waiter {
  HANDLE event = nullptr;
  std::atomic<int> wakes{0};
  std::atomic<int> work_done{0};

  static DWORD Run(LPVOID parameter) {
    auto* self = static_cast<Waiter*>(parameter);
    for (;;) {
      // A posted message also ends this wait, with a result other than WAIT_OBJECT_0, so it is not
      // counted as a wake.
      DWORD result = MsgWaitForMultipleObjects(1, &self->event, FALSE, INFINITE, QS_ALLEVENTS);
      if (result == WAIT_OBJECT_0) {
        ++self->wakes;
        // The delay keeps work_done behind wakes, so a caller released at the wake-up alone would
        // still read 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // work the signal asked for
        ++self->work_done;
      }
      MSG msg;
      // Empties the queue before waiting again, since messages already looked at may not end the
      // next wait.
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) return 42;
    }
  }
};

TEST(SyncTest, QuitPostedAsSoonAsTheThreadExistsEndsIt) {
  Waiter waiter;
  waiter.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &Waiter::Run, &waiter, 0, &id);
  // The new thread may not have run yet, so the message has to be kept until it first looks.
  ASSERT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(waiter.wakes, 0);
  CloseHandle(thread);
  CloseHandle(waiter.event);
}

TEST(SyncTest, ThreadWakesOnItsEventAndIsWaitable) {
  Waiter waiter;
  waiter.event = CreateEventA(nullptr, FALSE, FALSE, "test");
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &Waiter::Run, &waiter, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

  // The event wakes the thread, and the served signal tells when it is done.
  uint64_t count = host::SignalEvent(waiter.event);
  // work_done is read straight after this, so served must mean the work is finished, not merely
  // that the wait returned.
  ASSERT_TRUE(host::AwaitEventServed(waiter.event, count, 5000));
  EXPECT_EQ(waiter.wakes, 1);
  EXPECT_EQ(waiter.work_done, 1);

  ASSERT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
  // The thread uses the waiter on this stack, so it must be over before the test returns.
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(waiter.event));
}

TEST(SyncTest, AutoResetEventsReleaseOneWaitManualOnesStay) {
  struct Case {
    BOOL manual;
    BOOL initial;
    DWORD first, second;
  };
  // In the second row the first wait uses up the initial signal, so the next times out; the manual
  // event in the third satisfies both.
  constexpr Case kCases[] = {
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
  };
  for (const Case& c : kCases) {
    HANDLE event = CreateEventA(nullptr, c.manual, c.initial, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first) << c.manual << c.initial;
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second) << c.manual << c.initial;
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_OBJECT_0);
    CloseHandle(event);
  }
}

TEST(SyncTest, ClosedHandlesFailInsteadOfBeingFollowed) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  // Zero means no signal was made, as a live event's first count is 1.
  EXPECT_EQ(host::SignalEvent(event), 0u);
  // Even with no time to wait this is true, so nobody is held up by an event that is gone.
  EXPECT_TRUE(host::AwaitEventServed(event, 1, 0));
  EXPECT_EQ(host::ThreadSystemId(event), -1);
}

TEST(SyncTest, SignalNobodyTakesIsNotServed) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  uint64_t count = host::SignalEvent(event);
  EXPECT_EQ(count, 1u);
  EXPECT_FALSE(host::AwaitEventServed(event, count, 30));
  CloseHandle(event);
}

TEST(SyncTest, CriticalSectionIsReentrantAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::atomic<bool> entered{false};
  std::thread other([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  // Gives the other thread time to reach the section; checked at once, the flag could be false
  // merely because it had not started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered) << "still held once by this thread";
  // Two enters need two leaves, and this second one must precede the join or both threads would
  // wait forever.
  LeaveCriticalSection(&section);
  other.join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

}  // namespace
