#pragma once
// A small gauge drawn as text in a label: a row of cells, the first `value`
// of them with the filled character and the rest with the empty one; the
// label's font turns the characters into the gauge's pictures.

#include <cstdint>

#include "base/text/GWideString.h"

class GBaseControl;

class GTextIndicator {
 public:
  void Bind(GBaseControl* label, const GWideString& emptyPattern, const GWideString& filledPattern);
  // Takes effect at the next SetValue.
  void SetCellCount(int n);
  // Clamped to 0..cell count; without a label nothing happens and the value
  // is not kept.
  void SetValue(int v);
  GWideString BuildText() const;
  int GetValue() const { return value; }
  int GetCellCount() const { return cellCount; }

 private:
  GBaseControl* label = nullptr;
  int16_t value = 0;
  int16_t minimum = 0;
  int16_t cellCount = 10;
  GWideString filled;
  GWideString empty;
};
