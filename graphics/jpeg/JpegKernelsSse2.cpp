// The SSE2 build of JpegDecoder's pixel work. Every step computes exactly
// what the plain build does: the inverse DCT in 32-bit lanes that wrap as the
// plain build's unsigned arithmetic does, the colour conversion with the
// same roundings as its tables.
#include "graphics/jpeg/JpegKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>

// The helpers go whole into each build of the entry points below.
#define QUORVEL_SSE2 __attribute__((target("sse2"), always_inline))
// The two entry points are built twice on x86-64, for the baseline processor
// and for AVX2 (the same vectors in its shorter three-operand encoding), and
// the program loader picks the one the processor runs, as the blitters do.
// Clang's builds (the fuzz targets) take the baseline only.
#if defined(__x86_64__) && !defined(__clang__)
#define QUORVEL_JPEG_ENTRY __attribute__((target_clones("default", "avx2")))
#else
#define QUORVEL_JPEG_ENTRY __attribute__((target("sse2")))
#endif

namespace {

// ---------------------------------------------------------------- inverse DCT

// The coding positions before this one all lie in the top left 4x4 of a block.
constexpr int kSparseEnd = 10;

// Two vectors side by side: 32-bit lanes for columns 0-3 and 4-7.
struct Wide {
  __m128i lo, hi;
};

QUORVEL_SSE2 inline Wide operator+(Wide a, Wide b) {
  return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)};
}
QUORVEL_SSE2 inline Wide operator-(Wide a, Wide b) {
  return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)};
}

// Lanes of a and b interleaved, so that one multiply-add gives a * k0 + b * k1.
struct Interleaved {
  __m128i lo, hi;
};

QUORVEL_SSE2 inline Interleaved Interleave(__m128i a, __m128i b) {
  return {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
}

QUORVEL_SSE2 inline __m128i Constants(int16_t k0, int16_t k1) {
  return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(k1)) << 16 | static_cast<uint16_t>(k0));
}

// Exact 32-bit products of 16-bit inputs and constants well inside 16 bits:
// no sum of two of them wraps.
QUORVEL_SSE2 inline Wide Multiply(Interleaved p, __m128i k) {
  return {_mm_madd_epi16(p.lo, k), _mm_madd_epi16(p.hi, k)};
}

// The 8-point transform of every lane of s[0..7] into o[0..7]. The plain
// build's products of sums are spread over their terms (the same values
// modulo 2^32): z1 = (s2 + s6) 4433 makes t3 = 10703 s2 + 4433 s6 and
// t2 = 4433 s2 - 10704 s6, and z5 = (s1 + s3 + s5 + s7) 9633 goes into
// z3 and z4 term by term.
QUORVEL_SSE2 inline void Transform8(const __m128i s[8], Wide o[8]) {
  const Interleaved p26 = Interleave(s[2], s[6]), p04 = Interleave(s[0], s[4]);
  const Wide t3 = Multiply(p26, Constants(10703, 4433));
  const Wide t2 = Multiply(p26, Constants(4433, -10704));
  const Wide t0 = Multiply(p04, Constants(8192, 8192));
  const Wide t1 = Multiply(p04, Constants(8192, -8192));
  const Wide e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;

  const Interleaved p75 = Interleave(s[7], s[5]), p31 = Interleave(s[3], s[1]);
  const Interleaved p71 = Interleave(s[7], s[1]), p53 = Interleave(s[5], s[3]);
  const __m128i k3 = Constants(-6436, 9633), k4 = Constants(9633, 6437);
  const Wide z3 = Multiply(p75, k3) + Multiply(p31, k3);  // -16069 (s7 + s3) + z5
  const Wide z4 = Multiply(p75, k4) + Multiply(p31, k4);  // -3196 (s5 + s1) + z5
  const Wide a0 = Multiply(p71, Constants(-4927, -7373)) + z3;
  const Wide a3 = Multiply(p71, Constants(-7373, 4926)) + z4;
  const Wide a1 = Multiply(p53, Constants(-4176, -20995)) + z4;
  const Wide a2 = Multiply(p53, Constants(-20995, 4177)) + z3;

  o[0] = e10 + a3, o[7] = e10 - a3, o[1] = e11 + a2, o[6] = e11 - a2;
  o[2] = e12 + a1, o[5] = e12 - a1, o[3] = e13 + a0, o[4] = e13 - a0;
}

// The same transform where s[4..7] are 0: the terms left are gathered by
// input, z3 and z4 spread into the four odd sums (a0 = 2260 s1 - 6436 s3,
// a3 = 11363 s1 + 9633 s3, a1 = 6437 s1 - 11362 s3, a2 = 9633 s1 - 2259 s3).
QUORVEL_SSE2 inline void Transform4(const __m128i s[4], Wide o[8]) {
  const Interleaved p02 = Interleave(s[0], s[2]), p13 = Interleave(s[1], s[3]);
  const Wide e10 = Multiply(p02, Constants(8192, 10703)), e13 = Multiply(p02, Constants(8192, -10703));
  const Wide e11 = Multiply(p02, Constants(8192, 4433)), e12 = Multiply(p02, Constants(8192, -4433));
  const Wide a0 = Multiply(p13, Constants(2260, -6436)), a3 = Multiply(p13, Constants(11363, 9633));
  const Wide a1 = Multiply(p13, Constants(6437, -11362)), a2 = Multiply(p13, Constants(9633, -2259));

  o[0] = e10 + a3, o[7] = e10 - a3, o[1] = e11 + a2, o[6] = e11 - a2;
  o[2] = e12 + a1, o[5] = e12 - a1, o[3] = e13 + a0, o[4] = e13 - a0;
}

