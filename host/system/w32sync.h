#pragma once
// Threads, events and critical sections: what the music player's refill
// thread is made of. Threads and events are handles that WaitForSingleObject
// and MsgWaitForMultipleObjects wait on, and that CloseHandle frees (a thread
// runs on to its end regardless). A thread has its message queue from the start, so a WM_QUIT posted to it
// right after CreateThread returns is never lost.

#include <cstddef>

#include "host/core/w32base.h"
#include "host/core/w32handle.h"
#include "host/window/w32queue.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Runs start(parameter) on a new thread; security and flags must be null and
// 0, the stack size is ignored. The thread's id (for PostThreadMessageA) goes
// to *thread_id when that is given. Null when no thread can be made.
HANDLE CreateThread(void* security, size_t stack_size, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, DWORD* thread_id);

// An event, auto-reset unless manual_reset is set. The name is accepted and
// ignored: events are never shared between processes here.
HANDLE CreateEventA(void* security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
// Signals the event and wakes its waiters; safe from any thread, and FALSE
// for a handle that is not an open event.
BOOL SetEvent(HANDLE event);

// Waits for a thread to end or an event to be signalled (taking an auto-reset
// event's signal). WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a handle
// that is not open. On the virtual clock a time-out advances the clock.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// A re-entrant lock: the thread that holds it may enter it again, and leaves
// it as often as it entered.
struct CRITICAL_SECTION {
  void* lock = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

namespace host {

// SetEvent for the sound mixer: the number of times the event has been
// signalled so far, counting this one; 0 when the handle is not an open event.
// The caller makes sure that the event is not closed meanwhile.
uint64_t SignalEvent(HANDLE event);

// Waits until the signal numbered `count` of the event has been taken by a
// waiter that has since come back to check the event again, which tells that
// the waiter has finished what the signal asked of it. True when so (or when
// the event has been closed), false after `timeout_ms`.
bool AwaitEventServed(HANDLE event, uint64_t count, uint32_t timeout_ms);

// The system's id of a thread made by CreateThread (for its scheduling
// priority), or -1 for any other handle.
long ThreadSystemId(HANDLE thread);

}  // namespace host
