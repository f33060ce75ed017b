#include "host/w32sync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "host/w32time.h"

namespace {

// Every handle of this file is a KernelObject, so that the queue's waits can
// take a HANDLE as a host::Waitable.
class KernelObject : public host::Waitable {
 public:
  bool CheckSignalled(bool consume) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return SignalledLocked(consume);
  }

  // Blocks until signalled or the time passes (INFINITE: no limit).
  bool Wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return SignalledLocked(true); };
    if (milliseconds == INFINITE) {
      changed_.wait(lock, ready);
      return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  }

  // What CloseHandle does with the object once its handle is gone.
  virtual void Close() = 0;

 protected:
  // Called with mutex_ held.
  virtual bool SignalledLocked(bool consume) = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
};

class Event final : public KernelObject {
 public:
  Event(bool manual_reset, bool signalled) : manual_reset_(manual_reset), signalled_(signalled) {}

  uint64_t Set() {
    uint64_t count;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
      count = ++sets_;
    }
    changed_.notify_all();
    return count;
  }

  bool AwaitServed(uint64_t count, uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return served_ >= count; });
  }

  void Close() override { delete this; }

 protected:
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

class Thread final : public KernelObject {
 public:
  Thread(LPTHREAD_START_ROUTINE start, LPVOID parameter) : start_(start), parameter_(parameter) {}

  // The body of the new thread.
  void Run() {
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
    {
      std::lock_guard<std::mutex> lock(mutex_);
      system_id_ = static_cast<long>(syscall(SYS_gettid));
      id_ = GetCurrentThreadId();
      started_ = true;
    }
    changed_.notify_all();
    start_(parameter_);
    {
      // Woken while the end cannot be seen yet: once a waiter sees it, this
      // thread touches nothing shared but its own object.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      host::WakeWaiters();
    }
    changed_.notify_all();
    Unref();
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

  void Close() override { Unref(); }

 protected:
  bool SignalledLocked(bool) override { return done_; }

 private:
  // The handle and the running thread each hold a reference.
  void Unref() {
    if (--refs_ == 0) delete this;
  }

  LPTHREAD_START_ROUTINE start_;
  LPVOID parameter_;
  std::atomic<int> refs_{2};
  bool started_ = false;
  bool done_ = false;
  DWORD id_ = 0;
  long system_id_ = -1;
};

// The open handles. A handle is checked against it before use, so that a
// closed or foreign handle fails instead of being followed.
std::mutex g_handles_mutex;
std::set<host::Waitable*> g_handles;

HANDLE Register(KernelObject* object) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  g_handles.insert(object);
  return static_cast<host::Waitable*>(object);
}

// The open object of a handle, or null; the caller holds g_handles_mutex.
template <typename T>
T* OpenObject(HANDLE handle) {
  auto it = g_handles.find(static_cast<host::Waitable*>(handle));
  return it == g_handles.end() ? nullptr : dynamic_cast<T*>(*it);
}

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
  auto* thread = new Thread(start, parameter);
  try {
    std::thread([thread] { thread->Run(); }).detach();
  } catch (const std::system_error&) {
    delete thread;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DWORD id = thread->AwaitStart();
  if (thread_id != nullptr) *thread_id = id;
  return Register(thread);
}

HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  if (security != nullptr) {
    HostUnsupported("CreateEventA", "security attributes");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Register(new Event(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE event) { return host::SignalEvent(event) != 0 ? TRUE : FALSE; }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  KernelObject* object;
  {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    object = OpenObject<KernelObject>(handle);
  }
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (host::ClockIsVirtual() && milliseconds != INFINITE && !object->CheckSignalled(true)) {
    Sleep(milliseconds);  // nothing else moves virtual time
    return object->CheckSignalled(true) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
  KernelObject* object;
  {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    object = OpenObject<KernelObject>(handle);
    if (object != nullptr) g_handles.erase(object);
  }
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->Close();
  return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) { section->lock = new std::recursive_mutex; }
void EnterCriticalSection(CRITICAL_SECTION* section) { Lock(section)->lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { Lock(section)->unlock(); }
void DeleteCriticalSection(CRITICAL_SECTION* section) {
  delete Lock(section);
  section->lock = nullptr;
}

namespace host {

uint64_t SignalEvent(HANDLE handle) {
  uint64_t count = 0;
  {
    // Held while signalling so that the event cannot be closed meanwhile.
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    Event* event = OpenObject<Event>(handle);
    if (event == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    count = event->Set();
  }
  WakeWaiters();
  return count;
}

bool AwaitEventServed(HANDLE handle, uint64_t count, uint32_t timeout_ms) {
  Event* event;
  {
    std::lock_guard<std::mutex> lock(g_handles_mutex);
    event = OpenObject<Event>(handle);
  }
  return event == nullptr || event->AwaitServed(count, timeout_ms);
}

long ThreadSystemId(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handles_mutex);
  Thread* thread = OpenObject<Thread>(handle);
  return thread == nullptr ? -1 : thread->SystemId();
}

}  // namespace host
