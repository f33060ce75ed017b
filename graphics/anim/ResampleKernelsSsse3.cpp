// The SSSE3 build of the resampling: the four channels of a pixel (blue,
// green, red, plane) of its top and bottom sample rows sit in eight 16-bit
// lanes and are filtered together, across and then down. Each step computes
// exactly what the plain one does: a + (((b - a) * f) >> 8), as the high
// half of a 16-bit product scaled to hold it.
#include "graphics/anim/ResampleKernels.h"

#if defined(__x86_64__)

#include <tmmintrin.h>

#include <cstring>

#define QUORVEL_SSSE3 __attribute__((target("ssse3")))
#define QUORVEL_SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) inline

namespace {

// a + (((b - a) * f) >> 8) in 16-bit lanes, given f2 = 2 f. The difference
// times 128 (at most 32640 either way) and 2 f (at most 510) both fit a
// signed lane, and the high half of their product, ((b - a) * f * 256) >> 16,
// is the shifted product exactly, rounded down as the arithmetic shift is.
QUORVEL_SSSE3_INLINE __m128i Lerp(__m128i a, __m128i b, __m128i f2) {
  return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), f2));
}

// The colour of two neighbouring pixels and their two plane bytes as one
// 64-bit word: b0 g0 r0 b1 g1 r1 p0 p1.
QUORVEL_SSSE3_INLINE uint64_t SampleRow(const uint8_t* colour, const uint8_t* plane) {
  uint32_t first;
  uint16_t second, planes;
  std::memcpy(&first, colour, 4);
  std::memcpy(&second, colour + 4, 2);
  std::memcpy(&planes, plane, 2);
  return first | uint64_t{second} << 32 | uint64_t{planes} << 48;
}

// One destination pixel from the sample at (iu, iv) with fractions fx, fy.
QUORVEL_SSSE3_INLINE void Inside(const ResampleJob& job, int64_t iu, int64_t iv, int fx, int fy, uint8_t* out,
                                 uint8_t* outPlane) {
  // The left and right samples of both rows, channel by channel.
  const __m128i left = _mm_setr_epi8(0, -1, 1, -1, 2, -1, 6, -1, 8, -1, 9, -1, 10, -1, 14, -1);
  const __m128i right = _mm_setr_epi8(3, -1, 4, -1, 5, -1, 7, -1, 11, -1, 12, -1, 13, -1, 15, -1);
  const uint8_t* c = job.in + iv * job.inPitch + iu * 3;
  const uint8_t* p = job.inPlane + iv * job.inWidth + iu;
  const __m128i both = _mm_set_epi64x(static_cast<int64_t>(SampleRow(c + job.inPitch, p + job.inWidth)),
                                      static_cast<int64_t>(SampleRow(c, p)));
  const __m128i across = Lerp(_mm_shuffle_epi8(both, left), _mm_shuffle_epi8(both, right),
                              _mm_set1_epi16(static_cast<int16_t>(2 * fx)));
  const __m128i down = Lerp(across, _mm_srli_si128(across, 8), _mm_set1_epi16(static_cast<int16_t>(2 * fy)));
  const uint32_t bgrp = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
  std::memcpy(out, &bgrp, 3);
  *outPlane = static_cast<uint8_t>(bgrp >> 24);
}

// The walk of walk::Run, written out here so that the whole loop is built
// for SSSE3.
QUORVEL_SSSE3 void ColourPlane(const ResampleJob& job, const walk::Steps& steps, int cols, int rows) {
  int64_t rowU = steps.u, rowV = steps.v;
  for (int row = 0; row < rows; ++row, rowU += steps.rowU, rowV += steps.rowV) {
    uint8_t* out = job.out + row * job.outPitch;
    uint8_t* outPlane = job.outPlane + row * job.outWidth;
    int64_t u = rowU, v = rowV;
    for (int col = 0; col < cols; ++col, u += steps.colU, v += steps.colV) {
      const int64_t iu = u >> 16, iv = v >> 16;
      if (iu >= 0 && iv >= 0 && iu < job.inWidth - 1 && iv < job.inHeight - 1) {
        Inside(job, iu, iv, static_cast<int>((u >> 8) & 255), static_cast<int>((v >> 8) & 255), out + col * 3,
               outPlane + col);
      } else {
        std::memset(out + col * 3, 255, 3);
        outPlane[col] = 255;
      }
    }
  }
}

const ResampleKernels kVector = {ColourPlane, "ssse3"};

}  // namespace

const ResampleKernels* ResampleVectorKernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") ? &kVector : nullptr;
}

#else

const ResampleKernels* ResampleVectorKernels() { return nullptr; }

#endif
