#pragma once
// Whole-file replacement for the files written for the player (the profiles
// file, record files): either the previous file or the complete new one is on
// disk afterwards, also when the program or the machine stops half-way.

#include <cstddef>
#include <functional>
#include <string>

namespace host {

// Replaces the file at `path` with the `size` bytes of `data`. The path may
// use either separator, and its folders are matched as FOpen matches them.
// The bytes go to a new file in the same folder, which is flushed to disk and
// renamed over the old one; then the folder is flushed. The replacement keeps
// the old file's permission bits; a file made new gets `new_file_mode` less
// the process's umask. False when any step fails: the old file is
// then as it was and no temporary file is left behind.
bool WriteFileAtomic(const char* path, const void* data, size_t size, unsigned new_file_mode = 0666);

// Removes from `folder` (either separator) what replacements that never
// ended left there: the temporaries, named "<name>.tmp<pid>-<n>" as
// WriteFileAtomic names them, of the files whose `name` the caller's
// `replaced` accepts, when their writer is gone. A writer is gone when no
// process `pid` runs, when it is a zombie, or when the process of that
// number began after the temporary was last written (the number was given
// to another process since; the start time from /proc and the file's time
// are compared with two seconds to spare, so a temporary is kept when in
// doubt and removed at a later call). Returns the number removed.
int RemoveStaleTemporaries(const char* folder, const std::function<bool(const std::string& name)>& replaced);

}  // namespace host
