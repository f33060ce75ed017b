#pragma once
// The steps of the vector builds of JpegDecoder's pixel work, shared by the
// SSE2 and the AVX2 build. Every step computes exactly what the plain build
// does: the inverse DCT in 32-bit lanes that wrap as the plain build's
// unsigned arithmetic does, the colour conversion with the same roundings as
// its tables. The inverse DCT is written once for a vector V of 16-bit lanes
// and runs on one block in a 128-bit vector, a row a vector, or on two
// blocks side by side in the halves of a 256-bit one, as no step mixes the
// halves.
//
// Each build includes this with QUORVEL_JPEG_STEP set to its own target (and
// QUORVEL_JPEG_WIDE for the 256-bit steps), so every step goes whole into
// its entry points; the anonymous namespace keeps the two copies apart.
// Private to the vector builds.
#include <immintrin.h>

#include <cstdint>

#ifndef QUORVEL_JPEG_STEP
#error "a vector build sets QUORVEL_JPEG_STEP before including this"
#endif

namespace {

// The coding positions before this one all lie in the top left 4x4 of a block.
constexpr int kSparseEnd = 10;

// ---------------------------------------------------------------- lane operations

QUORVEL_JPEG_STEP __m128i Add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
QUORVEL_JPEG_STEP __m128i Sub32(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
QUORVEL_JPEG_STEP __m128i Add16(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
QUORVEL_JPEG_STEP __m128i MulAdd16(__m128i a, __m128i b) { return _mm_madd_epi16(a, b); }
QUORVEL_JPEG_STEP __m128i Low16(__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); }
QUORVEL_JPEG_STEP __m128i High16(__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); }
QUORVEL_JPEG_STEP __m128i Low32(__m128i a, __m128i b) { return _mm_unpacklo_epi32(a, b); }
QUORVEL_JPEG_STEP __m128i High32(__m128i a, __m128i b) { return _mm_unpackhi_epi32(a, b); }
QUORVEL_JPEG_STEP __m128i Low64(__m128i a, __m128i b) { return _mm_unpacklo_epi64(a, b); }
QUORVEL_JPEG_STEP __m128i High64(__m128i a, __m128i b) { return _mm_unpackhi_epi64(a, b); }
template <int kBits>
QUORVEL_JPEG_STEP __m128i ShiftLeft32(__m128i a) {
  return _mm_slli_epi32(a, kBits);
}
template <int kBits>
QUORVEL_JPEG_STEP __m128i ShiftRight32(__m128i a) {
  return _mm_srai_epi32(a, kBits);
}
QUORVEL_JPEG_STEP __m128i Pack32(__m128i a, __m128i b) { return _mm_packs_epi32(a, b); }
QUORVEL_JPEG_STEP __m128i PackBytes(__m128i a, __m128i b) { return _mm_packus_epi16(a, b); }

#ifdef QUORVEL_JPEG_WIDE
QUORVEL_JPEG_STEP __m256i Add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
QUORVEL_JPEG_STEP __m256i Sub32(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
QUORVEL_JPEG_STEP __m256i Add16(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
QUORVEL_JPEG_STEP __m256i MulAdd16(__m256i a, __m256i b) { return _mm256_madd_epi16(a, b); }
QUORVEL_JPEG_STEP __m256i Low16(__m256i a, __m256i b) { return _mm256_unpacklo_epi16(a, b); }
QUORVEL_JPEG_STEP __m256i High16(__m256i a, __m256i b) { return _mm256_unpackhi_epi16(a, b); }
QUORVEL_JPEG_STEP __m256i Low32(__m256i a, __m256i b) { return _mm256_unpacklo_epi32(a, b); }
QUORVEL_JPEG_STEP __m256i High32(__m256i a, __m256i b) { return _mm256_unpackhi_epi32(a, b); }
QUORVEL_JPEG_STEP __m256i Low64(__m256i a, __m256i b) { return _mm256_unpacklo_epi64(a, b); }
QUORVEL_JPEG_STEP __m256i High64(__m256i a, __m256i b) { return _mm256_unpackhi_epi64(a, b); }
template <int kBits>
QUORVEL_JPEG_STEP __m256i ShiftLeft32(__m256i a) {
  return _mm256_slli_epi32(a, kBits);
}
template <int kBits>
QUORVEL_JPEG_STEP __m256i ShiftRight32(__m256i a) {
  return _mm256_srai_epi32(a, kBits);
}
QUORVEL_JPEG_STEP __m256i Pack32(__m256i a, __m256i b) { return _mm256_packs_epi32(a, b); }
QUORVEL_JPEG_STEP __m256i PackBytes(__m256i a, __m256i b) { return _mm256_packus_epi16(a, b); }
#endif

// Every lane set to one 32-bit or 16-bit value.
template <typename V>
QUORVEL_JPEG_STEP V Splat32(int32_t value);
template <>
QUORVEL_JPEG_STEP __m128i Splat32<__m128i>(int32_t value) {
  return _mm_set1_epi32(value);
}
template <typename V>
QUORVEL_JPEG_STEP V Splat16(int16_t value);
template <>
QUORVEL_JPEG_STEP __m128i Splat16<__m128i>(int16_t value) {
  return _mm_set1_epi16(value);
}
#ifdef QUORVEL_JPEG_WIDE
template <>
QUORVEL_JPEG_STEP __m256i Splat32<__m256i>(int32_t value) {
  return _mm256_set1_epi32(value);
}
template <>
QUORVEL_JPEG_STEP __m256i Splat16<__m256i>(int16_t value) {
  return _mm256_set1_epi16(value);
}
#endif

// Row `row` of the coefficients of a block, or of two blocks one after the
// other in memory, the first in the low half.
template <typename V>
QUORVEL_JPEG_STEP V LoadRow(const int16_t* block, int row);
template <>
QUORVEL_JPEG_STEP __m128i LoadRow<__m128i>(const int16_t* block, int row) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * row));
}
// Rows 2 i and 2 i + 1 of the samples of the block or blocks, as bytes.
QUORVEL_JPEG_STEP void StoreRows(uint8_t* samples, int i, __m128i rows) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 16 * i), rows);
}
QUORVEL_JPEG_STEP void ClearRow(int16_t* block, int row, __m128i) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * row), _mm_setzero_si128());
}
#ifdef QUORVEL_JPEG_WIDE
template <>
QUORVEL_JPEG_STEP __m256i LoadRow<__m256i>(const int16_t* block, int row) {
  return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(block + 64 + 8 * row),
                             reinterpret_cast<const __m128i*>(block + 8 * row));
}
QUORVEL_JPEG_STEP void StoreRows(uint8_t* samples, int i, __m256i rows) {
  _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(samples + 64 + 16 * i),
                       reinterpret_cast<__m128i*>(samples + 16 * i), rows);
}
QUORVEL_JPEG_STEP void ClearRow(int16_t* block, int row, __m256i) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * row), _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 64 + 8 * row), _mm_setzero_si128());
}
#endif

