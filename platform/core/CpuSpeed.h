#pragma once
// The processor-speed estimate by which the game decides how many effects to
// show.

#include <cstdint>

// Counts processor cycles over an interval and divides them by the time that
// really passed: the clock in MHz. The counter runs at a constant rate, so
// the interval may be spent working (the game loads its pictures meanwhile)
// as well as asleep; Finish sleeps only for what is missing of the shortest
// interval that reads the clock precisely enough.
class CpuClockMeter {
 public:
  static constexpr uint32_t kMinimumMs = 50;

  void Start();
  // The clock in MHz since Start; 0 when the counter went backwards (a move
  // to an unsynchronised core) or Start was never called.
  uint64_t Finish() const;

 private:
  uint64_t startCycles = 0;
  int64_t startNanoseconds = 0;
  bool started = false;
};

// A whole measurement on its own: counts the cycles over a 50 ms sleep with
// the process and thread raised to their highest priorities (restored
// afterwards). Blocks the calling thread for about 60 ms.
uint64_t EstimateCpuMhz();
