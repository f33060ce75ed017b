#pragma once
// Whole-file replacement for the files written for the player (the profiles
// file, record files): either the previous file or the complete new one is on
// disk afterwards, also when the program or the machine stops half-way.

#include <cstddef>

namespace host {

// Replaces the file at `path` with the `size` bytes of `data`. The path may
// use either separator, and its folders are matched as FOpen matches them.
// The bytes go to a new file in the same folder, which is flushed to disk and
// renamed over the old one; then the folder is flushed. The replacement keeps
// the old file's permission bits; a file made new gets `new_file_mode` less
// the process's umask. False when any step fails: the old file is
// then as it was and no temporary file is left behind.
bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned new_file_mode = 0666);

}  // namespace host
