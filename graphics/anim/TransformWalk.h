#pragma once
// The walk every resampler and rotated renderer shares: a 16.16 source
// position that moves by fixed steps from one destination pixel to the next,
// and the bilinear sample taken where it lands. Private to the transform
// sources.

#include <cstdint>

#include "graphics/surface/GMemBlock.h"

struct GImageTransform;
class GImage;
struct GRect;

namespace walk {

// A reference on a block for as long as a resampler writes into it.
class BlockHold {
 public:
  explicit BlockHold(GMemBlock* block) : block_(block) {
    if (block_ != nullptr) block_->AddRef();
  }
  ~BlockHold() {
    if (block_ != nullptr && block_->Release()) block_->Destroy();
  }
  BlockHold(const BlockHold&) = delete;
  BlockHold& operator=(const BlockHold&) = delete;

 private:
  GMemBlock* block_;
};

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

// The columns [first, last) of a row whose samples lie inside the source;
// empty when first == last, and 0 <= first <= last <= cols.
struct Span {
  int first, last;
};

// The inside spans of a walk's rows over a w x h source, row after row:
// the columns whose sample has 0 <= u >> 16 < w - 1 and 0 <= v >> 16 < h - 1.
// Each of the four conditions holds from one column on or up to one column
// along a row, so the inside is one span. Each such edge moves steadily from
// row to row and, kept inside the row, at most cols columns over all rows:
// after the first row it is followed by single steps, without division.
class SpanWalk {
 public:
  SpanWalk(const Steps& steps, int cols, int w, int h)
      : cols_(cols < 0 ? 0 : cols),
        u_(steps.u, steps.colU, steps.rowU, (int64_t{w} - 1) * 65536, cols_),
        v_(steps.v, steps.colV, steps.rowV, (int64_t{h} - 1) * 65536, cols_) {}

  // The span of the next row, the first one on the first call.
  Span Next() {
    u_.Find(cols_);
    v_.Find(cols_);
    const int first = u_.first.column > v_.first.column ? u_.first.column : v_.first.column;
    const int last = u_.last.column < v_.last.column ? u_.last.column : v_.last.column;
    u_.Move();
    v_.Move();
    return first < last ? Span{first, last} : Span{0, 0};
  }

 private:
  // The first column c of [0, cols) with x + c d >= bound, or cols. A
  // condition x + c d < bound is kept as -x - c d >= 1 - bound.
  struct Edge {
    Edge(int64_t x, int64_t d, int64_t step, int64_t bound, int cols)
        : x(x), d(d), step(step), bound(bound), column(First(cols)) {}
    bool Reached(int64_t c) const { return x + c * d >= bound; }
    // Exactly, by division: the first row.
    int First(int cols) const {
      if (d <= 0) return x >= bound ? 0 : cols;
      const int64_t need = bound - x;  // c d >= need
      const int64_t c = need <= 0 ? 0 : (need + d - 1) / d;
      return c < cols ? static_cast<int>(c) : cols;
    }
    // The row moved by a step: x grew, so the edge can only have moved
    // left, or x fell, and it can only have moved right.
    void Find(int cols) {
      if (step >= 0) {
        while (column > 0 && Reached(column - 1)) --column;
      } else {
        while (column < cols && !Reached(column)) ++column;
      }
    }
    int64_t x, d, step, bound;
    int column;
  };
  // 0 <= x + c d < end: from the edge where 0 (d >= 0) or end (d < 0) is
  // passed up to the one where the other is.
  struct Axis {
    Axis(int64_t x, int32_t d, int32_t step, int64_t end, int cols)
        : first(d >= 0 ? Edge(x, d, step, 0, cols) : Edge(-x, -int64_t{d}, -int64_t{step}, 1 - end, cols)),
          last(d >= 0 ? Edge(x, d, step, end, cols) : Edge(-x, -int64_t{d}, -int64_t{step}, 1, cols)) {}
    void Find(int cols) {
      first.Find(cols);
      last.Find(cols);
    }
    void Move() {
      first.x += first.step;
      last.x += last.step;
    }
    Edge first, last;
  };

  int cols_;
  Axis u_, v_;
};

// Visits cols x rows destination pixels row by row: inside(col, row, sample)
// where the four samples lie in a w x h source, outside(col, row) elsewhere.
template <typename Inside, typename Outside>
inline void Run(const Steps& steps, int cols, int rows, int w, int h, Inside inside, Outside outside) {
  SpanWalk spans(steps, cols, w, h);
  int64_t rowU = steps.u, rowV = steps.v;
  for (int row = 0; row < rows; ++row) {
    const Span span = spans.Next();
    for (int col = 0; col < span.first; ++col) outside(col, row);
    int64_t u = rowU + int64_t{span.first} * steps.colU, v = rowV + int64_t{span.first} * steps.colV;
    for (int col = span.first; col < span.last; ++col) {
      inside(col, row,
             Sample{static_cast<int>(u >> 16), static_cast<int>(v >> 16), static_cast<int>((u >> 8) & 255),
                    static_cast<int>((v >> 8) & 255)});
      u += steps.colU;
      v += steps.colV;
    }
    for (int col = span.last; col < cols; ++col) outside(col, row);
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

// The walk of a transform from the destination pixel that stands for the
// point (bx, by) of its bounds: the point is taken back through the inverse
// of the rotation and scaling, with the same matrix as the steps.
Steps Start(const GImageTransform& transform, int bx, int by);

// The steps moved on by whole destination columns and rows.
inline Steps Advance(Steps steps, int cols, int rows) {
  steps.u += int64_t{cols} * steps.colU + int64_t{rows} * steps.rowU;
  steps.v += int64_t{cols} * steps.colV + int64_t{rows} * steps.rowV;
  return steps;
}

// Draws the walk over a w x h source straight into the target: its first
// sample lands on (x, y), and at most cols x rows pixels from there are
// drawn, only inside `clip` (inclusive). Each sample inside the source is
// blended by its opacity (255 - plane) times alpha, or added, limited to
// 255; samples outside leave the target as it is. An area cut by the clip
// samples exactly what the whole area samples there. The source needs 24-bit
// pixels and a plane, the target 24-bit pixels; otherwise nothing is drawn.
void Render(GImage* target, const GImage* source, const Steps& steps, int x, int y, int cols, int rows,
            const GRect& clip, uint8_t alpha, bool additive);

// The part of a self-drawn sprite's screen rectangle to draw: inside the
// clip (or the whole target) and the target. False when nothing is left.
bool VisibleArea(const GImage& target, const GRect* clip, const GRect& screenRect, GRect& visible);

// The frame drawn as it is, by plane and alpha, mirrored by `mirror` (0-3;
// other values draw nothing), at a sub-pixel fraction when asked. A frame
// without 24-bit pixels draws nothing.
void BlitUntransformed(GImage* target, const GImage* image, int x, int y, uint8_t mirror, bool subPixel,
                       int fx, int fy, uint8_t alpha, const GRect& clip);

}  // namespace walk
