// The AVX2 build of the resampling: two pixels at a time, each in its own
// 128-bit half, filtered by the SSSE3 build's steps (ResampleSsse3Steps.h)
// widened to both halves; a run's odd last pixel is the SSSE3 build's.
#include "graphics/anim/ResampleKernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "graphics/anim/ResampleSsse3Steps.h"

#define QUORVEL_AVX2 __attribute__((target("avx2")))
#define QUORVEL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

QUORVEL_AVX2_INLINE __m256i Halves(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// resample::Lerp in both halves.
QUORVEL_AVX2_INLINE __m256i Lerp(__m256i a, __m256i b, __m256i f2) {
  return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), f2));
}

// The pixels of the samples at (u, v) and one step (du, dv) further.
// `fractions` holds the low 32 bits of u, v, u + du and v + dv, which are
// all the fractions need. Writes eight colour bytes, two past the pair,
// when `spill` allows it.
QUORVEL_AVX2_INLINE void Pair(const ResampleJob& job, int64_t colourSize, int64_t u, int64_t v, int32_t du,
                              int32_t dv, __m128i fractions, bool spill, uint8_t* out, uint8_t* outPlane) {
  const __m256i both = Halves(resample::SampleRows(job, colourSize, u, v),
                              resample::SampleRows(job, colourSize, u + du, v + dv));
  const __m256i left = Halves(resample::LeftSamples(), resample::LeftSamples());
  const __m256i right = Halves(resample::RightSamples(), resample::RightSamples());
  // Twice each fraction, (position >> 7) & 510, spread over the lanes of
  // its pixel's half: those across, then those down.
  const __m128i doubled = _mm_and_si128(_mm_srli_epi32(fractions, 7), _mm_set1_epi32(510));
  const __m256i spread = Halves(doubled, doubled);
  const __m256i weightsAcross =
      _mm256_shuffle_epi8(spread, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9,
                                                   8, 9, 8, 9, 8, 9, 8, 9, 8, 9, 8, 9));
  const __m256i weightsDown =
      _mm256_shuffle_epi8(spread, _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 12, 13, 12,
                                                   13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13, 12, 13));
  const __m256i across =
      Lerp(_mm256_shuffle_epi8(both, left), _mm256_shuffle_epi8(both, right), weightsAcross);
  const __m256i down = Lerp(across, _mm256_srli_si256(across, 8), weightsDown);
  // b g r p of the first pixel in bytes 0-3, of the second in bytes 16-19;
  // brought together as b g r b g r p p.
  const __m256i packed = _mm256_packus_epi16(down, down);
  const __m128i pair = _mm_shuffle_epi8(
      _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0))),
      _mm_setr_epi8(0, 1, 2, 4, 5, 6, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1));
  if (spill) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), pair);
  } else {
    const auto colours = static_cast<uint64_t>(_mm_cvtsi128_si64(pair));
    std::memcpy(out, &colours, 6);
  }
  const auto planes = static_cast<uint16_t>(_mm_extract_epi16(pair, 3));
  std::memcpy(outPlane, &planes, 2);
}

QUORVEL_AVX2 void Inside(const ResampleJob& job, uint8_t* out, uint8_t* outPlane, int n, int64_t u, int64_t v,
                         int32_t du, int32_t dv) {
  const int64_t colourSize = int64_t{job.inPitch} * job.inHeight;
  __m128i fractions = _mm_setr_epi32(static_cast<int32_t>(u), static_cast<int32_t>(v),
                                     static_cast<int32_t>(u + du), static_cast<int32_t>(v + dv));
  const auto twice = [](int32_t d) { return static_cast<int32_t>(2u * static_cast<uint32_t>(d)); };
  const __m128i step = _mm_setr_epi32(twice(du), twice(dv), twice(du), twice(dv));
  int i = 0;
  for (; i + 1 < n; i += 2, u += 2 * int64_t{du}, v += 2 * int64_t{dv}) {
    // The two colour bytes past the pair belong to the next pixel of the run.
    Pair(job, colourSize, u, v, du, dv, fractions, i + 2 < n, out + i * 3, outPlane + i);
    fractions = _mm_add_epi32(fractions, step);
  }
  if (i < n) resample::Pixel(job, colourSize, u, v, out + i * 3, outPlane + i);
}

void ColourPlane(const ResampleJob& job, const walk::Steps& steps, int cols, int rows) {
  ResampleRows(job, steps, cols, rows, Inside);
}

const ResampleKernels kVector = {ColourPlane, "avx2"};

}  // namespace

const ResampleKernels* ResampleAvx2Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kVector : nullptr;
}

#else

const ResampleKernels* ResampleAvx2Kernels() { return nullptr; }

#endif
