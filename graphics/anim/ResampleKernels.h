#pragma once
// The colour-and-plane resampling of a transform's walk, the work of
// ResampleColourPlane. There are two builds, plain C++ for every processor
// and SSSE3 vectors that filter the four channels of a pixel at once; the
// vector build is taken when the processor has SSSE3, once, when the
// program is loaded. Both give the same bytes for any input. Private to the
// transform sources and their tests.
#include "graphics/anim/TransformWalk.h"

// A 24-bit source with a plane, resampled into a 24-bit destination with a
// plane.
struct ResampleJob {
  uint8_t* out;
  uint8_t* outPlane;
  int outPitch, outWidth;
  const uint8_t* in;
  const uint8_t* inPlane;
  int inPitch, inWidth, inHeight;
};

struct ResampleKernels {
  // Walks cols x rows destination pixels: a sample inside the source gets
  // the bilinear colour and plane, one outside white with plane 255.
  void (*colourPlane)(const ResampleJob& job, const walk::Steps& steps, int cols, int rows);
  const char* name;
};

extern const ResampleKernels kResamplePlainKernels;
// Null where the processor or the build has no vector form.
const ResampleKernels* ResampleVectorKernels();
// The vector build where the processor runs it, else the plain one; fixed
// when the program is loaded.
const ResampleKernels& ResampleBestKernels();
