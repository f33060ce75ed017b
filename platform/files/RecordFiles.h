#pragma once
// Record files: small blocks of per-player data that are not XML (the top-ten
// tables, the players' pictures), one file per record named by its number,
// "%08d.bin" in a folder under the base folder. A file holds exactly the
// record's bytes, byte i XORed with the low byte of (number + i); no header.

#include <cstdint>

// Writes the record as base folder + folder + "/" + "%08d.bin" (without a
// folder, base folder + "%08d.bin"). The file is replaced as a whole: 1 when
// it was written, 0 when not, and the previous file is then as it was.
int WriteRecordFile(int32_t number, const void* data, int32_t length, const char* folder);

// Reads the first `length` bytes of the record into the buffer. 1 when all
// were there; 0 when the file cannot be opened or ends early, with the bytes
// that were there already descrambled and the rest of the buffer untouched.
int ReadRecordFile(int32_t number, void* buffer, int32_t length, const char* folder);

// Removes the temporaries that writes of record files (or of their damaged
// copies) in base folder + folder left when their process ended half-way
// (host::RemoveStaleTemporaries); the number removed.
int RemoveStaleRecordTemporaries(const char* folder);
