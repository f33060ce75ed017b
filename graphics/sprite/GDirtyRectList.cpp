/*
 * Joins overlapping areas into one; passes repeat until nothing more is absorbed, because an area
 * grown by one item may reach items skipped earlier in that pass.
 */
#include "graphics/sprite/GDirtyRectList.h"

void GDirtyRectList::Remove(int index) { data[index] = data[--count]; }

bool GDirtyRectList::MergePass(GRect& rect) {
  bool merged = false;
  int index = 0;
  while (index < count) {
    if (GRect::Overlaps(data[index], rect)) {
      GRect::Union(rect, rect, data[index]);
      Remove(index);
      merged = true;
    } else {
      ++index;
    }
  }
  return merged;
}

void GDirtyRectList::Add(GDirtyRectList& list, const GRect& rect) {
  GRect grown = rect;
  while (list.MergePass(grown)) {
  }
  list.Push(grown);
}
