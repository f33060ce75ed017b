#pragma once
// The walk every resampler and rotated renderer shares: a 16.16 source
// position that moves by fixed steps from one destination pixel to the next,
// and the bilinear sample taken where it lands. Private to the transform
// sources.

#include <cstdint>

namespace walk {

struct Steps {
  int64_t u, v;        // source position at the first destination pixel
  int32_t colU, colV;  // one destination column further
  int32_t rowU, rowV;  // one destination row further
};

// The top-left source pixel of a sample and the fractions toward the next
// column and row, 0-255.
struct Sample {
  int iu, iv;
  int fx, fy;
};

// Signed differences and arithmetic shifts, as the samples are specified.
inline int Lerp(int a, int b, int f) { return a + (((b - a) * f) >> 8); }
inline int Bilinear(int p00, int p10, int p01, int p11, int fx, int fy) {
  return Lerp(Lerp(p00, p10, fx), Lerp(p01, p11, fx), fy);
}

// Visits cols x rows destination pixels row by row: inside(col, row, sample)
// where the four samples lie in a w x h source, outside(col, row) elsewhere.
template <typename Inside, typename Outside>
inline void Run(const Steps& steps, int cols, int rows, int w, int h, Inside inside, Outside outside) {
  int64_t rowU = steps.u, rowV = steps.v;
  for (int row = 0; row < rows; ++row) {
    int64_t u = rowU, v = rowV;
    for (int col = 0; col < cols; ++col) {
      const int64_t iu = u >> 16, iv = v >> 16;
      if (iu >= 0 && iv >= 0 && iu < w - 1 && iv < h - 1) {
        inside(col, row,
               Sample{static_cast<int>(iu), static_cast<int>(iv), static_cast<int>((u >> 8) & 255),
                      static_cast<int>((v >> 8) & 255)});
      } else {
        outside(col, row);
      }
      u += steps.colU;
      v += steps.colV;
    }
    rowU += steps.rowU;
    rowV += steps.rowV;
  }
}

// One channel of 24-bit rows (`pitch` bytes apart) at byte offset `channel`.
inline int SampleColour(const uint8_t* pixels, int pitch, const Sample& s, int channel) {
  const uint8_t* p = pixels + static_cast<int64_t>(s.iv) * pitch + s.iu * 3 + channel;
  return Bilinear(p[0], p[3], p[pitch], p[pitch + 3], s.fx, s.fy);
}

// A plane of rows `width` bytes apart.
inline int SamplePlane(const uint8_t* plane, int width, const Sample& s) {
  const uint8_t* p = plane + static_cast<int64_t>(s.iv) * width + s.iu;
  return Bilinear(p[0], p[1], p[width], p[width + 1], s.fx, s.fy);
}

}  // namespace walk

struct GImageTransform;

namespace walk {

// The walk of a transform from the destination pixel that stands for the
// point (bx, by) of its bounds: the point is taken back through the inverse
// of the rotation and scaling, with the same matrix as the steps.
Steps Start(const GImageTransform& transform, int bx, int by);

}  // namespace walk
