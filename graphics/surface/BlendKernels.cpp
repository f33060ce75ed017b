// The plain build of the row blends: byte-wise loops over runs of pixels,
// which the compiler vectorises in 32-bit lanes in each processor-specific
// copy of the entry points.
#include "graphics/surface/BlendKernels.h"

#include <algorithm>

#include "graphics/surface/BlitFrame.h"
#include "graphics/surface/GBlitter.h"

namespace {

// Pixels handled per run.
constexpr int kRun = 128;

// The strength (255 - plane) * alpha of n pixels, repeated for the three
// bytes of each, so that the blend that follows reads every array with the
// same step, one byte at a time.
__attribute__((always_inline)) inline void Strengths(const int32_t* planeValues, int n, int alpha,
                                                     int32_t* strength) {
  for (int i = 0; i < n; ++i) {
    const int32_t e = (255 - planeValues[i]) * alpha;
    strength[3 * i] = e;
    strength[3 * i + 1] = e;
    strength[3 * i + 2] = e;
  }
}

QUORVEL_BLIT_CLONES void PlaneAlphaRow(uint8_t* d, const uint8_t* c, const uint8_t* plane, int width,
                                       int alpha) {
  int32_t planeValues[kRun];
  int32_t strength[3 * kRun];
  for (int start = 0; start < width; start += kRun) {
    const int n = std::min(kRun, width - start);
    for (int i = 0; i < n; ++i) planeValues[i] = plane[start + i];
    Strengths(planeValues, n, alpha, strength);
    uint8_t* out = d + 3 * start;
    const uint8_t* in = c + 3 * start;
    for (int k = 0; k < 3 * n; ++k)
      out[k] = static_cast<uint8_t>(out[k] + ((strength[k] * (in[k] - out[k])) >> 16));
  }
}

QUORVEL_BLIT_CLONES void PlaneAlphaSubPixelRow(uint8_t* d, const uint8_t* own, const uint8_t* q,
                                               ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int fx,
                                               int fy, int alpha) {
  int32_t w[4];
  SubPixelWeights(fx, fy, w);
  int32_t planeValues[kRun];
  int32_t strength[3 * kRun];
  for (int start = 0; start < width; start += kRun) {
    const int n = std::min(kRun, width - start);
    const uint8_t* p = q + start;
    for (int i = 0; i < n; ++i) {
      planeValues[i] =
          (w[0] * p[i] + w[1] * p[i + 1] + w[2] * p[i + planeDown] + w[3] * p[i + planeDown + 1]) >> 16;
    }
    Strengths(planeValues, n, alpha, strength);
    uint8_t* out = d + 3 * start;
    const uint8_t* c = own + 3 * start;
    for (int k = 0; k < 3 * n; ++k) {
      const int K =
          (w[0] * c[k] + w[1] * c[k + 3] + w[2] * c[k + colourDown] + w[3] * c[k + colourDown + 3]) >> 16;
      out[k] = static_cast<uint8_t>(out[k] + ((strength[k] * (K - out[k])) >> 16));
    }
  }
}

void PlaneAlphaSubPixelArea(uint8_t* d, ptrdiff_t pitch, const uint8_t* own, const uint8_t* q,
                            ptrdiff_t colourDown, ptrdiff_t planeDown, int width, int height, int fx, int fy,
                            int alpha) {
  for (int j = 0; j < height; ++j, d += pitch, own += colourDown, q += planeDown)
    PlaneAlphaSubPixelRow(d, own, q, colourDown, planeDown, width, fx, fy, alpha);
}

const BlendKernels& PickKernels() {
  const BlendKernels* vector = BlendVectorKernels();
  return vector != nullptr ? *vector : kBlendPlainKernels;
}

}  // namespace

const BlendKernels kBlendPlainKernels = {PlaneAlphaRow, PlaneAlphaSubPixelRow, PlaneAlphaSubPixelArea, "plain"};

const BlendKernels& BlendBestKernels() {
  static const BlendKernels& best = PickKernels();
  return best;
}

namespace {
// Makes the choice while the program loads rather than in the first blit.
[[maybe_unused]] const BlendKernels& kChosenAtLoad = BlendBestKernels();
}  // namespace
