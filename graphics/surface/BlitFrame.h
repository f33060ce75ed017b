#pragma once
// The frame every blitter shares: the destination area, clipped to the
// target and to the image's placement, and the source offset of its first
// pixel. Private to the blitter sources.

#include <algorithm>
#include <cstdint>

#include "graphics/surface/GImage.h"
#include "platform/core/GRect.h"

// Members whose loops the compiler vectorises only with byte shuffles or
// 32-bit multiplies are built three times on x86-64, for the baseline
// processor, SSSE3 and AVX2, and the program loader picks the best one the
// processor runs. Clang's function multiversioning does not resolve these
// members across files, so its builds (the fuzz targets) take the baseline
// only.
#if defined(__x86_64__) && !defined(__clang__)
#define QUORVEL_BLIT_CLONES __attribute__((target_clones("default", "ssse3", "avx2")))
#else
#define QUORVEL_BLIT_CLONES
#endif

namespace blit {

struct Area {
  int left, top;      // first target pixel
  int width, height;  // pixels to draw
  int col, row;       // unmirrored image column and row of the first pixel
};

// The image covers `span` pixels from (x, y). False when nothing is left.
inline bool ClipArea(const GImage& target, int x, int y, int spanWidth, int spanHeight, const GRect* clip,
                     Area& area) {
  int left = x, top = y, right = x + spanWidth - 1, bottom = y + spanHeight - 1;
  if (clip != nullptr) {
    left = std::max(left, static_cast<int>(clip->left));
    top = std::max(top, static_cast<int>(clip->top));
    right = std::min(right, static_cast<int>(clip->right));
    bottom = std::min(bottom, static_cast<int>(clip->bottom));
  }
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, target.width - 1);
  bottom = std::min(bottom, target.height - 1);
  if (right < left || bottom < top) return false;
  area = {left, top, right - left + 1, bottom - top + 1, left - x, top - y};
  return true;
}

// The unmirrored image coordinate k of a span of n, read mirrored or not.
template <bool kMirror>
constexpr int Mirrored(int k, int n) {
  return kMirror ? n - 1 - k : k;
}

}  // namespace blit
