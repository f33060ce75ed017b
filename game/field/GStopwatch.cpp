/*
 * Scales performance counter differences to milliseconds: the constructor fixes the factor once,
 * Start notes the count, ElapsedMs measures from there.
 */
#include "game/field/GStopwatch.h"

#include "host/system/w32time.h"

namespace {

int64_t Counter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < GStopwatch::kSlots; }

}  // namespace

GStopwatch::GStopwatch() : slots{} {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  frequency = f.QuadPart;
  msPerTick = frequency > 0 ? 1000.0f / static_cast<float>(frequency) : 0.0f;
}

void GStopwatch::Start(int slot) {
  if (!ValidSlot(slot)) return;
  slots[slot].running = 1;
  slots[slot].accumulated = 0;
  slots[slot].start = Counter();
}

float GStopwatch::ElapsedMs(int slot) const {
  if (!ValidSlot(slot)) return 0.0f;
  // Subtracting in 64-bit integers first keeps small differences that two large counts turned into
  // floats would lose.
  return static_cast<float>(Counter() - slots[slot].start) * msPerTick;
}
