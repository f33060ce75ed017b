#include "host/draw/PictureScaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr uint32_t kWhole = 256;

// a * (256 - w) + b * w, rounded, for the four bytes of two pixels at once:
// two bytes per 32-bit lane pair, each product below 65536.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = kWhole - w;
  const uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ga =
      ((((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u)) & 0xFF00FF00u;
  return rb | ga;
}

// Byte by byte, so that the compiler blends many bytes per instruction.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int pixels) {
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  auto* po = reinterpret_cast<uint8_t*>(out);
  const uint32_t v = kWhole - w;
  const int bytes = pixels * 4;
  for (int i = 0; i < bytes; ++i) po[i] = static_cast<uint8_t>((pa[i] * v + pb[i] * w + 128) >> 8);
}

// The weighted sum of `count` pixels, weights in 256ths summing to 256.
inline uint32_t Mix(const uint32_t* const* pixels, const uint16_t* weights, int count) {
  uint32_t sum[4] = {128, 128, 128, 128};
  for (int k = 0; k < count; ++k) {
    const uint32_t p = *pixels[k];
    for (int c = 0; c < 4; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * weights[k];
  }
  return (sum[0] >> 8) | ((sum[1] >> 8) << 8) | ((sum[2] >> 8) << 16) | ((sum[3] >> 8) << 24);
}

}  // namespace

void PictureScaler::Axis::Build(int source_size, int target_size) {
  source = source_size;
  target = target_size;
  // Target pixel d covers source [d * s / t, (d + 1) * s / t); in units of
  // 1 / t of a source pixel that is [d * s, (d + 1) * s), and source pixel
  // i is [i * t, (i + 1) * t).
  const int64_t s = source_size, t = target_size;
  max_taps = static_cast<int>((s + t - 1) / t) + 1;
  first.assign(static_cast<size_t>(t), 0);
  count.assign(static_cast<size_t>(t), 0);
  weight.assign(static_cast<size_t>(t * max_taps), 0);
  for (int64_t d = 0; d < t; ++d) {
    const int64_t begin = d * s, end = (d + 1) * s;
    const int64_t i0 = begin / t, i1 = std::min((end + t - 1) / t, s);  // covered: [i0, i1)
    uint16_t* w = &weight[static_cast<size_t>(d * max_taps)];
    int taps = 0, total = 0, largest = 0;
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t overlap = std::min(end, (i + 1) * t) - std::max(begin, i * t);
      const int share = static_cast<int>((overlap * kWhole * 2 + s) / (2 * s));
      if (share == 0) continue;
      if (taps == 0) first[static_cast<size_t>(d)] = static_cast<int>(i);
      // Taps are consecutive source pixels; a zero share inside would break
      // that, and cannot happen (only the outer pixels can be barely covered).
      w[taps] = static_cast<uint16_t>(share);
      if (share > w[largest]) largest = taps;
      total += share;
      ++taps;
    }
    if (taps == 0) {  // a sliver of one pixel rounded away: take that pixel whole
      first[static_cast<size_t>(d)] = static_cast<int>(std::min(i0, s - 1));
      w[0] = 0;
      taps = 1;
    }
    w[largest] = static_cast<uint16_t>(w[largest] + static_cast<int>(kWhole) - total);
    count[static_cast<size_t>(d)] = static_cast<uint8_t>(taps);
  }
}

void PictureScaler::Configure(int source_w, int source_h, int target_w, int target_h) {
  if (x_.source != source_w || x_.target != target_w) x_.Build(source_w, target_w);
  if (y_.source != source_h || y_.target != target_h) y_.Build(source_h, target_h);
  row_of_slot_.assign(static_cast<size_t>(y_.max_taps), -1);
  rows_.resize(static_cast<size_t>(y_.max_taps) * static_cast<size_t>(target_w));
}

