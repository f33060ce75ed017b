#pragma once
// A millisecond stopwatch over the performance counter or, when that is not
// wanted or missing, over timeGetTime. Timers of the second kind share one
// raised timer resolution: the first raises it, the last one to go lowers it.

#include <cstdint>

class GTimer {
 public:
  explicit GTimer(bool useCounter);
  ~GTimer();
  GTimer(const GTimer&) = delete;
  GTimer& operator=(const GTimer&) = delete;

  double Now();
  void Reset() {
    intervals = 0;
    totalMs = 0;
  }
  double Start() {
    startMs = Now();
    return totalMs;
  }
  double Stop() {
    totalMs += Now() - startMs;
    intervals += 1;
    return totalMs;
  }
  double GetTotal() const { return totalMs; }
  bool UsesCounter() const { return useCounter != 0; }

 private:
  uint8_t useCounter;
  double msPerTick = 0.001;
  double lastReading = 0;
  int intervals = 0;
  double totalMs = 0;
  double startMs = 0;
};
