#pragma once
// The registry, kept as two text files: the machine hive "HKLM.reg" and the
// user hive "HKCU.reg" in $QUORVEL_REGISTRY_DIR, else $XDG_CONFIG_HOME/quorvel
// (default ~/.config/quorvel). The machine hive is per user here, because a
// Linux user cannot write a machine-wide file; the game and the screensaver of
// one user share it, which is all they need.
//
// Every call sees the current files, so a value written by one process is
// read by the next call of another. Every change is written whole to a
// temporary file, flushed and renamed over the hive under an exclusive lock,
// after re-reading the hive under that lock; two processes writing at once
// never lose each other's values, and a failed write leaves the old file.
//
// The keys under HKLM "HARDWARE" and the display driver keys the log's system
// report reads are made from the running system (processors, display
// adapter) and cannot be written. The user hive always holds
// "Control Panel\Desktop", as every user's does on the original system, and
// the machine hive the keys the installation makes, listed in
// "machine-keys.txt" of the game folder (host::GameFolder).
//
// Key paths are separated by '\'; a path may end in '\' but not start with
// one. Key and value names compare without regard to ASCII case.

#include <string>

#include "host/core/w32base.h"

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

using LSTATUS = LONG;

// Opens an existing key below `root` (a predefined root or an open key).
// ERROR_FILE_NOT_FOUND when it does not exist, ERROR_BAD_PATHNAME for a path
// that starts with '\' or has an empty level, ERROR_ACCESS_DENIED when write
// access is asked of a key made from the running system.
LSTATUS RegOpenKeyExA(HKEY root, LPCSTR sub_key, DWORD options, REGSAM access, HKEY* result);
// The same with full access, as the screensaver's password check calls it.
LSTATUS RegOpenKeyA(HKEY root, LPCSTR sub_key, HKEY* result);
// Opens the key, creating every missing level first (written through at once).
// `key_class` and `security` must be null; `disposition` may be null.
LSTATUS RegCreateKeyExA(HKEY root, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                        REGSAM access, void* security, HKEY* result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);

// Reads a value's type and bytes (a null or empty name is the default value).
// A null `data` asks for the size only. When `*size` is smaller than the
// value, nothing is copied, `*size` becomes the size needed and the result is
// ERROR_MORE_DATA. The value's type is not checked against anything.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Stores exactly `size` bytes (a REG_SZ without its terminator stays so).
// ERROR_ACCESS_DENIED on a key opened read-only.
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);

namespace host {

// Removes the temporaries that writes of the hive files left when their
// process ended half-way (host::RemoveStaleTemporaries); the number removed.
int RemoveStaleRegistryTemporaries();

// The folder that holds the hive files, as a path of this system; what a
// player is told when a value cannot be written.
std::string RegistryFolder();

}  // namespace host
