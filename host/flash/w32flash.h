#pragma once
// The FlashPlayerControl stand-in. No Flash player exists here: the control
// plays movies of our own format (w32flash_movie.cpp describes it), a
// timeline of frames that send FSCommands and calls, and a table of answers
// to the functions the program calls. The player file "flash8.ocx" is a
// marker file of ours (kFlashPlayerMarker), made by the tool quorvel-ocx.
//
// Layers: a movie is loaded into a numbered layer; a layer's movie replaces
// the one it held, the others go on. Frames are drawn layer 0 first. A call
// from the program goes to the highest layer whose movie has that function.
// Everything here runs on the main thread: notifications reach the listener
// from the control window's own message handling, that is while the main
// loop dispatches messages, also while nothing draws the control.

#include "host/draw/w32gdi.h"
#include "host/window/w32window.h"

// The first line of "flash8.ocx"; the file may end after it or go on after a
// line break.
constexpr char kFlashPlayerMarker[] = "QUORVEL-FPC-STANDIN 1";

// Messages to the control window: wParam 0, lParam the address of the
// message's record, whose result fields the control writes.
constexpr UINT FPCM_LOADMOVIE = 0x150F;
constexpr UINT FPCM_PLAY = 0x1503;
constexpr UINT FPCM_GETFRAMEBITMAP = 0x1404;

// Loads a movie file into a layer: result 0 when loaded, negative otherwise.
struct FPCLoadMovieRecord {
  LONG_PTR layer;
  LPCSTR path;
  LONG_PTR reserved;
  LONG_PTR result;
};
// Starts every loaded layer that is not playing: result 0, or negative
// without a movie.
struct FPCPlayRecord {
  LONG_PTR result;
};
// The current frame: a new 32-bit DIB section (bottom-up rows, bytes blue,
// green, red, alpha, 255 opaque) of the control's size, owned by the caller;
// null without a movie.
struct FPCFrameRecord {
  HBITMAP bitmap;
};

// Notification codes and their fields (pointer-sized; texts are owned by the
// control and live until the listener returns).
constexpr UINT FPCN_UPDATERECT = 0x13F6;  // f1..f4: left, top, right (excl.), bottom (excl.)
constexpr UINT FPCN_FLASHCALL = 0x13FB;   // f1: request text; answer with FPCSetReturnValueA
constexpr UINT FPCN_FSCOMMAND = 0x12FE;   // f1: command text, f2: argument text
constexpr UINT FPCN_VALUE_A = 0x12FF;     // f1
constexpr UINT FPCN_VALUE_B = 0x1300;     // f1
constexpr UINT FPCN_PAIR = 0x13FD;        // f1, f2

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
struct FPCNotification {
  NMHDR hdr;
  LONG_PTR f1;
  LONG_PTR f2;
  LONG_PTR f3;
  LONG_PTR f4;
};

using FPCListener = void (*)(HWND control, LPARAM param, NMHDR* notification);

// Registers the window class "FlashPlayerControl" from the player file's
// bytes; FALSE (ERROR_BAD_FORMAT) for bytes that are not the marker file.
// Registering again succeeds.
constexpr DWORD ERROR_BAD_FORMAT = 11;
BOOL RegisterFlashWindowClassEx(LPCVOID image, DWORD size);

// Sets or, with a null listener, removes the control's listener.
BOOL FPCSetEventListener(HWND control, FPCListener listener, LPARAM param);

// Loads a movie from memory into a layer; nonzero when it was read (its
// pictures are named relative to the working folder).
BOOL FPCLoadMovieFromMemory(HWND control, int layer, LPCVOID data, DWORD size);

// Calls a movie function with an XML invoke request. S_OK with the
// function's result in `reply` (size in *reply_size, terminator included);
// E_FAIL for a request that is not an invoke, a function no movie has, no
// control, or a reply that does not fit (*reply_size then says what would).
// The function's FSCommands follow after its delay.
HRESULT FPCCallFunctionA(HWND control, LPCSTR request, LPSTR reply, DWORD* reply_size);

// The return value of the call being notified (FPCN_FLASHCALL).
HRESULT FPCSetReturnValueA(HWND control, LPCSTR value);
