#pragma once
// Special folders and the shell's path helpers.
//
// Paths handed out use '\' between levels ("\home\ann\.local\share"), as the
// game builds on them with either separator; paths taken accept both and are
// found whatever their case, as by FOpen (host::ResolvePath).
//
//   common application data  $QUORVEL_DATA_DIR, else $XDG_DATA_HOME,
//                             else ~/.local/share
//   Windows folder           $QUORVEL_WINDOWS_DIR, else "windows" in the
//                             game's folder (host::GameFolder)
//   system folder            "system32" in the Windows folder

#include <string>

#include "host/core/w32base.h"

constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD ERROR_FILE_EXISTS = 80;

// Only CSIDL_COMMON_APPDATA, optionally with CSIDL_FLAG_CREATE (then the
// folder and its parents are made when missing). `path` holds host::kPathBytes
// bytes. E_FAIL when the folder is missing (and not to be made) or its path is
// too long.
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

// Joins `more` to `path` (host::kPathBytes bytes) with one '\'. FALSE,
// leaving `path` unchanged, when the result would not fit.
BOOL PathAppendA(LPSTR path, LPCSTR more);
// TRUE when a file or folder of that name exists.
BOOL PathFileExistsA(LPCSTR path);
// TRUE when a folder of that name exists.
BOOL PathIsDirectoryA(LPCSTR path);
// Makes the folder and every missing level above it. ERROR_SUCCESS when it
// made the folder, ERROR_ALREADY_EXISTS when the folder was there,
// ERROR_FILE_EXISTS when a file is in the way, ERROR_PATH_NOT_FOUND or
// ERROR_ACCESS_DENIED otherwise. `security` must be null.
int SHCreateDirectoryExA(HWND owner, LPCSTR path, const void* security);

// Copy the folder into `buffer` and return its length; when `size` is too
// small return the size needed (terminator included) and copy nothing.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

namespace host {
// The Linux folder behind CSIDL_COMMON_APPDATA, as the table above gives it,
// whether or not it exists: what a message names when the folder cannot be
// used.
std::string CommonDataFolder();
// `path` and `more` joined as PathAppendA joins them, however long.
std::string AppendedPath(const std::string& path, const char* more);
}  // namespace host
