/*
 * Cuts a clamped run out of the drawing order by copying the tail down and lowering the count.
 */
#include "graphics/sprite/GSpriteList.h"

#include <algorithm>

void GSpriteList::EraseRange(int index, int number) {
  if (index < 0 || index >= count) return;
  number = std::min(number, count - index);
  if (number <= 0) return;
  std::copy(data + index + number, data + count, data + index);
  count = static_cast<int16_t>(count - number);
}
