#pragma once
// The colour-and-plane resampling of a transform's walk, the work of
// ResampleColourPlane. There are three builds, plain C++ for every
// processor, SSSE3 vectors that filter the four channels of a pixel at once
// and AVX2 vectors that filter two pixels at once; the widest build the
// processor runs is taken once, when the program is loaded. All give the
// same bytes for any input. Private to the transform sources and their
// tests.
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

// Fills a run of n destination pixels, colour at out and plane at outPlane,
// whose samples (from (u, v) on, moving by (du, dv) a pixel) all lie inside
// the source.
using ResampleInsideRun = void (*)(const ResampleJob& job, uint8_t* out, uint8_t* outPlane, int n, int64_t u,
                                   int64_t v, int32_t du, int32_t dv);
// The walk of walk::Run for every build: the pixels outside the source on
// either side of a row's inside run are filled at once, the run by `inside`.
void ResampleRows(const ResampleJob& job, const walk::Steps& steps, int cols, int rows,
                  ResampleInsideRun inside);

extern const ResampleKernels kResamplePlainKernels;
// Each vector build; null where the processor or the build lacks it.
const ResampleKernels* ResampleSsse3Kernels();
const ResampleKernels* ResampleAvx2Kernels();
// The widest vector build the processor runs; null where there is none.
const ResampleKernels* ResampleVectorKernels();
// The vector build where the processor runs it, else the plain one; fixed
// when the program is loaded.
const ResampleKernels& ResampleBestKernels();
