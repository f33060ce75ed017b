#pragma once
// The visible window of an edit's text and its caret, shared by the
// TrueType and the bitmap-font looks, which give the measure of a text.

#include <functional>

#include "base/text/GWideString.h"

class GEditWindow {
 public:
  using Measure = std::function<int(const GWideString&)>;

  // The text as shown: the text, or one password character per character.
  GWideString Shown() const;
  // From character `from` on, as many characters as fit into `available`
  // pixels (and `capacity` characters when above 0).
  void LayOut(int from);
  // Clamps to -1 .. length - 1 and scrolls the window to show the caret.
  void MoveCaret(int index);
  // The width of the shown part through the caret's character.
  int CaretOffset() const;
  // The window's part of the shown text.
  GWideString Visible() const { return Shown().SubString(first, count); }
  // The caret index for a point `dx` pixels right of the window's left
  // edge, or -2 when the point is past the text's end and the box (nothing).
  int IndexAt(int dx, int boxWidth) const;

  Measure measure;
  GWideString text;
  char16_t password = 0;
  int available = 0;
  int capacity = 0;
  int first = 0;
  int count = 0;
  int caret = -1;
};
