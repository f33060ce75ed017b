/*
 * Works out which characters of a text fit into a given width and where the caret stands among
 * them. LayOut sets `first` and `count`; MoveCaret calls it to scroll, and the measuring methods
 * read the result.
 */
#include "gui/text/GEditWindow.h"

#include <algorithm>

GWideString GEditWindow::Shown() const {
  if (password == 0) return text;
  GWideString stars;
  for (int i = 0; i < text.Length(); ++i) stars.Append(password);
  return stars;
}

namespace {

// The shown form of part of the text, without copying the rest.
GWideString ShownPart(const GEditWindow& w, int start, int n) {
  if (start < 0 || n <= 0 || start >= w.text.Length()) return GWideString();
  n = std::min(n, w.text.Length() - start);
  if (w.password == 0) return w.text.SubString(start, n);
  GWideString stars;
  for (int i = 0; i < n; ++i) stars.Append(w.password);
  return stars;
}

char16_t ShownAt(const GEditWindow& w, int i) { return w.password != 0 ? w.password : w.text.At(i); }

}  // namespace

void GEditWindow::LayOut(int from) {
  const int f = std::max(from, 0);
  int sum = 0;
  int n = 0;
  for (int i = f; i < text.Length() && sum < available && (capacity <= 0 || n < capacity); ++i, ++n) {
    sum += measure ? measure(GWideString(ShownAt(*this, i))) : 0;
  }
  // The loop stops after the character that crosses the edge, which is dropped here: three of 20
  // pixels against 50 leave two.
  if (sum > available && n > 0) --n;
  first = f;
  count = n;
}

void GEditWindow::MoveCaret(int index) {
  int i = std::max(index, -1);
  if (i >= text.Length()) i = text.Length() - 1;
  if (i < first) {
    LayOut(i);
  } else if (i >= first + count) {
    // Puts the caret's character last: caret 7 with a count of 5 starts the window at 3.
    LayOut(i - count + 1);
    // Characters of unequal width: step on until the caret's one is shown.
    while (i >= first + count && first < i) LayOut(first + 1);
  }
  caret = i;
}

int GEditWindow::CaretOffset() const {
  if (caret < first || !measure) return 0;
  return measure(ShownPart(*this, first, caret - first + 1));
}

int GEditWindow::IndexAt(int dx, int boxWidth) const {
  if (count <= 0 || !measure) return -2;
  int lx = 0;
  int previous = 0;
  int w = 0;
  for (int k = first; k < first + count; ++k) {
    w = measure(GWideString(ShownAt(*this, k)));
    // The borders lie at the middle of each character: with widths of 10, dx 4 gives first - 1 and
    // dx 6 gives first.
    if (lx - previous / 2 <= dx && dx < lx + w / 2) return k - 1;
    lx += w;
    previous = w;
  }
  if (lx - w / 2 >= dx) return -2;
  // May be one past the last character; MoveCaret clamps it.
  return dx < boxWidth ? first + count : -2;
}
