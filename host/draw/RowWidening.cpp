#include "host/draw/RowWidening.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace host {
namespace {

// Four pixels at a time as three words in and four out (little-endian).
void WidenPlain(const uint8_t* src, uint8_t* dst, int w) {
  constexpr uint32_t kOpaque = 0xFF000000u;
  int i = 0;
  for (; i + 4 <= w; i += 4, src += 12, dst += 16) {
    uint32_t in[3];
    std::memcpy(in, src, sizeof in);
    const uint32_t out[4] = {in[0] | kOpaque, (in[0] >> 24) | (in[1] << 8) | kOpaque,
                             (in[1] >> 16) | (in[2] << 16) | kOpaque, (in[2] >> 8) | kOpaque};
    std::memcpy(dst, out, sizeof out);
  }
  for (; i < w; ++i, src += 3, dst += 4) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = 255;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels (48 bytes in, 64 out) at a time with byte shuffles.
__attribute__((target("ssse3"))) void WidenSsse3(const uint8_t* src, uint8_t* dst, int w) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 16 <= w; i += 16, src += 48, dst += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i quads[4] = {a, _mm_alignr_epi8(b, a, 12), _mm_alignr_epi8(c, b, 8), _mm_srli_si128(c, 4)};
    for (int q = 0; q < 4; ++q)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * q),
                       _mm_or_si128(_mm_shuffle_epi8(quads[q], spread), opaque));
  }
  WidenPlain(src, dst, w - i);
}

// Eight pixels of the 32 bytes at p: the words `from` of them (three for
// each half) spread to four pixels in each half.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen8(const uint8_t* p, __m256i from) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                                          4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i words = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), from);
  return _mm256_or_si256(_mm256_shuffle_epi8(words, spread), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// 32 pixels (96 bytes in, 128 out) at a time; the last eight are read from
// the 32 bytes that end the block, so nothing past it is read. Streamed
// stores that pass the cache measured several times slower here.
__attribute__((target("avx2"))) void WidenAvx2(const uint8_t* src, uint8_t* dst, int w) {
  const __m256i first = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
  const __m256i last = _mm256_setr_epi32(2, 3, 4, 0, 5, 6, 7, 0);
  int i = 0;
  for (; i + 32 <= w; i += 32, src += 96, dst += 128) {
    const __m256i out[4] = {Widen8(src, first), Widen8(src + 24, first), Widen8(src + 48, first),
                            Widen8(src + 64, last)};
    for (int q = 0; q < 4; ++q) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * q), out[q]);
  }
  WidenSsse3(src, dst, w - i);
}
#endif

// The builds come in order of speed.
const RowWidening& Pick() {
  static const std::vector<RowWidening> builds = RowWidenings();
  return builds.back();
}

[[maybe_unused]] const RowWidening& kChosenAtLoad = BestRowWidening();

}  // namespace

std::vector<RowWidening> RowWidenings() {
  std::vector<RowWidening> builds{{WidenPlain, "plain"}};
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) builds.push_back({WidenSsse3, "ssse3"});
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("avx2")) builds.push_back({WidenAvx2, "avx2"});
#endif
  return builds;
}

const RowWidening& BestRowWidening() {
  static const RowWidening& best = Pick();
  return best;
}

}  // namespace host
