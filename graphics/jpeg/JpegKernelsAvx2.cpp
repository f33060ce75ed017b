// The AVX2 build of JpegDecoder's pixel work: the inverse DCT of two blocks
// at once, one in each 128-bit half, and the colour conversion of 16 pixels
// at once from the chroma of two MCUs; single blocks and a last odd MCU take
// the SSE2 build's steps (see JpegVectorSteps.h).
#include "graphics/jpeg/JpegKernels.h"

#if defined(__x86_64__)

#define QUORVEL_JPEG_STEP __attribute__((target("avx2"), always_inline)) inline
#define QUORVEL_JPEG_WIDE
#include "graphics/jpeg/JpegVectorSteps.h"

#define QUORVEL_AVX2 __attribute__((target("avx2")))

namespace {

// ---------------------------------------------------------------- inverse DCT

// Neighbouring blocks that both need a transform go through it together, as
// the sparse one where both are sparse.
QUORVEL_AVX2 void TransformBlocks(int16_t* coefficients, const uint8_t* ends, uint8_t* samples, int count) {
  int b = 0;
  while (b < count) {
    if (b + 1 < count && ends[b] > 1 && ends[b + 1] > 1) {
      if (ends[b] > kSparseEnd || ends[b + 1] > kSparseEnd)
        InverseDct<__m256i, false>(coefficients, samples);
      else
        InverseDct<__m256i, true>(coefficients, samples);
      b += 2, coefficients += 128, samples += 128;
      continue;
    }
    TransformBlock(coefficients, ends[b], samples);
    b += 1, coefficients += 64, samples += 64;
  }
}

// ---------------------------------------------------------------- colour

// 16 samples in 16-bit lanes: 8 at low, then 8 at high.
QUORVEL_JPEG_STEP __m256i Widened(const uint8_t* low, const uint8_t* high) {
  const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(low)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high)));
  return _mm256_cvtepu8_epi16(bytes);
}

// The chroma contributions of 16 pixels, 16 bits each.
struct Chroma16 {
  __m256i red, green, blue;
};

QUORVEL_JPEG_STEP __m256i RoundedHigh(__m256i x, __m256i k) {
  return _mm256_add_epi16(_mm256_mulhi_epi16(x, k), _mm256_srli_epi16(_mm256_mullo_epi16(x, k), 15));
}

// Contributions (JpegVectorSteps.h) of 16 chroma samples: 8 at cb and cr in
// the low half, 8 at cb2 and cr2 in the high half.
QUORVEL_JPEG_STEP Chroma16 Contributions16(const uint8_t* cb, const uint8_t* cr, const uint8_t* cb2,
                                           const uint8_t* cr2) {
  const __m256i bias = _mm256_set1_epi16(256);
  const __m256i cb16 = Widened(cb, cb2), cr16 = Widened(cr, cr2);
  const __m256i xb = _mm256_sub_epi16(_mm256_add_epi16(cb16, cb16), bias);
  const __m256i xr = _mm256_sub_epi16(_mm256_add_epi16(cr16, cr16), bias);
  Chroma16 c;
  c.red = _mm256_add_epi16(xr, RoundedHigh(xr, _mm256_set1_epi16(-19595)));
  c.blue = _mm256_add_epi16(xb, RoundedHigh(xb, _mm256_set1_epi16(-7471)));
  const __m256i k = Constants<__m256i>(-23401, -11277), half = _mm256_set1_epi32(32768);
  const __m256i lo =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(xr, xb), k), half), 16);
  const __m256i hi =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(xr, xb), k), half), 16);
  c.green = _mm256_packs_epi32(lo, hi);
  return c;
}

// The 8 lanes of one half of v (0 low, 1 high), each twice.
template <int kHalf>
QUORVEL_JPEG_STEP __m256i Twice(__m256i v) {
  const __m256i spread = _mm256_permute4x64_epi64(v, kHalf ? 0xFA : 0x50);  // quadwords 2 2 3 3, or 0 0 1 1
  return _mm256_unpacklo_epi16(spread, spread);
}

// The 8 contributions of one half, each twice, for the 16 pixels that share
// them.
template <int kHalf>
QUORVEL_JPEG_STEP Chroma16 Doubled16(const Chroma16& c) {
  return {Twice<kHalf>(c.red), Twice<kHalf>(c.green), Twice<kHalf>(c.blue)};
}

// Red, green, blue and 0 of 16 pixels as 64 bytes.
QUORVEL_JPEG_STEP void Store16(__m256i y, const Chroma16& c, uint8_t* out) {
  const __m256i red = _mm256_add_epi16(y, c.red), green = _mm256_add_epi16(y, c.green);
  const __m256i blue = _mm256_add_epi16(y, c.blue);
  // Bytes by halves: red 0-7 and blue 0-7, green 0-7 and 0 (pixels 8-15 in
  // the high half).
  const __m256i redBlue = _mm256_packus_epi16(red, blue);
  const __m256i greenZero = _mm256_packus_epi16(green, _mm256_setzero_si256());
  const __m256i rg = _mm256_unpacklo_epi8(redBlue, greenZero), bz = _mm256_unpackhi_epi8(redBlue, greenZero);
  const __m256i first = _mm256_unpacklo_epi16(rg, bz);   // pixels 0-3 and 8-11
  const __m256i second = _mm256_unpackhi_epi16(rg, bz);  // pixels 4-7 and 12-15
  __m256i* o = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(o, _mm256_permute2x128_si256(first, second, 0x20));
  _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(first, second, 0x31));
}

