/*
 * Keeps one window handle, null at first, in an atomic that threads share without locking.
 */
#include "host/window/w32active.h"

#include <atomic>

namespace {
std::atomic<HWND> g_active_window{nullptr};
}

HWND GetActiveWindow() { return g_active_window.load(); }

HWND GetLastActivePopup(HWND window) { return window; }

void host::NoteActiveWindow(HWND window) { g_active_window.store(window); }
