#pragma once
// A bank of 32 millisecond stopwatches on the performance counter. The
// fields measure the time since they became ready with slot 0 (shots are
// recorded and replayed by it); the banner rotator switches its texts by it.

#include <cstdint>

class GStopwatch {
 public:
  static constexpr int kSlots = 32;

  GStopwatch();

  // Restarts the slot from now. Slots outside 0..31 are ignored.
  void Start(int slot);
  // Milliseconds since the slot was last started (since counter value 0 for
  // a slot never started); 0 for a slot outside 0..31.
  float ElapsedMs(int slot) const;

  struct Slot {
    int64_t start;
    int64_t accumulated;
    int32_t running;
  };
  Slot slots[kSlots];
  int64_t frequency;
  float msPerTick;
};
