// The AVX2 build of the row blends, 16 pixels (48 bytes) a block in 16-bit
// lanes. Every step computes exactly what the plain build does:
// - the blend d + ((e * x) >> 16), e = (255 - p) * alpha up to 65025 and
//   x = c - d, takes the signed high product of e read as a signed lane,
//   floor((e - 65536) * x / 65536) where e's top bit is set, and adds x back
//   there;
// - the bilinear sum w0 a + w1 b + w2 c + w3 d of SubPixelWeights is
//   fy (fx a + (256 - fx) b) + (256 - fy) (fx c + (256 - fx) d); each inner
//   sum is at most 65280 and fits an unsigned lane, and the outer one is
//   shifted right by 16 as the high halves of its two products plus the
//   carry of their low halves.
// A block whose pixels are all transparent (filtered plane 255, strength 0)
// is left as it is, as the plain build leaves it. Nothing past the row is
// read or written.
#include "graphics/surface/BlendKernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#define QUORVEL_AVX2 __attribute__((target("avx2")))
#define QUORVEL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define QUORVEL_AVX2_INLINE_LAMBDA __attribute__((target("avx2"), always_inline))

namespace {

constexpr int kBlock = 16;  // pixels

QUORVEL_AVX2_INLINE __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QUORVEL_AVX2_INLINE __m256i Widen(const uint8_t* p) { return _mm256_cvtepu8_epi16(Load(p)); }

// 16 lanes of 0-255 back to bytes.
QUORVEL_AVX2_INLINE __m128i Narrow(__m256i v) {
  return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// The 16 bytes of a block's pixels repeated for the three bytes of each, as
// three groups of 16 bytes.
QUORVEL_AVX2_INLINE void Spread(__m128i p, __m128i out[3]) {
  out[0] = _mm_shuffle_epi8(p, _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5));
  out[1] = _mm_shuffle_epi8(p, _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10));
  out[2] = _mm_shuffle_epi8(p, _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15));
}

// d + ((e * (c - d)) >> 16) for the 16 bytes at d, e unsigned.
QUORVEL_AVX2_INLINE __m128i Blend(const uint8_t* d, __m256i c, __m256i e) {
  const __m256i old = Widen(d);
  const __m256i x = _mm256_sub_epi16(c, old);
  const __m256i product =
      _mm256_add_epi16(_mm256_mulhi_epi16(e, x), _mm256_and_si256(x, _mm256_srai_epi16(e, 15)));
  return Narrow(_mm256_add_epi16(old, product));
}

// A block's 48 target bytes as blended, in three groups of 16; `shown` is
// false when every pixel of the block is transparent and nothing was
// blended.
struct Blended {
  bool shown;
  __m128i bytes[3];
};

QUORVEL_AVX2_INLINE void Store(const Blended& block, uint8_t* d) {
  if (!block.shown) return;
  for (int g = 0; g < 3; ++g) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * g), block.bytes[g]);
}

// Blends the three groups of a block's target bytes d by the spread of
// 255 - p.
QUORVEL_AVX2_INLINE Blended BlendBlock(const uint8_t* d, const __m256i c[3], __m128i inverse, __m256i alpha) {
  __m128i spread[3];
  Spread(inverse, spread);
  Blended out{true, {}};
  for (int g = 0; g < 3; ++g) {
    out.bytes[g] = Blend(d + 16 * g, c[g], _mm256_mullo_epi16(_mm256_cvtepu8_epi16(spread[g]), alpha));
  }
  return out;
}

QUORVEL_AVX2_INLINE Blended PlaneAlphaBlock(const uint8_t* d, const uint8_t* c, const uint8_t* plane,
                                            __m256i alpha) {
  const __m128i inverse = _mm_xor_si128(Load(plane), _mm_set1_epi8(-1));
  if (_mm_testz_si128(inverse, inverse)) return {false, {}};
  const __m256i colour[3] = {Widen(c), Widen(c + 16), Widen(c + 32)};
  return BlendBlock(d, colour, inverse, alpha);
}

// A row of whole blocks and its last pixels. A row of a block or more ends
// with a block of its last 16 pixels, blended first, from the bytes the row
// had before, and stored after the others, so that the pixels it shares
// with the block before take the same values; it stays in registers
// meanwhile, as storing it and reading it back costs a stall where the
// stores and loads overlap unevenly. A shorter row goes through a block in
// copies. block(i, d) blends the block of pixels from i, target d;
// copies(n, dt) fills copies of what a block of the row's n last pixels
// reads, dt with the target's bytes, and blends it.
template <class Block, class Copies>
QUORVEL_AVX2_INLINE void Row(uint8_t* d, int width, Block block, Copies copies) {
  if (width < kBlock) {
    alignas(16) uint8_t dt[3 * kBlock] = {};
    std::memcpy(dt, d, 3 * width);
    Store(copies(width, dt), dt);
    std::memcpy(d, dt, 3 * width);
    return;
  }
  const int last = width - kBlock;
  const Blended end = block(last, d + 3 * last);
  for (int i = 0; i < last; i += kBlock) Store(block(i, d + 3 * i), d + 3 * i);
  Store(end, d + 3 * last);
}

