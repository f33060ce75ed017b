#pragma once
// Opening a file by handle and mapping it read-only into memory: how the
// Flash host reads the player file and the multiplayer client its movie.
// A mapping holds a copy of the file's bytes taken when it is made; a view
// stays readable until it is unmapped, also after the mapping's and the
// file's handles are closed. Only reading is supported.

#include <cstdint>
#include <vector>

#include "host/core/w32handle.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Opens an existing file for reading (through host::FOpen, so either
// separator and any case); INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND
// when there is none. Other access, dispositions and templates are refused.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE template_file);

// The file's size; the high half goes to *high when that is not null.
// INVALID_FILE_SIZE for a handle that is not an open file.
DWORD GetFileSize(HANDLE file, DWORD* high);

// A read-only mapping of the whole file (the size given must be 0 or the
// file's size). Null for an empty file (ERROR_FILE_INVALID), a bad handle or
// an unsupported protection.
constexpr DWORD ERROR_FILE_INVALID = 1006;
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name);

// The mapping's bytes from offset 0; `bytes` is 0 (all) or at most the size.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes);
BOOL UnmapViewOfFile(LPCVOID view);

namespace host {
// The whole content of a file opened through FOpen; false when it cannot be
// opened or read.
bool ReadFileBytes(const char* path, std::vector<uint8_t>* bytes);
}  // namespace host
