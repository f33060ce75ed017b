// The SSSE3 build of the resampling: one pixel at a time, its channels and
// both sample rows filtered together (see ResampleSsse3Steps.h).
#include "graphics/anim/ResampleKernels.h"

#if defined(__x86_64__)

#include "graphics/anim/ResampleSsse3Steps.h"

namespace {

__attribute__((target("ssse3"))) void Inside(const ResampleJob& job, uint8_t* out, uint8_t* outPlane, int n,
                                             int64_t u, int64_t v, int32_t du, int32_t dv) {
  const int64_t colourSize = int64_t{job.inPitch} * job.inHeight;
  for (int i = 0; i < n; ++i, u += du, v += dv)
    resample::Pixel(job, colourSize, u, v, out + i * 3, outPlane + i);
}

void ColourPlane(const ResampleJob& job, const walk::Steps& steps, int cols, int rows) {
  ResampleRows(job, steps, cols, rows, Inside);
}

const ResampleKernels kVector = {ColourPlane, "ssse3"};

}  // namespace

const ResampleKernels* ResampleSsse3Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") ? &kVector : nullptr;
}

#else

const ResampleKernels* ResampleSsse3Kernels() { return nullptr; }

#endif