// ---------------------------------------------------------------- inverse DCT

// Two vectors side by side: 32-bit lanes for columns 0-3 and 4-7.
template <typename V>
struct Wide {
  V lo, hi;
};

template <typename V>
QUORVEL_JPEG_STEP Wide<V> operator+(Wide<V> a, Wide<V> b) {
  return {Add32(a.lo, b.lo), Add32(a.hi, b.hi)};
}
template <typename V>
QUORVEL_JPEG_STEP Wide<V> operator-(Wide<V> a, Wide<V> b) {
  return {Sub32(a.lo, b.lo), Sub32(a.hi, b.hi)};
}

// Lanes of a and b interleaved, so that one multiply-add gives a * k0 + b * k1.
template <typename V>
struct Interleaved {
  V lo, hi;
};

template <typename V>
QUORVEL_JPEG_STEP Interleaved<V> Interleave(V a, V b) {
  return {Low16(a, b), High16(a, b)};
}

template <typename V>
QUORVEL_JPEG_STEP V Constants(int16_t k0, int16_t k1) {
  return Splat32<V>(static_cast<int32_t>(static_cast<uint16_t>(k1)) << 16 | static_cast<uint16_t>(k0));
}

// Exact 32-bit products of 16-bit inputs and constants well inside 16 bits:
// no sum of two of them wraps.
template <typename V>
QUORVEL_JPEG_STEP Wide<V> Multiply(Interleaved<V> p, V k) {
  return {MulAdd16(p.lo, k), MulAdd16(p.hi, k)};
}

