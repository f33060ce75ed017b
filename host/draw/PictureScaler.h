#pragma once
// Scales a picture of 32-bit pixels (blue, green, red, unused) to another
// size by area coverage: each target pixel is the average of the source
// pixels under it, weighted by how much of it each covers. Enlarged, every
// source pixel becomes a solid block whose edges blend into the next block
// over at most one target pixel; at whole multiples no pixel straddles two
// blocks and the result is exactly the nearest-pixel enlargement. Edges
// stay sharp without the uneven pixel widths of plain nearest-pixel scaling
// at other factors. Reduced, each target pixel averages its area.

#include <cstdint>
#include <vector>

#include "host/core/w32base.h"

namespace host {

class PictureScaler {
 public:
  // Fixes the sizes; cheap when they are those already set.
  void Configure(int source_w, int source_h, int target_w, int target_h);

  // Computes the target pixels of `region` (target coordinates, exclusive
  // edges, inside the target) from the whole source picture. Pitches are in
  // pixels; `target` points at the target's pixel (0, 0).
  void Scale(const uint32_t* source, int source_pitch, uint32_t* target, int target_pitch,
             const RECT& region);

  // Any target pixel computed one by one from the coverage definition, for
  // tests to hold the fast paths to.
  uint32_t Reference(const uint32_t* source, int source_pitch, int x, int y) const;

 private:
  // The source pixels under each target pixel of one axis, with weights in
  // 256ths that sum to 256.
  struct Axis {
    int source = 0, target = 0;
    int max_taps = 0;
    std::vector<int> first;        // per target pixel: its first source pixel
    std::vector<uint8_t> count;    // and how many it covers
    std::vector<uint16_t> weight;  // max_taps per target pixel
    void Build(int source_size, int target_size);
  };

  // The source row scaled horizontally over the region's columns, kept for
  // the target rows that need it.
  const uint32_t* ScaledRow(const uint32_t* source, int source_pitch, int row, const RECT& region);

  Axis x_, y_;
  std::vector<uint32_t> rows_;    // row cache, max_taps rows of the region's width
  std::vector<int> row_of_slot_;  // the source row each cache slot holds, -1 none
  int cached_left_ = 0, cached_right_ = 0;
};

}  // namespace host
