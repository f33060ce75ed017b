/*
 * Intersects and joins rectangles by picking the larger or smaller of each pair of edges.
 */
#include "platform/core/GRect.h"

#include <algorithm>

bool GRect::Intersect(GRect& out, const GRect& a, const GRect& b) {
  if (!Overlaps(a, b)) return false;
  // x edges 0..9 and 5..20 share 5..9.
  out.Set(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom));
  return true;
}

bool GRect::Union(GRect& out, const GRect& a, const GRect& b) {
  out.Set(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom));
  return true;
}