// The 8-point transform of every lane of s[0..7] into o[0..7]. The plain
// build's products of sums are spread over their terms (the same values
// modulo 2^32): z1 = (s2 + s6) 4433 makes t3 = 10703 s2 + 4433 s6 and
// t2 = 4433 s2 - 10704 s6, and z5 = (s1 + s3 + s5 + s7) 9633 goes into
// z3 and z4 term by term.
template <typename V>
QUORVEL_JPEG_STEP void Transform8(const V s[8], Wide<V> o[8]) {
  const Interleaved<V> p26 = Interleave(s[2], s[6]), p04 = Interleave(s[0], s[4]);
  const Wide<V> t3 = Multiply(p26, Constants<V>(10703, 4433));
  const Wide<V> t2 = Multiply(p26, Constants<V>(4433, -10704));
  const Wide<V> t0 = Multiply(p04, Constants<V>(8192, 8192));
  const Wide<V> t1 = Multiply(p04, Constants<V>(8192, -8192));
  const Wide<V> e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;

  const Interleaved<V> p75 = Interleave(s[7], s[5]), p31 = Interleave(s[3], s[1]);
  const Interleaved<V> p71 = Interleave(s[7], s[1]), p53 = Interleave(s[5], s[3]);
  const V k3 = Constants<V>(-6436, 9633), k4 = Constants<V>(9633, 6437);
  const Wide<V> z3 = Multiply(p75, k3) + Multiply(p31, k3);  // -16069 (s7 + s3) + z5
  const Wide<V> z4 = Multiply(p75, k4) + Multiply(p31, k4);  // -3196 (s5 + s1) + z5
  const Wide<V> a0 = Multiply(p71, Constants<V>(-4927, -7373)) + z3;
  const Wide<V> a3 = Multiply(p71, Constants<V>(-7373, 4926)) + z4;
  const Wide<V> a1 = Multiply(p53, Constants<V>(-4176, -20995)) + z4;
  const Wide<V> a2 = Multiply(p53, Constants<V>(-20995, 4177)) + z3;

  o[0] = e10 + a3, o[7] = e10 - a3, o[1] = e11 + a2, o[6] = e11 - a2;
  o[2] = e12 + a1, o[5] = e12 - a1, o[3] = e13 + a0, o[4] = e13 - a0;
}

// The same transform where s[4..7] are 0: the terms left are gathered by
// input, z3 and z4 spread into the four odd sums (a0 = 2260 s1 - 6436 s3,
// a3 = 11363 s1 + 9633 s3, a1 = 6437 s1 - 11362 s3, a2 = 9633 s1 - 2259 s3).
template <typename V>
QUORVEL_JPEG_STEP void Transform4(const V s[4], Wide<V> o[8]) {
  const Interleaved<V> p02 = Interleave(s[0], s[2]), p13 = Interleave(s[1], s[3]);
  const Wide<V> e10 = Multiply(p02, Constants<V>(8192, 10703)),
                e13 = Multiply(p02, Constants<V>(8192, -10703));
  const Wide<V> e11 = Multiply(p02, Constants<V>(8192, 4433)), e12 = Multiply(p02, Constants<V>(8192, -4433));
  const Wide<V> a0 = Multiply(p13, Constants<V>(2260, -6436)), a3 = Multiply(p13, Constants<V>(11363, 9633));
  const Wide<V> a1 = Multiply(p13, Constants<V>(6437, -11362)), a2 = Multiply(p13, Constants<V>(9633, -2259));

  o[0] = e10 + a3, o[7] = e10 - a3, o[1] = e11 + a2, o[6] = e11 - a2;
  o[2] = e12 + a1, o[5] = e12 - a1, o[3] = e13 + a0, o[4] = e13 - a0;
}

template <typename V>
QUORVEL_JPEG_STEP void Transpose(V r[8]) {
  const V a0 = Low16(r[0], r[1]), a1 = High16(r[0], r[1]);
  const V a2 = Low16(r[2], r[3]), a3 = High16(r[2], r[3]);
  const V a4 = Low16(r[4], r[5]), a5 = High16(r[4], r[5]);
  const V a6 = Low16(r[6], r[7]), a7 = High16(r[6], r[7]);
  const V b0 = Low32(a0, a2), b1 = High32(a0, a2);
  const V b2 = Low32(a1, a3), b3 = High32(a1, a3);
  const V b4 = Low32(a4, a6), b5 = High32(a4, a6);
  const V b6 = Low32(a5, a7), b7 = High32(a5, a7);
  r[0] = Low64(b0, b4), r[1] = High64(b0, b4);
  r[2] = Low64(b1, b5), r[3] = High64(b1, b5);
  r[4] = Low64(b2, b6), r[5] = High64(b2, b6);
  r[6] = Low64(b3, b7), r[7] = High64(b3, b7);
}

// (v + 1024) >> 11 kept to its low 16 bits: bits 11-26 of the sum, moved to
// the top and shifted down with their sign.
template <typename V>
QUORVEL_JPEG_STEP V DescaleColumns(Wide<V> v) {
  const V half = Splat32<V>(1 << 10);
  const V lo = ShiftRight32<16>(ShiftLeft32<5>(Add32(v.lo, half)));
  const V hi = ShiftRight32<16>(ShiftLeft32<5>(Add32(v.hi, half)));
  return Pack32(lo, hi);  // within 16 bits: nothing saturates
}

// ((v + 131072) >> 18) + 128; the shifted values lie within 14 bits.
template <typename V>
QUORVEL_JPEG_STEP V DescaleRows(Wide<V> v) {
  const V half = Splat32<V>(1 << 17);
  const V lo = ShiftRight32<18>(Add32(v.lo, half));
  const V hi = ShiftRight32<18>(Add32(v.hi, half));
  return Add16(Pack32(lo, hi), Splat16<V>(128));
}

