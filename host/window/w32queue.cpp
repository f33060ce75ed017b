#include "host/window/w32queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host/system/w32time.h"

namespace {

struct Timer {
  HWND hwnd;
  UINT message;
  uint64_t interval_ns;
  uint64_t due_ns;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  bool quit = false;
  int exit_code = 0;
};

struct QueueState {
  std::mutex mutex;
  std::condition_variable changed;
  // Counts the wake-ups, so that a waiter misses none that comes between
  // its last look and its wait.
  uint64_t wakes = 0;
  std::map<DWORD, ThreadQueue> queues;
  host::QueueHooks hooks;
};

QueueState& State() {
  static QueueState state;
  return state;
}

const std::thread::id g_main_thread = std::this_thread::get_id();
std::atomic<DWORD> g_next_thread_id{1};
thread_local DWORD t_thread_id = 0;

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& msg, HWND hwnd, UINT first, UINT last) {
  return InRange(msg.message, first, last) && (hwnd == nullptr || msg.hwnd == hwnd);
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return MSG{hwnd, message, wparam, lparam, GetTickCount(), POINT{0, 0}};
}

// How many waits of the main thread look at handles now. The main thread
// is woken for a handle signalled only then: it wakes far more often for
// other threads' events (the music's, several a second) than it waits on one.
std::atomic<int> g_main_handle_waits{0};

void WakeAll(QueueState& state, bool for_handles = false) {
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.wakes;
  }
  state.changed.notify_all();
  // The signal was made before this look, and the main thread counts its
  // wait before it looks at its handles: one of the two sees the other.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (state.hooks.wake_main && (!for_handles || g_main_handle_waits.load() > 0)) state.hooks.wake_main();
}

bool PostTo(DWORD thread_id, const MSG& msg, bool create) {
  QueueState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.queues.find(thread_id);
    if (it == state.queues.end()) {
      if (!create) return false;
      it = state.queues.emplace(thread_id, ThreadQueue{}).first;
    }
    it->second.posted.push_back(msg);
  }
  // A thread posting to itself is not waiting; no other thread waits for
  // its queue. The game posts itself every input message it translates.
  if (thread_id != GetCurrentThreadId()) WakeAll(state);
  return true;
}

// Takes or reads the first matching posted message, then WM_QUIT.
bool TakeQueued(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  QueueState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  ThreadQueue& queue = state.queues[GetCurrentThreadId()];
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!Matches(*it, hwnd, first, last)) continue;
    *msg = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  if (queue.quit && InRange(WM_QUIT, first, last)) {
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.exit_code), 0);
    if (remove) queue.quit = false;
    return true;
  }
  return false;
}

// Takes or reads the first due timer that matches.
bool TakeTimer(MSG* msg, HWND hwnd, UINT first, UINT last, bool remove) {
  QueueState& state = State();
  const uint64_t now = host::NowNanoseconds();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (Timer& timer : state.queues[GetCurrentThreadId()].timers) {
    if (timer.due_ns > now) continue;
    MSG candidate = MakeMessage(timer.hwnd, timer.message, 0, 0);
    if (!Matches(candidate, hwnd, first, last)) continue;
    *msg = candidate;
    if (remove) timer.due_ns = now + timer.interval_ns;
    return true;
  }
  return false;
}

bool AnyTimerDue(const ThreadQueue& queue) {
  const uint64_t now = host::NowNanoseconds();
  for (const Timer& timer : queue.timers)
    if (timer.due_ns <= now) return true;
  return false;
}

bool QueueHasInput() {
  QueueState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const ThreadQueue& queue = state.queues[GetCurrentThreadId()];
  return !queue.posted.empty() || queue.quit || AnyTimerDue(queue);
}

// The index of the first signalled handle, or -1.
int FirstSignalled(DWORD count, const HANDLE* handles, bool consume) {
  for (DWORD i = 0; i < count; ++i) {
    auto* waitable = static_cast<host::Waitable*>(handles[i]);
    if (waitable != nullptr && waitable->CheckSignalled(consume)) return static_cast<int>(i);
  }
  return -1;
}

bool AllSignalled(DWORD count, const HANDLE* handles) {
  for (DWORD i = 0; i < count; ++i)
    if (!static_cast<host::Waitable*>(handles[i])->CheckSignalled(false)) return false;
  for (DWORD i = 0; i < count; ++i) static_cast<host::Waitable*>(handles[i])->CheckSignalled(true);
  return true;
}

// One check of everything MsgWaitForMultipleObjects waits for; WAIT_TIMEOUT
// when nothing is ready yet.
DWORD CheckWaitConditions(DWORD count, const HANDLE* handles, bool wait_all) {
  if (host::IsMainThread() && State().hooks.pump) State().hooks.pump();
  if (count > 0) {
    if (wait_all) {
      if (AllSignalled(count, handles)) return WAIT_OBJECT_0;
    } else {
      int index = FirstSignalled(count, handles, true);
      if (index >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(index);
    }
  }
  if (QueueHasInput()) return WAIT_OBJECT_0 + count;
  return WAIT_TIMEOUT;
}

uint64_t Wakes() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().wakes;
}

// When the calling thread's next timer is due; UINT64_MAX without timers.
uint64_t NextTimerDue(const QueueState& state) {
  uint64_t due = UINT64_MAX;
  auto it = state.queues.find(GetCurrentThreadId());
  if (it != state.queues.end())
    for (const Timer& timer : it->second.timers) due = std::min(due, timer.due_ns);
  return due;
}

