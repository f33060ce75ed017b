#pragma once
// Message boxes. A person sees a real box: the host's own on an X display
// (XMessageBox.h), which draws every letter an installed face has, else
// SDL's (on Wayland alone); with no display the text goes to stderr. When
// QUORVEL_HEADLESS is set the box is never shown: it is recorded and
// answered from a script (host/test/w32test_msgbox.h), so tests never
// block. Whatever the mode, every box is also appended to the file named by
// QUORVEL_MSGBOX_LOG when that is set, so tests of whole programs can read
// what was shown. Safe from any thread; boxes are shown one at a time.

#include "host/core/w32base.h"

// Buttons (only the single OK button is supported).
constexpr UINT MB_OK = 0x00000000;
// Icons.
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
// Modality and placement; accepted and without effect here.
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;

// Button results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows `text` under `caption` over `owner` (may be null: then over the
// program's shown window, as its dialog) and returns the
// button pressed, IDOK when the box is closed otherwise; 0 for flags outside
// the supported set.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace host {
// A program that must show no box (one drawing in a window another program
// gave it, where a box would stand hidden behind that program's window and
// keep the process waiting for a click nobody can give) hands every box to
// `standIn` instead: it is neither shown, recorded nor logged, and
// MessageBoxA returns IDOK if the stand-in returns. Null shows boxes again.
using MessageBoxStandIn = void (*)(const char* caption, const char* text);
void SetMessageBoxStandIn(MessageBoxStandIn standIn);

// True when QUORVEL_HEADLESS asks for scripted message boxes, shell calls and
// file dialogs in place of real ones.
bool DialogsAreScripted();
}  // namespace host