QUORVEL_AVX2 void PlaneAlphaRow(uint8_t* d, const uint8_t* c, const uint8_t* plane, int width, int alpha) {
  const __m256i a = _mm256_set1_epi16(static_cast<int16_t>(alpha));
  Row(
      d, width,
      [&](int i, const uint8_t* from)
          QUORVEL_AVX2_INLINE_LAMBDA { return PlaneAlphaBlock(from, c + 3 * i, plane + i, a); },
      [&](int n, uint8_t* dt) QUORVEL_AVX2_INLINE_LAMBDA {
        alignas(16) uint8_t ct[3 * kBlock] = {}, pt[kBlock];
        std::memset(pt, 255, sizeof pt);
        std::memcpy(ct, c, 3 * n);
        std::memcpy(pt, plane, n);
        return PlaneAlphaBlock(dt, ct, pt, a);
      });
}

// The fractions as 16-bit lanes: fx, 256 - fx, fy, 256 - fy.
struct Fractions {
  __m256i fx, gx, fy, gy;
};

// fx a + (256 - fx) b for the 16 bytes at p and those `right` bytes on.
QUORVEL_AVX2_INLINE __m256i Across(const uint8_t* p, ptrdiff_t right, const Fractions& f) {
  return _mm256_add_epi16(_mm256_mullo_epi16(Widen(p), f.fx), _mm256_mullo_epi16(Widen(p + right), f.gx));
}

// (fy top + (256 - fy) bottom) >> 16.
QUORVEL_AVX2_INLINE __m256i Down(__m256i top, __m256i bottom, const Fractions& f) {
  const __m256i lowTop = _mm256_mullo_epi16(top, f.fy);
  const __m256i low = _mm256_add_epi16(lowTop, _mm256_mullo_epi16(bottom, f.gy));
  const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(top, f.fy), _mm256_mulhi_epu16(bottom, f.gy));
  // The low halves carried where their sum came out below the first.
  const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(low, lowTop), low);
  return _mm256_add_epi16(high, _mm256_andnot_si256(noCarry, _mm256_set1_epi16(1)));
}

QUORVEL_AVX2_INLINE __m256i Filtered(const uint8_t* p, ptrdiff_t right, ptrdiff_t down, const Fractions& f) {
  return Down(Across(p, right, f), Across(p + down, right, f), f);
}

QUORVEL_AVX2_INLINE Blended SubPixelBlock(const uint8_t* d, const uint8_t* own, const uint8_t* q,
                                          ptrdiff_t colourDown, ptrdiff_t planeDown, const Fractions& f,
                                          __m256i alpha) {
  const __m128i inverse = _mm_xor_si128(Narrow(Filtered(q, 1, planeDown, f)), _mm_set1_epi8(-1));
  if (_mm_testz_si128(inverse, inverse)) return {false, {}};
  const __m256i colour[3] = {Filtered(own, 3, colourDown, f), Filtered(own + 16, 3, colourDown, f),
                             Filtered(own + 32, 3, colourDown, f)};
  return BlendBlock(d, colour, inverse, alpha);
}

QUORVEL_AVX2 void PlaneAlphaSubPixelRow(uint8_t* d, const uint8_t* own, const uint8_t* q,
                                        ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int fx, int fy,
                                        int alpha) {
  fx &= 0xFF;
  fy &= 0xFF;
  const Fractions f{
      _mm256_set1_epi16(static_cast<int16_t>(fx)), _mm256_set1_epi16(static_cast<int16_t>(256 - fx)),
      _mm256_set1_epi16(static_cast<int16_t>(fy)), _mm256_set1_epi16(static_cast<int16_t>(256 - fy))};
  const __m256i a = _mm256_set1_epi16(static_cast<int16_t>(alpha));
  Row(
      d, width,
      [&](int i, const uint8_t* from) QUORVEL_AVX2_INLINE_LAMBDA {
        return SubPixelBlock(from, own + 3 * i, q + i, colourDown, planeDown, f, a);
      },
      [&](int n, uint8_t* dt) QUORVEL_AVX2_INLINE_LAMBDA {
        // Two rows each, the second one row on, with the block's reads
        // inside them.
        constexpr ptrdiff_t kPlaneRow = 2 * kBlock, kColourRow = 6 * kBlock;
        alignas(16) uint8_t ct[2 * kColourRow] = {}, qt[2 * kPlaneRow];
        std::memset(qt, 255, sizeof qt);
        for (int row = 0; row < 2; ++row) {
          std::memcpy(ct + row * kColourRow, own + row * colourDown, 3 * n + 3);
          std::memcpy(qt + row * kPlaneRow, q + row * planeDown, n + 1);
        }
        return SubPixelBlock(dt, ct, qt, kColourRow, kPlaneRow, f, a);
      });
}

const BlendKernels kVector = {PlaneAlphaRow, PlaneAlphaSubPixelRow, "avx2"};

}  // namespace

const BlendKernels* BlendVectorKernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kVector : nullptr;
}

#else

const BlendKernels* BlendVectorKernels() { return nullptr; }

#endif
