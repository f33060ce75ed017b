#include "app/looks/GTextIndicator.h"

#include "app/core/ControlText.h"

void GTextIndicator::Bind(GBaseControl* control, const GWideString& emptyPattern,
                          const GWideString& filledPattern) {
  label = control;
  empty = emptyPattern;
  filled = filledPattern;
}

void GTextIndicator::SetCellCount(int n) {
  minimum = 0;
  cellCount = static_cast<int16_t>(n);
}

void GTextIndicator::SetValue(int v) {
  int16_t clamped = static_cast<int16_t>(v);
  if (clamped < minimum) clamped = minimum;
  if (clamped > cellCount) clamped = cellCount;
  if (label == nullptr) return;
  value = clamped;
  if (cellCount == 0) {
    SetControlText(label, GWideString());
    return;
  }
  const GWideString text = BuildText();
  if (!text.IsEmpty()) SetControlText(label, text);
}

// Cells take the character at their index modulo the pattern's length, so
// a pattern of several characters repeats along the gauge; a pattern that
// runs out (or is empty) leaves its cells out.
GWideString GTextIndicator::BuildText() const {
  GWideString text;
  for (int i = 0; i < cellCount; ++i) {
    const GWideString& pattern = i < value ? filled : empty;
    if (pattern.IsEmpty()) continue;
    text.Append(pattern.At(i % pattern.Length()));
  }
  return text;
}
