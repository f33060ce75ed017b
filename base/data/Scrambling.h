#pragma once
// The rolling XOR that the game's XML files and the JPEG part of its JPM
// pictures are stored under: byte i is XORed with (key + i) mod 256, so the
// key byte starts at `key` and wraps from 255 to 0. The operation is its own
// inverse. Key 0 still changes every byte after the first: the XML files'
// readers and writers take key 0 to mean a plain file and skip the routine,
// while record files use it as it is, with the low byte of the record number
// as key.

#include <cstddef>
#include <cstdint>

// Writes the n scrambled (or unscrambled) bytes of `source` into
// `destination`, or back into `source` when `destination` is null. 0 when the
// source is null, else 1.
int UnscrambleBytes(void* source, void* destination, size_t n, uint8_t key);

// The same from a read-only source into a separate destination; 0 when either
// is null.
int UnscrambleCopy(const void* source, void* destination, size_t n, uint8_t key);
