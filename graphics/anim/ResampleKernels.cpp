// The plain build of the resampling: one channel after another.
#include "graphics/anim/ResampleKernels.h"

#include <cstring>

namespace {

// Nothing is bounds-checked here: SampleColour and SamplePlane also read the next column and the
// next row, so a caller must pass a run taken from a SpanWalk span.
void Inside(const ResampleJob& job, uint8_t* out, uint8_t* outPlane, int n, int64_t u, int64_t v, int32_t du,
            int32_t dv) {
  for (int i = 0; i < n; ++i, u += du, v += dv) {
    // The upper part of a 16.16 position is the pixel and the next eight bits are the fraction: u
    // = 98304 (1.5) gives column 1 and fx 128.
    const walk::Sample s{static_cast<int>(u >> 16), static_cast<int>(v >> 16),
                         static_cast<int>((u >> 8) & 255), static_cast<int>((v >> 8) & 255)};
    for (int ch = 0; ch < 3; ++ch)
      out[i * 3 + ch] = static_cast<uint8_t>(walk::SampleColour(job.in, job.inPitch, s, ch));
    outPlane[i] = static_cast<uint8_t>(walk::SamplePlane(job.inPlane, job.inWidth, s));
  }
}

void ColourPlane(const ResampleJob& job, const walk::Steps& steps, int cols, int rows) {
  ResampleRows(job, steps, cols, rows, Inside);
}

const ResampleKernels& PickKernels() {
  const ResampleKernels* vector = ResampleVectorKernels();
  return vector != nullptr ? *vector : kResamplePlainKernels;
}

}  // namespace

// Outside the source: white with plane 255.
void ResampleRows(const ResampleJob& job, const walk::Steps& steps, int cols, int rows,
                  ResampleInsideRun inside) {
  // A negative count would turn into a huge size_t in the fills below.
  if (cols <= 0) return;
  walk::SpanWalk spans(steps, cols, job.inWidth, job.inHeight);
  int64_t rowU = steps.u, rowV = steps.v;
  for (int row = 0; row < rows; ++row, rowU += steps.rowU, rowV += steps.rowV) {
    uint8_t* out = job.out + row * job.outPitch;
    uint8_t* outPlane = job.outPlane + row * job.outWidth;
    // Next keeps its own row position, so it has to be called exactly once per row, in step with
    // rowU and rowV.
    const walk::Span span = spans.Next();
    // The whole row at once: two fills cost less than four short ones.
    std::memset(out, 255, static_cast<size_t>(cols) * 3);
    std::memset(outPlane, 255, static_cast<size_t>(cols));
    // An empty span is {0, 0}, which gives a run of length 0 and leaves the row white.
    inside(job, out + span.first * 3, outPlane + span.first, span.last - span.first,
           rowU + int64_t{span.first} * steps.colU, rowV + int64_t{span.first} * steps.colV, steps.colU,
           steps.colV);
  }
}

const ResampleKernels kResamplePlainKernels = {ColourPlane, "plain"};

const ResampleKernels* ResampleVectorKernels() {
  const ResampleKernels* avx2 = ResampleAvx2Kernels();
  return avx2 != nullptr ? avx2 : ResampleSsse3Kernels();
}

const ResampleKernels& ResampleBestKernels() {
  // The local static is initialised on first use, so a call made during another source's static
  // initialisation still gets a valid choice.
  static const ResampleKernels& best = PickKernels();
  return best;
}

namespace {
// Makes the choice while the program loads rather than in the first resampling.
[[maybe_unused]] const ResampleKernels& kChosenAtLoad = ResampleBestKernels();
}  // namespace
