#pragma once
// The steps of the SSSE3 resampling that the AVX2 build shares: the four
// channels of a pixel (blue, green, red, plane) of its top and bottom sample
// rows sit in eight 16-bit lanes and are filtered together, across and then
// down. Each step computes exactly what the plain one does:
// a + (((b - a) * f) >> 8), as the high half of a 16-bit product scaled to
// hold it. Private to the vector builds.
#include <tmmintrin.h>

#include <cstring>

#include "graphics/anim/ResampleKernels.h"

#define QUORVEL_SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) inline

namespace resample {

// a + (((b - a) * f) >> 8) in 16-bit lanes, given f2 = 2 f. The difference
// times 128 (at most 32640 either way) and 2 f (at most 510) both fit a
// signed lane, and the high half of their product, ((b - a) * f * 256) >> 16,
// is the shifted product exactly, rounded down as the arithmetic shift is.
QUORVEL_SSSE3_INLINE __m128i Lerp(__m128i a, __m128i b, __m128i f2) {
  return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), f2));
}

// Byte shuffles that take the left and the right samples of both rows of
// SampleRows, channel by channel, into 16-bit lanes.
QUORVEL_SSSE3_INLINE __m128i LeftSamples() {
  return _mm_setr_epi8(0, -1, 1, -1, 2, -1, 6, -1, 8, -1, 9, -1, 10, -1, 14, -1);
}
QUORVEL_SSSE3_INLINE __m128i RightSamples() {
  return _mm_setr_epi8(3, -1, 4, -1, 5, -1, 7, -1, 11, -1, 12, -1, 13, -1, 15, -1);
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

QUORVEL_SSSE3_INLINE int Load16(const uint8_t* p) {
  uint16_t value;
  std::memcpy(&value, p, 2);
  return value;
}

// Both sample rows of the pixel whose sample lies at (u, v), 16.16 and
// inside the source of `colourSize` bytes, each as SampleRow gives it, the
// top one in the low half. Eight colour bytes a row are read at once where
// the two past the sample still lie in the source.
QUORVEL_SSSE3_INLINE __m128i SampleRows(const ResampleJob& job, int64_t colourSize, int64_t u, int64_t v) {
  const int64_t iu = u >> 16, iv = v >> 16;
  const int64_t at = iv * job.inPitch + iu * 3;
  const uint8_t* c = job.in + at;
  const uint8_t* p = job.inPlane + iv * job.inWidth + iu;
  if (at + job.inPitch + 8 > colourSize) {
    return _mm_set_epi64x(static_cast<int64_t>(SampleRow(c + job.inPitch, p + job.inWidth)),
                          static_cast<int64_t>(SampleRow(c, p)));
  }
  const __m128i colour =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + job.inPitch)));
  return _mm_insert_epi16(_mm_insert_epi16(colour, Load16(p), 3), Load16(p + job.inWidth), 7);
}

// Twice the fraction of a 16.16 position, the weight Lerp takes.
inline int16_t Weight(int64_t position) { return static_cast<int16_t>(2 * ((position >> 8) & 255)); }

// One destination pixel from the sample at (u, v), inside the source.
QUORVEL_SSSE3_INLINE void Pixel(const ResampleJob& job, int64_t colourSize, int64_t u, int64_t v,
                                uint8_t* out, uint8_t* outPlane) {
  const __m128i both = SampleRows(job, colourSize, u, v);
  const __m128i across = Lerp(_mm_shuffle_epi8(both, LeftSamples()), _mm_shuffle_epi8(both, RightSamples()),
                              _mm_set1_epi16(Weight(u)));
  const __m128i down = Lerp(across, _mm_srli_si128(across, 8), _mm_set1_epi16(Weight(v)));
  const uint32_t bgrp = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
  std::memcpy(out, &bgrp, 3);
  *outPlane = static_cast<uint8_t>(bgrp >> 24);
}

}  // namespace resample
