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

#include <algorithm>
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

// One source row's horizontal pass over a block: the plane's and, once a
// pixel of the block shows, the colour's.
struct Across16 {
  __m256i plane;
  bool hasColour;
  __m256i colour[3];
};

QUORVEL_AVX2_INLINE Across16 PlaneAcross(const uint8_t* q, const Fractions& f) {
  return {Across(q, 1, f), false, {}};
}

QUORVEL_AVX2_INLINE void ColourAcross(Across16& row, const uint8_t* own, const Fractions& f) {
  if (row.hasColour) return;
  for (int g = 0; g < 3; ++g) row.colour[g] = Across(own + 16 * g, 3, f);
  row.hasColour = true;
}

// The samples of source row j of a strip (row 0 is the top target row's
// own), from source(j).
struct SourceRow {
  const uint8_t* colour;
  const uint8_t* plane;
};

// A column of one block down an area: each source row's horizontal pass is
// made once and serves the target rows above and below it; the colour's only
// where a block shows. target(j) gives the bytes of target row j to blend,
// keep(j, blended) stores them.
template <class Source, class Target, class Keep>
QUORVEL_AVX2_INLINE void SubPixelStrip(int height, Source source, Target target, Keep keep, const Fractions& f,
                                       __m256i alpha) {
  SourceRow topRow = source(0);
  Across16 top = PlaneAcross(topRow.plane, f);
  for (int j = 0; j < height; ++j) {
    const SourceRow bottomRow = source(j + 1);
    Across16 bottom = PlaneAcross(bottomRow.plane, f);
    const __m128i inverse = _mm_xor_si128(Narrow(Down(top.plane, bottom.plane, f)), _mm_set1_epi8(-1));
    if (!_mm_testz_si128(inverse, inverse)) {
      ColourAcross(top, topRow.colour, f);
      ColourAcross(bottom, bottomRow.colour, f);
      const __m256i colour[3] = {Down(top.colour[0], bottom.colour[0], f),
                                 Down(top.colour[1], bottom.colour[1], f),
                                 Down(top.colour[2], bottom.colour[2], f)};
      keep(j, BlendBlock(target(j), colour, inverse, alpha));
    }
    top = bottom;
    topRow = bottomRow;
  }
}

// An area narrower than a block: each source row is copied once into one
// of two rows of a block's reads, each target row into a block.
QUORVEL_AVX2_INLINE void NarrowSubPixelArea(uint8_t* d, ptrdiff_t pitch, const uint8_t* own, const uint8_t* q,
                                            ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int height,
                                            const Fractions& f, __m256i alpha) {
  alignas(16) uint8_t ct[2][4 * kBlock] = {}, qt[2][2 * kBlock], dt[3 * kBlock] = {};
  std::memset(qt, 255, sizeof qt);
  const size_t rowBytes = 3 * static_cast<size_t>(width);
  SubPixelStrip(
      height,
      [&](int j) QUORVEL_AVX2_INLINE_LAMBDA {
        std::memcpy(ct[j & 1], own + j * colourDown, rowBytes + 3);
        std::memcpy(qt[j & 1], q + j * planeDown, width + 1);
        return SourceRow{ct[j & 1], qt[j & 1]};
      },
      [&](int j) QUORVEL_AVX2_INLINE_LAMBDA {
        std::memcpy(dt, d + j * pitch, rowBytes);
        return dt;
      },
      [&](int j, const Blended& block) QUORVEL_AVX2_INLINE_LAMBDA {
        Store(block, dt);
        std::memcpy(d + j * pitch, dt, rowBytes);
      },
      f, alpha);
}

// Rows of an area a block wide or wider, a column of blocks at a time.
QUORVEL_AVX2_INLINE void WideSubPixelArea(uint8_t* d, ptrdiff_t pitch, const uint8_t* own, const uint8_t* q,
                                          ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int height,
                                          const Fractions& f, __m256i alpha) {
  const auto strip = [&](int i, auto keep) QUORVEL_AVX2_INLINE_LAMBDA {
    SubPixelStrip(
        height,
        [&](int j) QUORVEL_AVX2_INLINE_LAMBDA {
          return SourceRow{own + 3 * i + j * colourDown, q + i + j * planeDown};
        },
        [&](int j) QUORVEL_AVX2_INLINE_LAMBDA { return d + 3 * i + j * pitch; }, keep, f, alpha);
  };
  // The last block of a row overlaps the whole blocks before it by `kept`
  // bytes. Its strip goes first and leaves those bytes as they are, so that
  // the strips after it read and blend them from the bytes the area had.
  const int last = width - kBlock;
  const int kept = 3 * ((last + kBlock - 1) / kBlock * kBlock - last);
  __m128i fresh[3];
  for (int g = 0; g < 3; ++g) {
    const __m128i index = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                       _mm_set1_epi8(static_cast<char>(16 * g)));
    fresh[g] = _mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(kept - 1)));
  }
  strip(last, [&](int j, const Blended& block) QUORVEL_AVX2_INLINE_LAMBDA {
    uint8_t* to = d + 3 * last + j * pitch;
    for (int g = 0; g < 3; ++g) {
      __m128i* at = reinterpret_cast<__m128i*>(to + 16 * g);
      _mm_storeu_si128(at, _mm_blendv_epi8(_mm_loadu_si128(at), block.bytes[g], fresh[g]));
    }
  });
  for (int i = 0; i < last; i += kBlock) {
    strip(i, [&](int j, const Blended& block)
                 QUORVEL_AVX2_INLINE_LAMBDA { Store(block, d + 3 * i + j * pitch); });
  }
}

// Rows drawn a column of blocks at a time before the next band: a sprite's
// rows are one band, a taller area's bands keep what they read and write in
// the cache.
constexpr int kBandRows = 64;

QUORVEL_AVX2 void PlaneAlphaSubPixelArea(uint8_t* d, ptrdiff_t pitch, const uint8_t* own, const uint8_t* q,
                                         ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int height,
                                         int fx, int fy, int alpha) {
  if (width <= 0 || height <= 0) return;
  fx &= 0xFF;
  fy &= 0xFF;
  const Fractions f{
      _mm256_set1_epi16(static_cast<int16_t>(fx)), _mm256_set1_epi16(static_cast<int16_t>(256 - fx)),
      _mm256_set1_epi16(static_cast<int16_t>(fy)), _mm256_set1_epi16(static_cast<int16_t>(256 - fy))};
  const __m256i a = _mm256_set1_epi16(static_cast<int16_t>(alpha));
  if (width < kBlock) {
    NarrowSubPixelArea(d, pitch, own, q, colourDown, planeDown, width, height, f, a);
    return;
  }
  for (int top = 0; top < height; top += kBandRows) {
    WideSubPixelArea(d + top * pitch, pitch, own + top * colourDown, q + top * planeDown, colourDown, planeDown,
                     width, std::min(kBandRows, height - top), f, a);
  }
}

QUORVEL_AVX2 void PlaneAlphaSubPixelRow(uint8_t* d, const uint8_t* own, const uint8_t* q,
                                        ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int fx, int fy,
                                        int alpha) {
  PlaneAlphaSubPixelArea(d, 0, own, q, colourDown, planeDown, width, 1, fx, fy, alpha);
}

const BlendKernels kVector = {PlaneAlphaRow, PlaneAlphaSubPixelRow, PlaneAlphaSubPixelArea, "avx2"};

}  // namespace

const BlendKernels* BlendVectorKernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kVector : nullptr;
}

#else

const BlendKernels* BlendVectorKernels() { return nullptr; }

#endif
