#pragma once
// Process and thread priorities, raised by the processor-speed measurement
// and by the music thread.
//
// The priority class is remembered and reported back but does not change
// scheduling: a whole-process real-time class needs privileges a desktop game
// does not have and would starve the desktop. A thread's priority becomes its
// nice value when the system allows (it may refuse raising it) and is
// reported back as set either way.

#include "host/core/w32base.h"

constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x100;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Pseudo-handles that stand for the caller's own process and thread.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// Only the current process and thread are supported, and for
// SetThreadPriority also a thread made by CreateThread.
DWORD GetPriorityClass(HANDLE process);
BOOL SetPriorityClass(HANDLE process, DWORD priority_class);
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
