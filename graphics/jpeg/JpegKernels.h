#pragma once
// The pixel work of JpegDecoder, done a whole MCU row or line at a time: the
// inverse DCT of every block of a row and the colour conversion of a line.
// There are three builds of it: plain C++ for every processor, SSE2 vectors
// for x86 ones and AVX2 vectors for x86-64 ones; the widest build the
// processor runs is taken once, when the program is loaded. All give the
// same bytes for any coefficients, those of damaged data included. Private
// to the decoder and its tests.
#include <cstdint>

// One line, or the two lines of a vertically subsampled MCU row that are made
// together, of a YCbCr MCU row.
struct JpegLineJob {
  const uint8_t* samples;  // the row's samples, 64 per block, MCU after MCU
  int32_t mcus;            // MCUs in the row
  int32_t scanType;        // 1 YCbCr 1x1, 2 luma 2x1, 3 luma 1x2, 4 luma 2x2
  int32_t row;             // line within the MCU row; even for types 3 and 4
  uint8_t* out0;           // red, green, blue, 0 per pixel, whole MCUs
  uint8_t* out1;           // the line below, for types 3 and 4
};

struct JpegKernels {
  // Transforms `count` blocks of 64 dequantised coefficients (natural order)
  // into 64 samples each (8 rows of 8, level-shifted and clamped) and sets
  // every coefficient back to 0. ends[b] is the coding position just past
  // block b's last coefficient, all later ones being 0: at most 1 means only
  // its DC term may be set, and none of its other 63 is read.
  void (*transformBlocks)(int16_t* coefficients, const uint8_t* ends, uint8_t* samples, int count);
  // Converts the line or line pair of a job.
  void (*convertLines)(const JpegLineJob& job);
  const char* name;
};

extern const JpegKernels kJpegPlainKernels;
// Each vector build; null where the processor or the build lacks it.
const JpegKernels* JpegSse2Kernels();
const JpegKernels* JpegAvx2Kernels();
// The widest vector build the processor runs; null where there is none.
const JpegKernels* JpegVectorKernels();
// The widest vector build where the processor runs one, else the plain one; fixed
// when the program is loaded.
const JpegKernels& JpegBestKernels();
