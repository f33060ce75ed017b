#pragma once
// The players' own files (profiles, top-ten tables) found damaged: each is
// kept aside as "<name>.damaged" before anything replaces it, so that a
// damaged file never costs the player what it still holds, and the reader
// says what it found for the log and the player.

#include <cstdint>
#include <string>

// How a damaged file was kept aside.
enum class KeptAside { kNot, kCopied, kRenamed };

// A player's file that a reader found damaged.
struct DamagedSave {
  std::string path;   // as it was opened
  int64_t length = 0; // its bytes
  int64_t tail = 0;   // of them, those after the end of what it holds
  KeptAside kept = KeptAside::kNot;
};

// The name KeepDamagedCopy keeps the file `name` as: ".damaged" added.
std::string DamagedCopyName(const std::string& name);

// Keeps the file `name` (opened as given), found damaged, as
// DamagedCopyName(name), replacing an older copy: copied whole (an empty
// file too), or, where the copy cannot be written (a disk too full for it)
// or the file is too large to copy (over 256 MiB), renamed, so that no save
// can replace it. kNot when there is no such file
// or neither works (a folder that cannot be written, where no save replaces
// the file either).
KeptAside KeepDamagedCopy(const char* name);

// Whether the file name `name` is `file` or the name of the copy
// KeepDamagedCopy keeps of it, without regard to ASCII case (as files are
// found).
bool NamesFileOrDamagedCopy(const std::string& name, const std::string& file);