QUORVEL_AVX2 void ConvertLines(const JpegLineJob& job) {
  const int r = job.row;
  const int lumaRow = (r & 7) * 8;
  const int chromaRow = (job.scanType >= 3 ? r / 2 : r) * 8;
  const uint8_t* mcu = job.samples;
  const int pairs = job.mcus / 2;
  int m = 0;
  switch (job.scanType) {
    case 1:  // 8 pixels an MCU: two MCUs at a time
      for (int p = 0; p < pairs; ++p, m += 2, mcu += 384) {
        const uint8_t* next = mcu + 192;
        const Chroma16 c = Contributions16(mcu + 64 + chromaRow, mcu + 128 + chromaRow, next + 64 + chromaRow,
                                           next + 128 + chromaRow);
        Store16(Widened(mcu + lumaRow, next + lumaRow), c, job.out0 + m * 32);
      }
      if (m < job.mcus)
        Store8(mcu + lumaRow, Contributions(mcu + 64 + chromaRow, mcu + 128 + chromaRow), job.out0 + m * 32);
      break;
    case 2:  // 16 pixels an MCU from 8 chroma samples
      for (int p = 0; p < pairs; ++p, m += 2, mcu += 512) {
        const uint8_t* next = mcu + 256;
        const Chroma16 c = Contributions16(mcu + 128 + chromaRow, mcu + 192 + chromaRow,
                                           next + 128 + chromaRow, next + 192 + chromaRow);
        Store16(Widened(mcu + lumaRow, mcu + 64 + lumaRow), Doubled16<0>(c), job.out0 + m * 64);
        Store16(Widened(next + lumaRow, next + 64 + lumaRow), Doubled16<1>(c), job.out0 + m * 64 + 64);
      }
      if (m < job.mcus) {
        const Chroma c = Contributions(mcu + 128 + chromaRow, mcu + 192 + chromaRow);
        Store16(mcu + lumaRow, Doubled(c, false), mcu + 64 + lumaRow, Doubled(c, true), job.out0 + m * 64);
      }
      break;
    case 3:  // two lines of 8 pixels an MCU: two MCUs at a time
      for (int p = 0; p < pairs; ++p, m += 2, mcu += 512) {
        const uint8_t* next = mcu + 256;
        const Chroma16 c = Contributions16(mcu + 128 + chromaRow, mcu + 192 + chromaRow,
                                           next + 128 + chromaRow, next + 192 + chromaRow);
        const int block = r < 8 ? 0 : 64;
        const uint8_t *y = mcu + block + lumaRow, *y2 = next + block + lumaRow;
        Store16(Widened(y, y2), c, job.out0 + m * 32);
        Store16(Widened(y + 8, y2 + 8), c, job.out1 + m * 32);
      }
      if (m < job.mcus) {
        const Chroma c = Contributions(mcu + 128 + chromaRow, mcu + 192 + chromaRow);
        const uint8_t* y = mcu + (r < 8 ? 0 : 64) + lumaRow;
        Store8(y, c, job.out0 + m * 32);
        Store8(y + 8, c, job.out1 + m * 32);
      }
      break;
    case 4:  // two lines of 16 pixels an MCU from 8 chroma samples
      for (int p = 0; p < pairs; ++p, m += 2, mcu += 768) {
        const uint8_t* next = mcu + 384;
        const Chroma16 c = Contributions16(mcu + 256 + chromaRow, mcu + 320 + chromaRow,
                                           next + 256 + chromaRow, next + 320 + chromaRow);
        const Chroma16 left = Doubled16<0>(c), right = Doubled16<1>(c);
        const int block = r < 8 ? 0 : 128;
        const uint8_t *y = mcu + block + lumaRow, *y2 = next + block + lumaRow;
        Store16(Widened(y, y + 64), left, job.out0 + m * 64);
        Store16(Widened(y + 8, y + 72), left, job.out1 + m * 64);
        Store16(Widened(y2, y2 + 64), right, job.out0 + m * 64 + 64);
        Store16(Widened(y2 + 8, y2 + 72), right, job.out1 + m * 64 + 64);
      }
      if (m < job.mcus) {
        const Chroma c = Contributions(mcu + 256 + chromaRow, mcu + 320 + chromaRow);
        const Chroma left = Doubled(c, false), right = Doubled(c, true);
        const uint8_t* y = mcu + (r < 8 ? 0 : 128) + lumaRow;
        Store16(y, left, y + 64, right, job.out0 + m * 64);
        Store16(y + 8, left, y + 72, right, job.out1 + m * 64);
      }
      break;
  }
}

const JpegKernels kVector = {TransformBlocks, ConvertLines, "avx2"};

}  // namespace

const JpegKernels* JpegAvx2Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kVector : nullptr;
}

#else

const JpegKernels* JpegAvx2Kernels() { return nullptr; }

#endif
