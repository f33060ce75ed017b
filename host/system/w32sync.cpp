/*
 * Builds threads, events, waits and critical sections on the C++ standard library. Events and
 * running threads derive from SyncObject, whose Wait and CheckSignalled both ask SignalledLocked
 * under the object's mutex. CreateThread starts a detached thread that shares its ThreadState with
 * the returned handle. SignalEvent returns a count that can be given to AwaitEventServed, to learn
 * when a waiter has taken the signal and come back for more. Setting an event and ending a thread
 * also call host::WakeHandleWaiters.
 */
#include "host/system/w32sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/system/w32time.h"

namespace {

// A mutex, a condition and a signalled state, which the handles below share.
class SyncObject : public host::Waitable {
 public:
  bool CheckSignalled(bool consume) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return SignalledLocked(consume);
  }

  // Blocks until signalled or the time passes (INFINITE: no limit).
  bool Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Testing and taking the signal are one step under the lock, so a single Set of an auto-reset
    // event releases one waiter; the others find it cleared and sleep on.
    auto ready = [&] { return SignalledLocked(true); };
    if (milliseconds == INFINITE) {
      changed_.wait(lock, ready);
      return true;
    }
    // With 0 ms this tests the state and returns without sleeping for a signal.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  }

 protected:
  // Called with mutex_ held.
  virtual bool SignalledLocked(bool consume) = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
};

class Event final : public SyncObject {
 public:
  Event(bool manual_reset, bool signalled) : manual_reset_(manual_reset), signalled_(signalled) {}

  uint64_t Set() {
    uint64_t count;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
      count = ++sets_;
    }
    // Waiters and AwaitServed callers sleep on the same condition, so waking just one could pick
    // the wrong kind.
    changed_.notify_all();
    return count;
  }

  bool AwaitServed(uint64_t count, uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return served_ >= count; });
  }

 protected:
  // Taking an auto-reset signal does not yet count as serving it. After two quick Sets sets_ is 2;
  // one wait takes the signal, and the next check finds none, so served_ jumps from 0 to 2 and
  // AwaitServed(1) and AwaitServed(2) both return true.
  bool SignalledLocked(bool consume) override {
    if (!signalled_) {
      // Every signal so far has been taken and the waiter is checking again.
      if (served_ != sets_) {
        served_ = sets_;
        changed_.notify_all();
      }
      return false;
    }
    if (consume && !manual_reset_) signalled_ = false;
    return true;
  }

 private:
  const bool manual_reset_;
  bool signalled_;
  uint64_t sets_ = 0;
  uint64_t served_ = 0;
};

// The state of a running thread, shared by its handle and the thread itself,
// so that the handle can be closed while the thread runs on.
class ThreadState final : public SyncObject {
 public:
  ThreadState(LPTHREAD_START_ROUTINE start, LPVOID parameter) : start_(start), parameter_(parameter) {}

  // The body of the new thread.
  void Run() {
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
    {
      std::lock_guard<std::mutex> lock(mutex_);
      system_id_ = static_cast<long>(syscall(SYS_gettid));
      id_ = GetCurrentThreadId();
      // Set last, after the queue exists and both ids are stored, because AwaitStart lets its
      // caller go on as soon as it sees this flag.
      started_ = true;
    }
    changed_.notify_all();
    start_(parameter_);
    {
      // Woken while the end cannot be seen yet: once a waiter sees it, this
      // thread touches nothing shared but its own state.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      host::WakeHandleWaiters();
    }
    changed_.notify_all();
  }

  // The thread's queue id, once it runs.
  DWORD AwaitStart() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
    return id_;
  }

  long SystemId() {
    std::lock_guard<std::mutex> lock(mutex_);
    return system_id_;
  }

 protected:
  // A thread's end is never used up: done_ is not cleared, so every later wait on it succeeds at
  // once.
  bool SignalledLocked(bool) override { return done_; }

 private:
  LPTHREAD_START_ROUTINE start_;
  LPVOID parameter_;
  bool started_ = false;
  bool done_ = false;
  DWORD id_ = 0;
  long system_id_ = -1;
};

class ThreadHandle final : public host::Waitable {
 public:
  explicit ThreadHandle(std::shared_ptr<ThreadState> state) : state_(std::move(state)) {}
  bool CheckSignalled(bool consume) override { return state_->CheckSignalled(consume); }
  ThreadState& State() { return *state_; }

 private:
  std::shared_ptr<ThreadState> state_;
};

std::recursive_mutex* Lock(CRITICAL_SECTION* section) {
  return static_cast<std::recursive_mutex*>(section->lock);
}

}  // namespace

HANDLE CreateThread(void* security, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    DWORD* thread_id) {
  if (security != nullptr || flags != 0 || start == nullptr) {
    HostUnsupported("CreateThread", "security, flags or start routine");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<ThreadState>(start, parameter);
  try {
    std::thread([state] { state->Run(); }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Waiting here means that both ids are valid by the time the caller has the handle, so it can
  // post to the thread or set its priority straight away.
  DWORD id = state->AwaitStart();
  if (thread_id != nullptr) *thread_id = id;
  return host::OpenHandle(new ThreadHandle(std::move(state)));
}

// The name is ignored, so two calls with the same name make two separate events.
HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  if (security != nullptr) {
    HostUnsupported("CreateEventA", "security attributes");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return host::OpenHandle(new Event(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE event) { return host::SignalEvent(event) != 0 ? TRUE : FALSE; }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  SyncObject* sync = host::FindHandleAs<Event>(handle);
  // A ThreadHandle has no condition of its own, so the wait goes to the ThreadState behind it.
  if (auto* thread = host::FindHandleAs<ThreadHandle>(handle)) sync = &thread->State();
  if (sync == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (host::ClockIsVirtual() && milliseconds != INFINITE && !sync->CheckSignalled(true)) {
    Sleep(milliseconds);  // nothing else moves virtual time
    return sync->CheckSignalled(true) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  return sync->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

// The mutex is recursive: a thread that holds the section can enter again, and must leave as many
// times as it entered.
void InitializeCriticalSection(CRITICAL_SECTION* section) { section->lock = new std::recursive_mutex; }
void EnterCriticalSection(CRITICAL_SECTION* section) { Lock(section)->lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { Lock(section)->unlock(); }
// No thread may hold the section here, as destroying a locked mutex is undefined behaviour.
void DeleteCriticalSection(CRITICAL_SECTION* section) {
  delete Lock(section);
  section->lock = nullptr;
}

namespace host {

// Counts start at 1, which leaves 0 free to mean a bad handle; SetEvent relies on that.
uint64_t SignalEvent(HANDLE handle) {
  Event* event = FindHandleAs<Event>(handle);
  if (event == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  uint64_t count = event->Set();
  WakeHandleWaiters();
  return count;
}

bool AwaitEventServed(HANDLE handle, uint64_t count, uint32_t timeout_ms) {
  Event* event = FindHandleAs<Event>(handle);
  // A handle that is not an event counts as served, so the caller does not wait out the timeout
  // for it. False means that the time passed first.
  return event == nullptr || event->AwaitServed(count, timeout_ms);
}

long ThreadSystemId(HANDLE handle) {
  auto* thread = FindHandleAs<ThreadHandle>(handle);
  return thread == nullptr ? -1 : thread->State().SystemId();
}

}  // namespace host
