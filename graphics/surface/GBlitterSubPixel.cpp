// Sub-pixel blitters: the image resampled bilinearly at a fraction of a
// pixel. Each target pixel reads its own sample (c, r) and the three
// neighbours right, below and diagonal of it, in the mirrored direction, at
// fixed offsets from the own sample.

#include <type_traits>
#include <utility>

#include "graphics/surface/BlendKernels.h"
#include "graphics/surface/BlitFrame.h"
#include "graphics/surface/GBlitter.h"

namespace {

using blit::Area;

// The four samples of one target pixel: the colour of the own sample, the
// offsets of the neighbours and the weights.
struct Samples {
  const uint8_t* own;  // null for the plane-only modes
  ptrdiff_t right, down;
  const int32_t* weights;

  // K for channel k.
  int Filtered(int k) const {
    const uint8_t* s = own + k;
    return (weights[0] * s[0] + weights[1] * s[right] + weights[2] * s[down] +
            weights[3] * s[down + right]) >>
           16;
  }
};

// Rules: d is the target pixel, P the filtered plane, q the own sample's
// plane byte.

struct OpPlane {
  static constexpr bool kColour = true;
  static void Apply(uint8_t* d, int P, int, const Samples& s, uint8_t) {
    if (P == 255) return;
    for (int k = 0; k < 3; ++k) {
      if (P == 0) {
        d[k] = s.own[k];
      } else {
        const int K = s.Filtered(k);
        d[k] = static_cast<uint8_t>(K + (((d[k] - K) * P) >> 8));
      }
    }
  }
};

struct OpPlaneAlpha {
  static constexpr bool kColour = true;
  static void Apply(uint8_t* d, int P, int, const Samples& s, uint8_t alpha) {
    if (P == 255) return;
    const int e = (255 - P) * alpha;
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + ((e * (s.Filtered(k) - d[k])) >> 16));
  }
};

struct OpLighten {
  static constexpr bool kColour = false;
  static void Apply(uint8_t* d, int P, int, const Samples&, uint8_t alpha) {
    if (P == 0) return;
    const int strength = P * alpha;
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((255 - d[k]) * strength) >> 16));
  }
};

struct OpDarken {
  static constexpr bool kColour = false;
  static void Apply(uint8_t* d, int P, int q, const Samples&, uint8_t) {
    if (P == 255) return;
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((d[k] * q) >> 8);
  }
};

template <class Op, int kMirror>
__attribute__((always_inline)) inline void BlitSubPixel(GImage* target, const GImage* source, int16_t x,
                                                        int16_t y, int16_t fx, int16_t fy, uint8_t alpha,
                                                        const GRect* clip) {
  constexpr bool kMirrorX = (kMirror & 1) != 0;
  constexpr bool kMirrorY = (kMirror & 2) != 0;
  uint8_t* targetPixels = target->GetPixels();
  const uint8_t* plane = source->GetPlane();
  const uint8_t* pixels = Op::kColour ? source->GetPixels() : nullptr;
  if (targetPixels == nullptr || plane == nullptr || (Op::kColour && pixels == nullptr)) return;
  Area area;
  if (!blit::ClipArea(*target, x, y, source->width - 1, source->height - 1, clip, area)) return;

  int32_t weights[4];
  SubPixelWeights(fx, fy, weights);
  const int width = source->width;
  const ptrdiff_t planeRight = kMirrorX ? -1 : 1;
  const ptrdiff_t planeDown = kMirrorY ? -width : width;
  const ptrdiff_t colourStride = static_cast<ptrdiff_t>(width) * 3;
  const ptrdiff_t targetPitch = target->GetPitch();
  const int col = blit::Mirrored<kMirrorX>(area.col, width);
  uint8_t* row = targetPixels + area.top * targetPitch + area.left * 3;
  const auto samplesOf = [&](int j) {
    const int r = blit::Mirrored<kMirrorY>(area.row + j, source->height);
    return std::pair{Op::kColour ? pixels + r * colourStride + col * 3 : nullptr,
                     plane + static_cast<ptrdiff_t>(r) * width + col};
  };
  if constexpr (std::is_same_v<Op, OpPlaneAlpha> && !kMirrorX) {
    // Each next row's samples lie one row down (or up) the source, where the
    // area blend reuses what it read for the row before.
    const auto [own, q] = samplesOf(0);
    BlendBestKernels().planeAlphaSubPixelArea(row, targetPitch, own, q, kMirrorY ? -colourStride : colourStride,
                                              planeDown, area.width, area.height, fx, fy, alpha);
    return;
  }
  for (int j = 0; j < area.height; ++j, row += targetPitch) {
    const auto [own, q] = samplesOf(j);
    for (int i = 0; i < area.width; ++i) {
      const ptrdiff_t at = planeRight * i;
      const uint8_t* p = q + at;
      const int P = (weights[0] * p[0] + weights[1] * p[planeRight] + weights[2] * p[planeDown] +
                     weights[3] * p[planeDown + planeRight]) >>
                    16;
      const Samples samples{Op::kColour ? own + 3 * at : nullptr, 3 * planeRight,
                            kMirrorY ? -colourStride : colourStride, weights};
      Op::Apply(row + 3 * i, P, p[0], samples, alpha);
    }
  }
}

}  // namespace

void SubPixelWeights(int fx, int fy, int32_t weights[4]) {
  fx &= 0xFF;
  fy &= 0xFF;
  weights[0] = fx * fy;
  weights[1] = (256 - fx) * fy;
  weights[2] = fx * (256 - fy);
  weights[3] = (256 - fx) * (256 - fy);
}

// The named entry points: four mirrors per mode, with or without alpha.
// The unmirrored plane-alpha rows go through the row blends, built for each
// processor; the per-pixel loops gain nothing from processor-specific
// copies.
#define QUORVEL_SUBPIXEL_MEMBER(name, mirror, Op, clones)                                              \
  clones void name(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx, int16_t fy, \
                   const GRect* clip) {                                                                \
    BlitSubPixel<Op, mirror>(target, source, x, y, fx, fy, 0, clip);                                   \
  }
#define QUORVEL_SUBPIXEL_ALPHA_MEMBER(name, mirror, Op, clones)                                        \
  clones void name(GImage* target, const GImage* source, int16_t x, int16_t y, int16_t fx, int16_t fy, \
                   uint8_t alpha, const GRect* clip) {                                                 \
    BlitSubPixel<Op, mirror>(target, source, x, y, fx, fy, alpha, clip);                               \
  }
#define QUORVEL_SUBPIXEL_MODE(member, name, Op, clones)                        \
  member(Blit##name, 0, Op, clones) member(Blit##name##MirrorX, 1, Op, clones) \
      member(Blit##name##MirrorY, 2, Op, clones) member(Blit##name##MirrorXY, 3, Op, clones)

QUORVEL_SUBPIXEL_MODE(QUORVEL_SUBPIXEL_MEMBER, PlaneSubPixel, OpPlane, )
QUORVEL_SUBPIXEL_MODE(QUORVEL_SUBPIXEL_ALPHA_MEMBER, PlaneAlphaSubPixel, OpPlaneAlpha, )
QUORVEL_SUBPIXEL_MODE(QUORVEL_SUBPIXEL_ALPHA_MEMBER, LightenSubPixel, OpLighten, )
QUORVEL_SUBPIXEL_MODE(QUORVEL_SUBPIXEL_MEMBER, DarkenSubPixel, OpDarken, )

#undef QUORVEL_SUBPIXEL_MODE
#undef QUORVEL_SUBPIXEL_ALPHA_MEMBER
#undef QUORVEL_SUBPIXEL_MEMBER
