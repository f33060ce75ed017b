#pragma once
// GPoint16: a point of two signed 16-bit coordinates, x then y; what the GUI
// works in.

#include <cstdint>

struct GPoint16 {
  // Both store the values truncated to 16 bits.
  GPoint16& Set(int x_, int y_) {
    x = static_cast<int16_t>(x_);
    y = static_cast<int16_t>(y_);
    return *this;
  }
  GPoint16& SetXY(int x_, int y_) { return Set(x_, y_); }

  int16_t x;
  int16_t y;
};
