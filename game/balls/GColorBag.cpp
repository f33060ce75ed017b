/*
 * Keeps distinct colours packed at the front of a fixed array, so that a pick is one random index
 * below the count.
 */
#include "game/balls/GColorBag.h"

GColorBag::GColorBag() { random.SetSeed(0); }

bool GColorBag::Contains(int16_t colour) const {
  for (int i = 0; i < count; ++i)
    if (colours[i] == colour) return true;
  return false;
}

void GColorBag::Fill(int n, const int32_t* list) {
  count = 0;
  for (int i = 0; i < n; ++i) {
    const int32_t colour = list[i];
    // The range is tested before the cast, as 65536 would narrow to 0; at most six distinct values
    // pass, which fits the array.
    if (!IsValidColour(colour) || Contains(static_cast<int16_t>(colour))) continue;
    colours[count++] = static_cast<int16_t>(colour);
  }
  linesPerInsert = 1;
}

int16_t GColorBag::Pick() {
  if (count == 0) return 0;
  return colours[random.NextBelow(count)];
}

void GColorBag::Remove(int16_t colour) {
  for (int i = 0; i < count; ++i) {
    if (colours[i] != colour) continue;
    // Order is not kept: taking 1 from {0, 1, 2, 3} leaves {0, 3, 2}.
    colours[i] = colours[--count];
    ++linesPerInsert;
    return;
  }
}

void GColorBag::Add(int16_t colour) {
  if (count >= kMaxColours || !IsValidColour(colour) || Contains(colour)) return;
  colours[count++] = colour;
  if (linesPerInsert > 1) --linesPerInsert;
}
