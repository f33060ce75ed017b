#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/test/w32test.h"
#include "host/core/w32handle.h"
#include "host/window/w32queue.h"
#include "host/system/w32sync.h"
#include "host/system/w32time.h"

namespace {

class QueueTest : public testing::Test {
 protected:
  void SetUp() override { host::ResetQueues(); }
  void TearDown() override {
    host::ResetQueues();
    w32test::UseRealClock();
  }
};

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndHonoursTheFilter) {
  PostQuitMessage(7);
  PostMessageA(nullptr, WM_USER + 1, 1, 2);
  MSG msg;
  // A filter for WM_QUIT alone skips the posted message.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, FilterOutsideRangeLeavesMessagesQueued) {
  PostMessageA(nullptr, WM_USER, 0, 0);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(QueueTest, ThreadQuitWakesAWaitingThread) {
  std::atomic<DWORD> worker_id{0};
  std::atomic<bool> got_quit{false};
  std::thread worker([&] {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    worker_id = GetCurrentThreadId();
    for (;;) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLEVENTS);
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) break;
    }
    got_quit = true;
  });
  while (worker_id == 0) std::this_thread::yield();
  EXPECT_NE(worker_id.load(), GetCurrentThreadId());
  EXPECT_TRUE(PostThreadMessageA(worker_id, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_TRUE(got_quit);
}

// An endless wait sleeps until something it looks at changes: the thread's
// own timer coming due, or an event set by another thread.
TEST_F(QueueTest, AnEndlessWaitEndsForTheThreadsTimerAndForAnEvent) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> waiting{false};
  std::atomic<DWORD> woke{WAIT_FAILED};
  UINT timer_message = 0;
  std::thread worker([&] {
    host::SetWindowTimer(nullptr, WM_USER + 5, 20);
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0)) timer_message = msg.message;
    host::KillWindowTimer(nullptr, WM_USER + 5);
    waiting = true;
    woke = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLEVENTS);
  });
  while (!waiting) std::this_thread::yield();
  SetEvent(event);
  worker.join();
  EXPECT_EQ(timer_message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(woke.load(), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST_F(QueueTest, PostingToAThreadWithoutQueueFails) {
  EXPECT_FALSE(PostThreadMessageA(999999, WM_USER, 0, 0));
}

TEST_F(QueueTest, IdleWaitOnTheVirtualClockAdvancesItByTheTimeOut) {
  w32test::UseVirtualClock(100);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, TRUE, 1, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_EQ(GetTickCount(), 101u);
  PostMessageA(nullptr, WM_USER, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, TRUE, 1, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(GetTickCount(), 101u);
}

class TestEvent : public host::Waitable {
 public:
  bool CheckSignalled(bool consume) override {
    bool was = signalled;
    if (consume) signalled = false;
    return was;
  }
  bool signalled = false;
};

TEST_F(QueueTest, SignalledHandleIsReportedByIndexAndConsumed) {
  TestEvent a, b;
  HANDLE handles[] = {&a, &b};
  b.signalled = true;
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, QS_ALLEVENTS), WAIT_OBJECT_0 + 1);
  EXPECT_FALSE(b.signalled);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 0, QS_ALLEVENTS), WAIT_TIMEOUT);
}

// The main thread is woken through its hook (which interrupts its wait for
// system input) for a signalled handle only while it waits on handles: other
// threads' events, several a second for the music, would otherwise wake it
// each time, also in the frame wait of its loop, which waits on none. A
// message posted to it wakes it always.
TEST_F(QueueTest, SignalledHandleWakesTheMainThreadOnlyWhileItWaitsOnHandles) {
  static std::atomic<int> wakes{0};
  const host::QueueHooks saved = host::GetQueueHooks();
  host::QueueHooks hooks;
  hooks.wake_main = [] { ++wakes; };
  host::SetQueueHooks(hooks);
  wakes = 0;
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const DWORD main_id = GetCurrentThreadId();
  MSG msg;
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue

  std::thread([&] { SetEvent(event); }).join();
  EXPECT_EQ(wakes.load(), 0) << "woken for a handle while waiting on none";
  std::thread([&] { PostThreadMessageA(main_id, WM_USER, 0, 0); }).join();
  EXPECT_EQ(wakes.load(), 1) << "not woken for a posted message";
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  // A handle that tells when the wait looks at it.
  class Probe : public host::Waitable {
   public:
    bool CheckSignalled(bool) override {
      looked = true;
      return false;
    }
    std::atomic<bool> looked{false};
  } probe;
  HANDLE waited = &probe;
  std::thread signaller([&] {
    while (!probe.looked) std::this_thread::yield();
    SetEvent(event);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &waited, FALSE, 100, QS_ALLEVENTS), WAIT_TIMEOUT);
  signaller.join();
  EXPECT_EQ(wakes.load(), 2) << "not woken for a handle while waiting on one";

  // A wait on no handle: the event is set while the wait looks at the
  // queue (its pump), and a message posted afterwards ends the wait.
  static std::atomic<bool> pumped{false};
  hooks.pump = [] { pumped = true; };
  host::SetQueueHooks(hooks);
  pumped = false;
  std::thread poster([&] {
    while (!pumped) std::this_thread::yield();
    SetEvent(event);
    PostThreadMessageA(main_id, WM_USER, 0, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, TRUE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  poster.join();
  EXPECT_EQ(wakes.load(), 3) << "woken for a handle in a wait on no handle";
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

  CloseHandle(event);
  host::SetQueueHooks(saved);
}

}  // namespace
