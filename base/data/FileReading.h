#pragma once
// The base folder, and reading files whole or by block under it. The base
// folder is a process-wide path prefix: empty in the game, so its data paths
// are relative to the working folder, and the game's folder in the
// screensaver. The XML dataset loads every file through ReadWholeFile.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Size of the base folder and of every path built on it, terminator included:
// the system's longest path (PATH_MAX), so that a path the system takes is
// never refused for its length here.
constexpr size_t kBaseFolderSize = PATH_MAX;

// The base folder: one process-wide zero-terminated buffer of kBaseFolderSize
// bytes, written once at start-up before anything reads it. It is glued in
// front of names as it stands, so it must end in a separator to name a folder.
char* BaseFolder();

// Writes base folder + name into `out` (kBaseFolderSize bytes). False when the
// two do not fit; callers treat that like a file that cannot be opened.
bool JoinBaseFolder(const char* name, char* out);

// Reads `size` bytes as one block; 1 when all were read, else 0 (also for 0).
int ReadFileBlock(FILE* file, void* buffer, size_t size);

// The whole file base folder + name in a new buffer (free with delete[]) with
// a zero byte after its contents, or null when it cannot be opened or read; an
// empty file gives null. `length` (may be null) receives the file's size
// whenever the file opened, -1 for a file too large to hold.
char* ReadWholeFile(const char* name, int32_t* length);
