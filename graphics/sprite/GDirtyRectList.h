#pragma once
// The screen areas a render pass must redraw. Adding an area merges it with
// every area it overlaps, so no two items ever overlap (they may touch) and
// each pixel is redrawn once.

#include "graphics/sprite/GFixedList.h"
#include "platform/core/GRect.h"

class GDirtyRectList : public GFixedList<GRect> {
 public:
  // Null when out of memory.
  static GDirtyRectList* Create(int16_t capacity) { return Make<GDirtyRectList>(capacity); }

  // Merges `rect` with every item it overlaps, again until nothing more
  // merges, then appends the result. A full list drops a rectangle that
  // overlaps nothing; a merge always frees a slot first.
  static void Add(GDirtyRectList& list, const GRect& rect);
  // Moves the last item into the slot: the order of the others changes.
  void Remove(int index);

 private:
  friend class GFixedList<GRect>;
  GDirtyRectList() = default;
  bool MergePass(GRect& rect);
};
