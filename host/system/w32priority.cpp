/*
 * Remembers the priorities a program sets and passes thread priorities on to the system as nice
 * values. The process class is one value for the whole program, while each thread keeps a priority
 * of its own. The getters return these remembered values and do not ask the system.
 */
#include "host/system/w32priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "host/system/w32sync.h"

namespace {

// Both pseudo-handles are compared by value and never looked up as real handles.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

std::atomic<DWORD> g_priority_class{NORMAL_PRIORITY_CLASS};
thread_local int t_thread_priority = THREAD_PRIORITY_NORMAL;

struct NiceLevel {
  int priority;
  int nice;
};
// Only exact matches count: priority 2 becomes nice -10, while 3 has no row and makes
// SetThreadPriority fail. A lower nice value means a larger share of processor time.
constexpr NiceLevel kNiceLevels[] = {
    {THREAD_PRIORITY_IDLE, 19},           {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_BELOW_NORMAL, 5},    {THREAD_PRIORITY_NORMAL, 0},
    {THREAD_PRIORITY_ABOVE_NORMAL, -5},   {THREAD_PRIORITY_HIGHEST, -10},
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
};

bool ValidClass(DWORD c) {
  return c == NORMAL_PRIORITY_CLASS || c == IDLE_PRIORITY_CLASS || c == HIGH_PRIORITY_CLASS ||
         c == REALTIME_PRIORITY_CLASS;
}

}  // namespace

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetPriorityClass(HANDLE process) {
  if (process != kCurrentProcess) {
    HostUnsupported("GetPriorityClass", "process handle");
    return 0;
  }
  return g_priority_class;
}

BOOL SetPriorityClass(HANDLE process, DWORD priority_class) {
  if (process != kCurrentProcess || !ValidClass(priority_class)) {
    HostUnsupported("SetPriorityClass", "process handle or class");
    return FALSE;
  }
  g_priority_class = priority_class;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  if (thread != kCurrentThread) {
    HostUnsupported("GetThreadPriority", "thread handle");
    return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
  }
  return t_thread_priority;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  // The caller's own thread, or one made by CreateThread.
  long system_id =
      thread == kCurrentThread ? static_cast<long>(syscall(SYS_gettid)) : host::ThreadSystemId(thread);
  for (const NiceLevel& level : kNiceLevels) {
    // ThreadSystemId gives -1 for a handle that is not a thread's; every row is then skipped and
    // the call ends in FALSE.
    if (level.priority != priority || system_id < 0) continue;
    if (thread == kCurrentThread) t_thread_priority = priority;
    // Best effort: lowering the nice value needs a privilege the user may lack.
    setpriority(PRIO_PROCESS, static_cast<id_t>(system_id), level.nice);
    return TRUE;
  }
  HostUnsupported("SetThreadPriority", "thread handle or priority");
  return FALSE;
}