const uint32_t* PictureScaler::ScaledRow(const uint32_t* source, int source_pitch, int row,
                                         const RECT& region) {
  const size_t slot = static_cast<size_t>(row % y_.max_taps);
  uint32_t* out = &rows_[slot * static_cast<size_t>(x_.target)];
  if (row_of_slot_[slot] == row) return out;
  row_of_slot_[slot] = row;
  const uint32_t* in = source + static_cast<ptrdiff_t>(row) * source_pitch;
  for (LONG d = region.left; d < region.right; ++d) {
    const int taps = x_.count[static_cast<size_t>(d)];
    const int i = x_.first[static_cast<size_t>(d)];
    const uint16_t* w = &x_.weight[static_cast<size_t>(d) * static_cast<size_t>(x_.max_taps)];
    if (taps == 1) {
      out[d - region.left] = in[i];
    } else if (taps == 2) {
      out[d - region.left] = Blend(in[i], in[i + 1], w[1]);
    } else {
      const uint32_t* pixels[64];
      for (int k = 0; k < taps && k < 64; ++k) pixels[k] = &in[i + k];
      out[d - region.left] = Mix(pixels, w, std::min(taps, 64));
    }
  }
  return out;
}

void PictureScaler::Scale(const uint32_t* source, int source_pitch, uint32_t* target, int target_pitch,
                          const RECT& region) {
  if (region.right <= region.left || region.bottom <= region.top) return;
  std::fill(row_of_slot_.begin(), row_of_slot_.end(), -1);
  const int width = static_cast<int>(region.right - region.left);
  int previous_row = -1;  // the source row the previous target row copied whole
  for (LONG d = region.top; d < region.bottom; ++d) {
    uint32_t* out = target + static_cast<ptrdiff_t>(d) * target_pitch + region.left;
    const int taps = y_.count[static_cast<size_t>(d)];
    const int j = y_.first[static_cast<size_t>(d)];
    const uint16_t* w = &y_.weight[static_cast<size_t>(d) * static_cast<size_t>(y_.max_taps)];
    if (taps == 1 && j == previous_row) {
      // Inside a block: the same pixels as the row above.
      std::memcpy(out, out - target_pitch, static_cast<size_t>(width) * 4);
      continue;
    }
    previous_row = taps == 1 ? j : -1;
    if (taps == 1) {
      std::memcpy(out, ScaledRow(source, source_pitch, j, region), static_cast<size_t>(width) * 4);
    } else if (taps == 2) {
      const uint32_t* a = ScaledRow(source, source_pitch, j, region);
      const uint32_t* b = ScaledRow(source, source_pitch, j + 1, region);
      BlendRows(a, b, w[1], out, width);
    } else {
      const uint32_t* rows[64];
      const int used = std::min(taps, 64);
      for (int k = 0; k < used; ++k) rows[k] = ScaledRow(source, source_pitch, j + k, region);
      for (int x = 0; x < width; ++x) {
        const uint32_t* pixels[64];
        for (int k = 0; k < used; ++k) pixels[k] = rows[k] + x;
        out[x] = Mix(pixels, w, used);
      }
    }
  }
}

uint32_t PictureScaler::Reference(const uint32_t* source, int source_pitch, int x, int y) const {
  // Straight from the definition: the weights of both axes multiplied, the
  // channels summed in 65536ths.
  uint64_t sum[4] = {0, 0, 0, 0};
  const size_t cx = static_cast<size_t>(x), cy = static_cast<size_t>(y);
  for (int ky = 0; ky < y_.count[cy]; ++ky)
    for (int kx = 0; kx < x_.count[cx]; ++kx) {
      const uint32_t p = source[static_cast<ptrdiff_t>(y_.first[cy] + ky) * source_pitch + x_.first[cx] + kx];
      const uint64_t w =
          uint64_t{y_.weight[cy * static_cast<size_t>(y_.max_taps) + static_cast<size_t>(ky)]} *
          x_.weight[cx * static_cast<size_t>(x_.max_taps) + static_cast<size_t>(kx)];
      for (int c = 0; c < 4; ++c) sum[c] += ((p >> (8 * c)) & 0xFF) * w;
    }
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>((sum[c] + 32768) >> 16) << (8 * c);
  return out;
}

}  // namespace host
