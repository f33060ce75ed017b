#pragma once
// The shell's "open" and the open and save file dialogs. For a person, links
// open in the desktop's browser or mail client through xdg-open and the file
// dialogs are zenity's; without either program the call fails (and says so
// on stderr) instead of doing nothing. When QUORVEL_HEADLESS is
// set, nothing is shown: shell calls are recorded and file dialogs are
// answered by the responder a test sets (host/test/w32test_dialogs.h), cancelled
// without one.

#include "host/core/w32base.h"
#include "host/window/w32window.h"

// Show commands passed to ShellExecuteA (SW_SHOWNORMAL is the windows' own).
constexpr int SW_SHOWMAXIMIZED = 3;

// Success of ShellExecuteA is a result above 32; these are its failures.
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_NOASSOC = 31;

// Opens a URL ("http:", "mailto:"...) or an existing file with the desktop's
// handler. The verb must be null or "open", and there are no parameters or
// folder. Returns a value above 32 on success, else SE_ERR_FNF for a missing
// file or SE_ERR_NOASSOC when nothing could open it.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);

// The fields of the file-dialog request the game fills in; lStructSize must be
// sizeof(OPENFILENAMEA).
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // pairs of description and ";"-separated patterns, each
                       // zero-terminated, ended by an empty description
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // in: initial name (may be empty); out: full path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out: the name without its folder (may be null)
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // out: index of the name in lpstrFile
  WORD nFileExtension;  // out: index after the last dot of the name, 0 without one
};

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE when the user chose a file: its full path (backslash form) is in
// lpstrFile and its name in lpstrFileTitle. FALSE on cancel, with
// CommDlgExtendedError 0, or on failure, with the failure's code.
BOOL GetOpenFileNameA(OPENFILENAMEA* request);
BOOL GetSaveFileNameA(OPENFILENAMEA* request);
// The code of the calling thread's last file dialog; 0 after a choice or a
// plain cancel.
DWORD CommDlgExtendedError();