// Blocks until something may have changed since the wake count was `seen`,
// a timer of the thread is due, or the time passes. Everything a wait looks
// at (messages, events, threads ending) wakes the waiters, so an endless
// wait sleeps until then.
void BlockFor(DWORD milliseconds, uint64_t seen) {
  QueueState& state = State();
  if (host::IsMainThread() && state.hooks.wait_for_input) {
    state.hooks.wait_for_input(milliseconds);
    return;
  }
  std::unique_lock<std::mutex> lock(state.mutex);
  const auto woken = [&] { return state.wakes != seen; };
  if (host::ClockIsVirtual()) {
    // Timers run on the virtual clock: look again now and then.
    state.changed.wait_for(lock, std::chrono::milliseconds(milliseconds == INFINITE ? 50 : milliseconds),
                           woken);
    return;
  }
  const uint64_t now = host::NowNanoseconds();
  uint64_t until = NextTimerDue(state);
  if (milliseconds != INFINITE) until = std::min(until, now + uint64_t{milliseconds} * 1000000u);
  if (until == UINT64_MAX)
    state.changed.wait(lock, woken);
  else if (until > now)
    state.changed.wait_for(lock, std::chrono::nanoseconds(until - now), woken);
}

}  // namespace

DWORD GetCurrentThreadId() {
  if (t_thread_id == 0) t_thread_id = g_next_thread_id++;
  return t_thread_id;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD thread = GetCurrentThreadId();
  if (hwnd != nullptr) {
    auto owner = State().hooks.window_thread;
    thread = owner ? owner(hwnd) : 0;
    if (thread == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  return PostTo(thread, MakeMessage(hwnd, message, wparam, lparam), true) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!PostTo(thread_id, MakeMessage(nullptr, message, wparam, lparam), false)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  QueueState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    ThreadQueue& queue = state.queues[GetCurrentThreadId()];
    queue.quit = true;
    queue.exit_code = exit_code;
  }
  WakeAll(state);
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if ((remove & ~PM_REMOVE) != 0) HostUnsupported("PeekMessageA", "flags");
  const host::QueueHooks& hooks = State().hooks;
  if (host::IsMainThread() && hooks.pump) hooks.pump();
  bool take = (remove & PM_REMOVE) != 0;
  if (TakeQueued(msg, hwnd, first, last, take)) {
    if (take && hooks.retrieved) hooks.retrieved(msg);
    return TRUE;
  }
  if (TakeTimer(msg, hwnd, first, last, take)) return TRUE;
  if (hooks.synthesize_paint && InRange(0x000F, first, last) && hooks.synthesize_paint(msg, hwnd, take))
    return TRUE;
  return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last) {
  for (;;) {
    const uint64_t seen = Wakes();
    if (PeekMessageA(msg, hwnd, first, last, PM_REMOVE)) break;
    if (host::ClockIsVirtual() && host::IsMainThread()) {
      Sleep(1);  // nothing can arrive on the virtual clock without time passing
    } else {
      BlockFor(INFINITE, seen);
    }
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg->hwnd == nullptr || State().hooks.dispatch == nullptr) return 0;
  return State().hooks.dispatch(msg);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD /*wake_mask*/) {
  if (count > 0 && handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  uint64_t deadline = host::NowNanoseconds() + static_cast<uint64_t>(milliseconds) * 1000000u;
  struct HandleWait {
    explicit HandleWait(bool counted) : counted(counted) {
      if (counted) ++g_main_handle_waits;
      std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    ~HandleWait() {
      if (counted) --g_main_handle_waits;
    }
    const bool counted;
  } handle_wait(count > 0 && host::IsMainThread());
  for (;;) {
    const uint64_t seen = Wakes();
    DWORD result = CheckWaitConditions(count, handles, wait_all != FALSE);
    if (result != WAIT_TIMEOUT) return result;
    if (milliseconds == 0) return WAIT_TIMEOUT;
    if (host::ClockIsVirtual() && milliseconds != INFINITE) {
      // Nothing can change while virtual time stands still: let it pass.
      Sleep(milliseconds);
      result = CheckWaitConditions(count, handles, wait_all != FALSE);
      return result;
    }
    uint64_t now = host::NowNanoseconds();
    if (milliseconds != INFINITE && now >= deadline) return WAIT_TIMEOUT;
    DWORD left =
        milliseconds == INFINITE ? INFINITE : static_cast<DWORD>((deadline - now + 999999) / 1000000);
    BlockFor(left, seen);
  }
}

namespace host {

void SetQueueHooks(const QueueHooks& hooks) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().hooks = hooks;
}

void WakeWaiters() { WakeAll(State()); }

void WakeHandleWaiters() { WakeAll(State(), true); }

QueueHooks GetQueueHooks() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().hooks;
}

bool IsMainThread() { return std::this_thread::get_id() == g_main_thread; }

void SetWindowTimer(HWND hwnd, UINT message, DWORD interval_ms) {
  KillWindowTimer(hwnd, message);
  const uint64_t interval = static_cast<uint64_t>(interval_ms) * 1000000u;
  std::lock_guard<std::mutex> lock(State().mutex);
  State().queues[GetCurrentThreadId()].timers.push_back(
      Timer{hwnd, message, interval, NowNanoseconds() + interval});
}

void KillWindowTimer(HWND hwnd, UINT message) {
  std::lock_guard<std::mutex> lock(State().mutex);
  std::vector<Timer>& timers = State().queues[GetCurrentThreadId()].timers;
  for (auto it = timers.begin(); it != timers.end();) {
    it = it->hwnd == hwnd && it->message == message ? timers.erase(it) : it + 1;
  }
}

void ResetQueues() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().queues.clear();
}

}  // namespace host
