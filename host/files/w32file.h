#pragma once
// Files and folders. The game builds its paths in Windows style, mixing `\`
// and `/`, and its data names do not always match the case of the files on
// disk. Every function here accepts both separators and, where the exact path
// does not exist, matches each component case-insensitively (see
// host::ResolvePath). Paths handed back to the game use `\` as separator, as
// the game cuts them at its last backslash.

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/core/w32base.h"

// Creates one folder; the security attributes must be null. FALSE with
// ERROR_ALREADY_EXISTS for an existing folder or file, ERROR_PATH_NOT_FOUND
// when the parent folder is missing.
BOOL CreateDirectoryA(LPCSTR path, void* security_attributes);

// Deletes a file; FALSE with ERROR_FILE_NOT_FOUND when there is none.
BOOL DeleteFileA(LPCSTR path);

// The working folder in backslash form. Returns its length without the
// terminator, or, when `size` is too small, the size needed including it (the
// buffer is then left alone).
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

// The program's full path in backslash form (module must be null). A path
// that does not fit is cut to size - 1 bytes and terminated; the result is
// then `size` with ERROR_INSUFFICIENT_BUFFER, otherwise the length copied.
// With QUORVEL_GAME_DIR set, the program is reported as lying in that folder.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace host {

// The stand-in for the runtime's fopen that all game code opens files with.
// Read modes ("r...") find an existing file whatever the case of its path;
// write and append modes ("w...", "a...") resolve the folders the same way and
// create a missing file under the name as given. The "b" and "t" letters make
// no difference here.
FILE* FOpen(const char* path, const char* mode);

// The file's length from its descriptor, or -1.
int64_t FileLength(FILE* file);

// Renames the file `from` to `to`, replacing a file of that name; both are
// found as FOpen finds them (a missing `to` under the name as given). False
// when the rename fails (the old name then still holds the file).
bool RenameFile(const char* from, const char* to);

// `\` becomes `/`; nothing else changes.
std::string NormalizePath(const char* path);

// The real path of a Windows-style path: normalised, and where a component
// does not exist exactly, the first case-insensitive match in its folder is
// taken (ASCII letters only; the first by byte order when several match).
// From the first component that has no match on, the rest is kept as given,
// so the result also names a file or folder still to be made. For other host
// files (registry, fonts) that must reach the same files as FOpen.
std::string ResolvePath(const char* path);

// A Linux path made absolute against the working folder.
std::string AbsolutePath(const std::string& path);

// A Linux path in the backslash form handed to the game.
std::string ToWindowsPath(const std::string& path);

// The game's folder (its data set) as a Linux path without a final
// separator: QUORVEL_GAME_DIR when that is set, else DataFolderOf the
// executable's folder.
std::string GameFolder();

// Where the data set lies, relative to the folder of an installed program
// ("../share/quorvel" for the default install folders); empty in a build
// configured without one.
extern const char* const kInstalledDataFolder;

// Whether a data set lies in the folder.
bool HoldsDataSet(const std::string& folder);

// The data set of a program in `program_folder`: that folder itself when it
// holds the data set (the build tree, where the programs lie in their game
// folder), else kInstalledDataFolder from it when that folder exists (an
// installation, whatever its prefix), made canonical; else `program_folder`.
std::string DataFolderOf(const std::string& program_folder);

// Whether the game folder is an installation's, found through
// kInstalledDataFolder: nothing is written there, whoever runs the program.
bool GameFolderIsInstalled();

// A per-user folder of the XDG layout: the variable's value when it is an
// absolute path (other values are ignored, as the layout says), else
// `under_home` inside $HOME.
std::string XdgFolder(const char* variable, const char* under_home);

// Whether a folder (or a link to one) of that Linux path exists.
bool IsFolder(const std::string& path);

// Makes a folder and its missing parents, new ones with `mode`; true when
// the folder is there afterwards.
bool MakeFolders(const std::string& folder, unsigned mode);

// Where a log file of this name is written. The game started from its own
// folder keeps its logs there, by the relative name, unless that folder is
// an installation's. A program started from elsewhere (a home folder, "/"),
// from a folder it may not write or from an installation puts them
// in "quorvel" in the user's state folder ($XDG_STATE_HOME, by default
// ~/.local/state), made when missing, so that they neither litter that
// folder nor fail. An absolute name stays as it is, and so does a relative
// one when the state folder cannot be made.
std::string LogFilePath(const char* name);

// Gives the program's logs a folder of their own, `name` in "quorvel" in the
// state folder, whatever the working folder: a second program of the game
// that writes logs of the same names (the screensaver) then never empties
// the game's. An empty name restores the game's own places.
void SetOwnLogFolder(const char* name);

}  // namespace host
