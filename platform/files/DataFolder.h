#pragma once
// The per-machine data folder where the game keeps its profiles and record
// files.

#include <string>

// Sets `path` to the common application-data folder with `first` and then
// `second` appended (`second` may hold several levels separated by '\'),
// making each folder that is missing. Returns 1 when that folder exists at
// the end; 0 when the system is older than `minimum_major_version`, the
// common folder is not available, a folder cannot be made or a file stands
// in its place. `path` names the folder wanted either way, however long, so
// that a failure can name it and nothing is written anywhere else.
int MakeDataFolder(std::string& path, const char* first, const char* second, int minimum_major_version);
