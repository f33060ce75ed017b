#pragma once
// The per-machine data folder where the game keeps its profiles and record
// files.

// Fills `path` (MAX_PATH bytes) with the common application-data folder with
// `first` and then `second` appended (`second` may hold several levels
// separated by '\'), making each folder that is missing. Returns 1 when that
// folder exists at the end; 0 when the system is older than
// `minimum_major_version`, the common folder is not available, a folder
// cannot be made or a file stands in its place (then `path` holds the path
// built so far).
int MakeDataFolder(char* path, const char* first, const char* second, int minimum_major_version);
