#pragma once
// The plane-alpha blend of one row of pixels, the work of the unmirrored
// BlitPlaneAlpha and BlitPlaneAlphaSubPixel members: each target byte d
// becomes d + ((e * (c - d)) >> 16), with e = (255 - p) * alpha, p the
// pixel's plane byte and c its colour byte, read as they are or filtered
// bilinearly. There are two builds, plain C++ for every processor and AVX2
// vectors; the vector build is taken when the processor has AVX2, once, when
// the program is loaded. Both give the same bytes for any input. Private to
// the blitters and their tests.
#include <cstddef>
#include <cstdint>

struct BlendKernels {
  // `width` pixels: d and c hold three bytes a pixel, plane one.
  void (*planeAlphaRow)(uint8_t* d, const uint8_t* c, const uint8_t* plane, int width, int alpha);
  // `width` pixels filtered at the fraction (fx, fy), 0-255 each, weighed as
  // SubPixelWeights says: own and q are the colour and plane of the pixel's
  // own sample, the right neighbours follow 3 and 1 bytes on, the ones below
  // colourDown and planeDown bytes on (negative when read upwards). Reads
  // one pixel right of the row.
  void (*planeAlphaSubPixelRow)(uint8_t* d, const uint8_t* own, const uint8_t* q, ptrdiff_t colourDown,
                                ptrdiff_t planeDown, int width, int fx, int fy, int alpha);
  // `height` such rows, each `pitch` bytes of d below the one before; the
  // samples of each row are those of the row before moved by colourDown and
  // planeDown, so that every row's lower samples are the next row's own.
  // Gives the bytes the rows would one by one.
  void (*planeAlphaSubPixelArea)(uint8_t* d, ptrdiff_t pitch, const uint8_t* own, const uint8_t* q,
                                 ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int height, int fx,
                                 int fy, int alpha);
  const char* name;
};

extern const BlendKernels kBlendPlainKernels;
// Null where the processor or the build has no vector form.
const BlendKernels* BlendVectorKernels();
// The vector build where the processor runs it, else the plain one; fixed
// when the program is loaded.
const BlendKernels& BlendBestKernels();