// The block (or the two blocks) at `coefficients` into samples, clearing the
// coefficients. kSparse: only the top left 4x4 coefficients can be non-zero,
// so the columns and then the rows have their last four inputs 0.
template <typename V, bool kSparse>
QUORVEL_JPEG_STEP void InverseDct(int16_t* coefficients, uint8_t* samples) {
  V r[8];
  Wide<V> o[8];
  for (int i = 0; i < 8; ++i) {
    if (kSparse && i >= 4) {
      r[i] = Splat32<V>(0);
      continue;
    }
    r[i] = LoadRow<V>(coefficients, i);
    ClearRow(coefficients, i, r[i]);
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
  for (int i = 0; i < 4; ++i) StoreRows(samples, i, PackBytes(r[2 * i], r[2 * i + 1]));
}

// One block by its coding end: flat, sparse or full.
QUORVEL_JPEG_STEP void TransformBlock(int16_t* coefficients, int end, uint8_t* samples) {
  if (end > kSparseEnd) {
    InverseDct<__m128i, false>(coefficients, samples);
    return;
  }
  if (end > 1) {
    InverseDct<__m128i, true>(coefficients, samples);
    return;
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

// ---------------------------------------------------------------- colour

// The chroma contributions of 8 chroma samples, 16 bits each.
struct Chroma {
  __m128i red, green, blue;
};

// (x k + 32768) >> 16 from the two halves of the 32-bit product: the high
// half, plus 1 when the low half is 32768 or more.
QUORVEL_JPEG_STEP __m128i RoundedHigh(__m128i x, __m128i k) {
  return _mm_add_epi16(_mm_mulhi_epi16(x, k), _mm_srli_epi16(_mm_mullo_epi16(x, k), 15));
}

// With x = 2c - 256 as in the plain build's tables: red is
// (45941 x + 32768) >> 16, written as x + ((-19595 x + 32768) >> 16) since
// 45941 = 65536 - 19595; blue likewise with 58065 = 65536 - 7471; green is
// (-23401 x_cr - 11277 x_cb + 32768) >> 16.
QUORVEL_JPEG_STEP Chroma Contributions(const uint8_t* cb, const uint8_t* cr) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(256);
  const __m128i cb16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero);
  const __m128i cr16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero);
  const __m128i xb = _mm_sub_epi16(_mm_add_epi16(cb16, cb16), bias);
  const __m128i xr = _mm_sub_epi16(_mm_add_epi16(cr16, cr16), bias);
  Chroma c;
  c.red = _mm_add_epi16(xr, RoundedHigh(xr, _mm_set1_epi16(-19595)));
  c.blue = _mm_add_epi16(xb, RoundedHigh(xb, _mm_set1_epi16(-7471)));
  const __m128i k = Constants<__m128i>(-23401, -11277), half = _mm_set1_epi32(32768);
  const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(xr, xb), k), half), 16);
  const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(xr, xb), k), half), 16);
  c.green = _mm_packs_epi32(lo, hi);
  return c;
}

// Each chroma contribution twice, for two neighbouring pixels.
QUORVEL_JPEG_STEP Chroma Doubled(const Chroma& c, bool high) {
  if (high)
    return {_mm_unpackhi_epi16(c.red, c.red), _mm_unpackhi_epi16(c.green, c.green),
            _mm_unpackhi_epi16(c.blue, c.blue)};
  return {_mm_unpacklo_epi16(c.red, c.red), _mm_unpacklo_epi16(c.green, c.green),
          _mm_unpacklo_epi16(c.blue, c.blue)};
}

QUORVEL_JPEG_STEP __m128i Luma(const uint8_t* y) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), _mm_setzero_si128());
}

// Red, green, blue and 0 of 16 pixels (a and b: 8 each) as 64 bytes.
QUORVEL_JPEG_STEP void Store16(const uint8_t* yA, const Chroma& a, const uint8_t* yB, const Chroma& b,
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
QUORVEL_JPEG_STEP void Store8(const uint8_t* y, const Chroma& c, uint8_t* out) {
  const __m128i y16 = Luma(y), zero = _mm_setzero_si128();
  const __m128i red = _mm_packus_epi16(_mm_add_epi16(y16, c.red), zero);
  const __m128i green = _mm_packus_epi16(_mm_add_epi16(y16, c.green), zero);
  const __m128i blue = _mm_packus_epi16(_mm_add_epi16(y16, c.blue), zero);
  const __m128i rg = _mm_unpacklo_epi8(red, green), bx = _mm_unpacklo_epi8(blue, zero);
  __m128i* o = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(o, _mm_unpacklo_epi16(rg, bx));
  _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(rg, bx));
}

}  // namespace
