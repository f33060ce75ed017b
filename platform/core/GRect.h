#pragma once
// A rectangle of four inclusive 16-bit edges: it covers left <= x <= right
// and top <= y <= bottom, so the default (0, 0, 0, 0) is the single pixel at
// the origin.

#include <cstdint>

struct GRect {
  GRect() = default;
  GRect(int left, int top, int right, int bottom) { Set(left, top, right, bottom); }

  void Set(int l, int t, int r, int b) {
    left = static_cast<int16_t>(l);
    top = static_cast<int16_t>(t);
    right = static_cast<int16_t>(r);
    bottom = static_cast<int16_t>(b);
  }
  void SetPosSize(int l, int t, int width, int height) { Set(l, t, l + width - 1, t + height - 1); }
  void SetSize(int width, int height) { Set(left, top, left + width - 1, top + height - 1); }
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  void Offset(int dx, int dy) { Set(left + dx, top + dy, right + dx, bottom + dy); }
  void MoveTo(int x, int y) { Offset(x - left, y - top); }
  bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }

  // True when the two share at least one pixel.
  static bool Overlaps(const GRect& a, const GRect& b) {
    return !(b.bottom < a.top || a.right < b.left || a.bottom < b.top || b.right < a.left);
  }
  // The common part of a and b; false, with `out` untouched, when there is
  // none. `out` may be a or b.
  static bool Intersect(GRect& out, const GRect& a, const GRect& b);
  // The bounding rectangle of a and b; `out` may be a or b.
  static bool Union(GRect& out, const GRect& a, const GRect& b);

  bool operator==(const GRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const GRect& o) const { return !(*this == o); }

  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};
