#pragma once
// Test controls for the Flash control stand-in.

#include <string>
#include <vector>

#include "host/flash/w32flash.h"

namespace w32test {

// One request the program made of the stand-in, in the order made: `kind`
// "register", "listener", "load" (text: the path, empty from memory), "play",
// "call" (text: the exact request) or "return" (text: the value set); `ok`
// whether it succeeded. The oldest half goes once 4096 are held.
struct FlashRequest {
  HWND control;
  std::string kind;
  std::string text;
  bool ok;
};
std::vector<FlashRequest> FlashRequests();

// Forgets every control and empties the log (after ResetWindows, which does
// not send WM_DESTROY).
void ResetFlash();

// Delivers a notification to the control's listener at once, as the control
// does from its message handling. False when the control is unknown.
bool FlashNotify(HWND control, UINT code, LONG_PTR f1 = 0, LONG_PTR f2 = 0, LONG_PTR f3 = 0, LONG_PTR f4 = 0);

// A call from the movie (FPCN_FLASHCALL with the request): the value the
// listener set with FPCSetReturnValueA, empty when it set none.
std::string FlashInjectCall(HWND control, const char* request);

}  // namespace w32test
