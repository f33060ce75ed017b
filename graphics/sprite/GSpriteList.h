#pragma once
// The drawing order of a sprite layer, first item lowest. The list holds the
// pointers only; the sprites belong to their owners.

#include "graphics/sprite/GFixedList.h"

class GSprite;

class GSpriteList : public GFixedList<GSprite*> {
 public:
  // Null when out of memory.
  static GSpriteList* Create(int16_t capacity) { return Make<GSpriteList>(capacity); }

  // Removes up to `number` items from `index` on; the later items move down
  // and keep their order.
  void EraseRange(int index, int number);

 private:
  friend class GFixedList<GSprite*>;
  GSpriteList() = default;
};