QUORVEL_SSE2 inline void Transpose(__m128i r[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4), r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5), r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6), r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7), r[7] = _mm_unpackhi_epi64(b3, b7);
}

// (v + 1024) >> 11 kept to its low 16 bits: bits 11-26 of the sum, moved to
// the top and shifted down with their sign.
QUORVEL_SSE2 inline __m128i DescaleColumns(Wide v) {
  const __m128i half = _mm_set1_epi32(1 << 10);
  const __m128i lo = _mm_srai_epi32(_mm_slli_epi32(_mm_add_epi32(v.lo, half), 5), 16);
  const __m128i hi = _mm_srai_epi32(_mm_slli_epi32(_mm_add_epi32(v.hi, half), 5), 16);
  return _mm_packs_epi32(lo, hi);  // within 16 bits: nothing saturates
}

// ((v + 131072) >> 18) + 128; the shifted values lie within 14 bits.
QUORVEL_SSE2 inline __m128i DescaleRows(Wide v) {
  const __m128i half = _mm_set1_epi32(1 << 17);
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(v.lo, half), 18);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(v.hi, half), 18);
  return _mm_add_epi16(_mm_packs_epi32(lo, hi), _mm_set1_epi16(128));
}

// kSparse: only the top left 4x4 coefficients can be non-zero, so the
// columns and then the rows have their last four inputs 0.
template <bool kSparse>
QUORVEL_SSE2 inline void InverseDct(int16_t* coefficients, uint8_t* samples) {
  __m128i r[8];
  Wide o[8];
  __m128i* rows = reinterpret_cast<__m128i*>(coefficients);
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) {
    r[i] = kSparse && i >= 4 ? zero : _mm_loadu_si128(rows + i);
    if (!kSparse || i < 4) _mm_storeu_si128(rows + i, zero);
  }
  // Columns: each lane is one column, each vector one row.
  if (kSparse)
    Transform4(r, o);
  else
    Transform8(r, o);
  for (int i = 0; i < 8; ++i) r[i] = DescaleColumns(o[i]);
  // Rows: after the transposition each lane is one row.
  Transpose(r);
  if (kSparse)
    Transform4(r, o);
  else
    Transform8(r, o);
  for (int i = 0; i < 8; ++i) r[i] = DescaleRows(o[i]);
  Transpose(r);
  __m128i* out = reinterpret_cast<__m128i*>(samples);
  for (int i = 0; i < 4; ++i) _mm_storeu_si128(out + i, _mm_packus_epi16(r[2 * i], r[2 * i + 1]));
}

QUORVEL_JPEG_ENTRY void TransformBlocks(int16_t* coefficients, const uint8_t* ends, uint8_t* samples,
                                        int count) {
  for (int b = 0; b < count; ++b, coefficients += 64, samples += 64) {
    if (ends[b] > kSparseEnd) {
      InverseDct<false>(coefficients, samples);
      continue;
    }
    if (ends[b] > 1) {
      InverseDct<true>(coefficients, samples);
      continue;
    }
    // Only a DC term: the block is flat, ((4 dc + 16) >> 5) + 128 with 4 dc
    // kept to 16 bits, clamped.
    const int32_t dc = static_cast<int16_t>(static_cast<uint16_t>(coefficients[0]) * 4u);
    coefficients[0] = 0;
    const int32_t value = ((dc + 16) >> 5) + 128;
    const __m128i flat = _mm_set1_epi8(static_cast<char>(value < 0 ? 0 : value > 255 ? 255 : value));
    __m128i* out = reinterpret_cast<__m128i*>(samples);
    for (int i = 0; i < 4; ++i) _mm_storeu_si128(out + i, flat);
  }
}

// ---------------------------------------------------------------- colour

// The chroma contributions of 8 chroma samples, 16 bits each.
struct Chroma {
  __m128i red, green, blue;
};

// (x k + 32768) >> 16 from the two halves of the 32-bit product: the high
// half, plus 1 when the low half is 32768 or more.
QUORVEL_SSE2 inline __m128i RoundedHigh(__m128i x, __m128i k) {
  return _mm_add_epi16(_mm_mulhi_epi16(x, k), _mm_srli_epi16(_mm_mullo_epi16(x, k), 15));
}

