#pragma once
// Loaders that put one resource file "Data%d.dat" (see GDataFileCache) into a
// dynamic slot of a bitmap store. The format is found by trying: callers try
// LoadTgaImage, then LoadJpmImage with the start value 219, then
// LoadJpegImage, with the same number, folder and slot, and take the first
// that succeeds; the image is then global index GetFixedCount() + slot.
//
// `slot` is in and out: its low 16 bits name the slot to fill, or (negative)
// ask for the first empty one; once a loader gets as far as putting the
// image, the slot used (or -1 when none was free) is written back. Each
// returns 1 when the image is in the slot, else 0; none shows or logs
// anything. A file whose parts are shorter than its header says, or whose
// JPEG picture is not the size its header gives, is refused before any slot
// is touched.
//
// - TGA: uncompressed true colour (24 or 32 bits) or greyscale (8 bits), no
//   image ID, no colour map, origin 0, 0. 24 bits give type 0 with the
//   file's first row on top; 32 bits give type 2 with the file's first row at
//   the bottom and the plane 255 - alpha; greyscale gives a type-14 plane.
// - JPM: "JPM", a free byte, then width, height, and the offsets of a JPEG
//   part (scrambled with UnscrambleBytes under the start value) and of a
//   plane part of width x height bytes (0 opaque); gives type 2. A JPEG part
//   that cannot be decoded leaves the pixels black, the plane still applies.
// - JPEG: a JPEG stream scrambled as GResourceStream reads it; gives type 0.
//   Lines a broken-off stream does not deliver stay black.

#include <cstdint>

class GBitmapStore;

int LoadTgaImage(int32_t number, int32_t* slot, GBitmapStore* store, const char* folder);
int LoadJpmImage(int32_t number, int32_t* slot, GBitmapStore* store, const char* folder, uint8_t startValue);
int LoadJpegImage(int32_t number, int32_t* slot, GBitmapStore* store, const char* folder);
