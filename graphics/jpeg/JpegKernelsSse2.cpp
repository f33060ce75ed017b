// The SSE2 build of JpegDecoder's pixel work: one block at a time, 8 or 16
// pixels of a line at a time (see JpegVectorSteps.h).
#include "graphics/jpeg/JpegKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#define QUORVEL_JPEG_STEP __attribute__((target("sse2"), always_inline)) inline
#include "graphics/jpeg/JpegVectorSteps.h"

// Entry points carry the steps' target because an always_inline function cannot be inlined into a
// caller lacking it, as on 32-bit x86 without SSE2 enabled.
#define QUORVEL_JPEG_ENTRY __attribute__((target("sse2")))

namespace {

QUORVEL_JPEG_ENTRY void TransformBlocks(int16_t* coefficients, const uint8_t* ends, uint8_t* samples,
                                        int count) {
  for (int b = 0; b < count; ++b, coefficients += 64, samples += 64)
    TransformBlock(coefficients, ends[b], samples);
}

QUORVEL_JPEG_ENTRY void ConvertLines(const JpegLineJob& job) {
  const int r = job.row;
  const int lumaRow = (r & 7) * 8;
  // Types 3 and 4 share one chroma row between two lines: row 10 reads chroma row 5, at offset 40.
  const int chromaRow = (job.scanType >= 3 ? r / 2 : r) * 8;
  const uint8_t* mcu = job.samples;
  switch (job.scanType) {
    case 1:
      for (int m = 0; m < job.mcus; ++m, mcu += 192)
        Store8(mcu + lumaRow, Contributions(mcu + 64 + chromaRow, mcu + 128 + chromaRow), job.out0 + m * 32);
      break;
    case 2:
      for (int m = 0; m < job.mcus; ++m, mcu += 256) {
        const Chroma c = Contributions(mcu + 128 + chromaRow, mcu + 192 + chromaRow);
        // Chroma samples 0-3, each doubled, colour the left block's 8 pixels, samples 4-7 the
        // right block's.
        Store16(mcu + lumaRow, Doubled(c, false), mcu + 64 + lumaRow, Doubled(c, true), job.out0 + m * 64);
      }
      break;
    case 3:
      for (int m = 0; m < job.mcus; ++m, mcu += 256) {
        const Chroma c = Contributions(mcu + 128 + chromaRow, mcu + 192 + chromaRow);
        const uint8_t* y = mcu + (r < 8 ? 0 : 64) + lumaRow;
        Store8(y, c, job.out0 + m * 32);
        // With an even row, r & 7 is at most 6, so the next luma row is still in this block.
        Store8(y + 8, c, job.out1 + m * 32);
      }
      break;
    case 4:
      for (int m = 0; m < job.mcus; ++m, mcu += 384) {
        const Chroma c = Contributions(mcu + 256 + chromaRow, mcu + 320 + chromaRow);
        const Chroma left = Doubled(c, false), right = Doubled(c, true);
        // The lower pair of luma blocks starts at 128: row 10 begins at 128 + 16, its right half
        // 64 further on.
        const uint8_t* y = mcu + (r < 8 ? 0 : 128) + lumaRow;
        Store16(y, left, y + 64, right, job.out0 + m * 64);
        Store16(y + 8, left, y + 72, right, job.out1 + m * 64);
      }
      break;
  }
}

const JpegKernels kVector = {TransformBlocks, ConvertLines, "sse2"};

}  // namespace

const JpegKernels* JpegSse2Kernels() {
  // Kernels are picked during static initialisation, when the CPU data may not be filled in yet,
  // so this must precede the query.
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") ? &kVector : nullptr;
}

#else

const JpegKernels* JpegSse2Kernels() { return nullptr; }

#endif