// With x = 2c - 256 as in the plain build's tables: red is
// (45941 x + 32768) >> 16, written as x + ((-19595 x + 32768) >> 16) since
// 45941 = 65536 - 19595; blue likewise with 58065 = 65536 - 7471; green is
// (-23401 x_cr - 11277 x_cb + 32768) >> 16.
QUORVEL_SSE2 inline Chroma Contributions(const uint8_t* cb, const uint8_t* cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(256);
  const __m128i cb16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero);
  const __m128i cr16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero);
  const __m128i xb = _mm_sub_epi16(_mm_add_epi16(cb16, cb16), bias);
  const __m128i xr = _mm_sub_epi16(_mm_add_epi16(cr16, cr16), bias);
  Chroma c;
  c.red = _mm_add_epi16(xr, RoundedHigh(xr, _mm_set1_epi16(-19595)));
  c.blue = _mm_add_epi16(xb, RoundedHigh(xb, _mm_set1_epi16(-7471)));
  const __m128i k = Constants(-23401, -11277), half = _mm_set1_epi32(32768);
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(xr, xb), k), half), 16);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(xr, xb), k), half), 16);
  c.green = _mm_packs_epi32(lo, hi);
  return c;
}

// Each chroma contribution twice, for two neighbouring pixels.
QUORVEL_SSE2 inline Chroma Doubled(const Chroma& c, bool high) {
  if (high)
    return {_mm_unpackhi_epi16(c.red, c.red), _mm_unpackhi_epi16(c.green, c.green),
            _mm_unpackhi_epi16(c.blue, c.blue)};
  return {_mm_unpacklo_epi16(c.red, c.red), _mm_unpacklo_epi16(c.green, c.green),
          _mm_unpacklo_epi16(c.blue, c.blue)};
}

QUORVEL_SSE2 inline __m128i Luma(const uint8_t* y) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), _mm_setzero_si128());
}

// Red, green, blue and 0 of 16 pixels (a and b: 8 each) as 64 bytes.
QUORVEL_SSE2 inline void Store16(const uint8_t* yA, const Chroma& a, const uint8_t* yB, const Chroma& b,
                                 uint8_t* out) {
  const __m128i ya = Luma(yA), yb = Luma(yB);
  const __m128i red = _mm_packus_epi16(_mm_add_epi16(ya, a.red), _mm_add_epi16(yb, b.red));
  const __m128i green = _mm_packus_epi16(_mm_add_epi16(ya, a.green), _mm_add_epi16(yb, b.green));
  const __m128i blue = _mm_packus_epi16(_mm_add_epi16(ya, a.blue), _mm_add_epi16(yb, b.blue));
  const __m128i zero = _mm_setzero_si128();
  const __m128i rgLo = _mm_unpacklo_epi8(red, green), rgHi = _mm_unpackhi_epi8(red, green);
  const __m128i bxLo = _mm_unpacklo_epi8(blue, zero), bxHi = _mm_unpackhi_epi8(blue, zero);
  __m128i* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_unpacklo_epi16(rgLo, bxLo));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rgLo, bxLo));
  _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(rgHi, bxHi));
  _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(rgHi, bxHi));
}

// The same for 8 pixels, 32 bytes.
QUORVEL_SSE2 inline void Store8(const uint8_t* y, const Chroma& c, uint8_t* out) {
  const __m128i y16 = Luma(y), zero = _mm_setzero_si128();
  const __m128i red = _mm_packus_epi16(_mm_add_epi16(y16, c.red), zero);
  const __m128i green = _mm_packus_epi16(_mm_add_epi16(y16, c.green), zero);
  const __m128i blue = _mm_packus_epi16(_mm_add_epi16(y16, c.blue), zero);
  const __m128i rg = _mm_unpacklo_epi8(red, green), bx = _mm_unpacklo_epi8(blue, zero);
  __m128i* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_unpacklo_epi16(rg, bx));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rg, bx));
}

QUORVEL_JPEG_ENTRY void ConvertLines(const JpegLineJob& job) {
  const int r = job.row;
  const int lumaRow = (r & 7) * 8;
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
        Store16(mcu + lumaRow, Doubled(c, false), mcu + 64 + lumaRow, Doubled(c, true), job.out0 + m * 64);
      }
      break;
    case 3:
      for (int m = 0; m < job.mcus; ++m, mcu += 256) {
        const Chroma c = Contributions(mcu + 128 + chromaRow, mcu + 192 + chromaRow);
        const uint8_t* y = mcu + (r < 8 ? 0 : 64) + lumaRow;
        Store8(y, c, job.out0 + m * 32);
        Store8(y + 8, c, job.out1 + m * 32);
      }
      break;
    case 4:
      for (int m = 0; m < job.mcus; ++m, mcu += 384) {
        const Chroma c = Contributions(mcu + 256 + chromaRow, mcu + 320 + chromaRow);
        const Chroma left = Doubled(c, false), right = Doubled(c, true);
        const uint8_t* y = mcu + (r < 8 ? 0 : 128) + lumaRow;
        Store16(y, left, y + 64, right, job.out0 + m * 64);
        Store16(y + 8, left, y + 72, right, job.out1 + m * 64);
      }
      break;
  }
}

const JpegKernels kVector = {TransformBlocks, ConvertLines, "sse2"};

}  // namespace

const JpegKernels* JpegVectorKernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse2") ? &kVector : nullptr;
}

#else

const JpegKernels* JpegVectorKernels() { return nullptr; }

#endif
