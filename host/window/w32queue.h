#pragma once
// Per-thread message queues: posting, peeking, the quit state and waiting.
// Each thread gets its queue on first use. The window manager plugs into the
// queue through host::QueueHooks (pumping system input into posted messages,
// synthesising WM_PAINT, calling window procedures), so this file knows
// nothing of windows or SDL.

#include "host/core/w32base.h"
#include "host/core/w32handle.h"

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Message ids the queue itself deals with; the window messages live with the
// window manager.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;

// PeekMessageA flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// MsgWaitForMultipleObjects wake masks and results.
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

DWORD GetCurrentThreadId();

// Appends to the queue of the window's thread (the calling thread for a null
// window). Safe from any thread.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Appends to the queue of the given thread; FALSE when that thread has never
// used its queue. Safe from any thread.
BOOL PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
// Sets the calling thread's quit state; WM_QUIT comes out once no posted
// message is pending.
void PostQuitMessage(int exit_code);

// Takes (PM_REMOVE) or looks at the first message of the calling thread whose
// id lies in [first, last] (0, 0: any) and whose window matches (null: any).
// Order: posted messages, then WM_QUIT, then a synthesised WM_PAINT. FALSE
// when there is none.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Waits for a message; FALSE for WM_QUIT, TRUE otherwise.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last);
// Characters are produced by the input translation, so this does nothing.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure of msg->hwnd; 0 for thread messages.
LRESULT DispatchMessageA(const MSG* msg);

// Waits until input or a posted message is in the calling thread's queue, one
// of the `count` handles is signalled (WAIT_OBJECT_0 + index), or the time-out
// passes (WAIT_TIMEOUT). Queue input gives WAIT_OBJECT_0 + count. On the
// virtual clock a time-out advances the clock instead of blocking.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD wake_mask);

namespace host {

// How the window manager and the synchronisation objects hook into queues.
// Every member may be null.
struct QueueHooks {
  // Turns pending system input into posted messages (main thread only).
  void (*pump)() = nullptr;
  // Fills *msg with a WM_PAINT for a window of this thread that needs one
  // (and, when remove is set, validates it); false when none does.
  bool (*synthesize_paint)(MSG* msg, HWND filter, bool remove) = nullptr;
  // The thread that owns a window, or 0 for an unknown window.
  DWORD (*window_thread)(HWND hwnd) = nullptr;
  // Calls the window's procedure.
  LRESULT (*dispatch)(const MSG* msg) = nullptr;
  // Sees each message as PeekMessage removes it, so that what is kept about
  // input (the last key's character) follows the order in which the program
  // handles the messages, not the order in which they were pumped.
  void (*retrieved)(const MSG* msg) = nullptr;
  // Blocks the main thread until system input arrives, wake_main is
  // called, or the time passes.
  void (*wait_for_input)(DWORD milliseconds) = nullptr;
  // Interrupts wait_for_input from any thread.
  void (*wake_main)() = nullptr;
};
void SetQueueHooks(const QueueHooks& hooks);
// The hooks in force (for tests that put their own in for a while).
QueueHooks GetQueueHooks();

// Handles that MsgWaitForMultipleObjects can wait on implement this. They are
// kernel objects, opened with OpenHandle and freed by CloseHandle; with one
// line of inheritance the handle is both at once.
class Waitable : public KernelObject {
 public:
  // True when the object is signalled; when `consume` is set, an auto-reset
  // object is reset by the successful check.
  virtual bool CheckSignalled(bool consume) = 0;
};

// Wakes every thread blocked in MsgWaitForMultipleObjects or GetMessageA so
// that it re-checks its queue and handles.
void WakeWaiters();
// The same for a handle that was signalled: the main thread is woken only
// while it waits on handles.
void WakeHandleWaiters();

// True on the process's initial thread, the only one that pumps system input.
bool IsMainThread();

// Timers of the layer's own windows (the Flash control's timeline). Once a
// timer is due, PeekMessageA hands out `message` for its window after the
// posted messages and WM_QUIT and before a synthesised WM_PAINT, as the
// system delivers its timers; a late timer fires once, not once for every
// interval it missed. Main thread only; setting a running timer restarts it.
void SetWindowTimer(HWND hwnd, UINT message, DWORD interval_ms);
void KillWindowTimer(HWND hwnd, UINT message);

// Drops every queue, quit state and timer (tests).
void ResetQueues();

}  // namespace host
