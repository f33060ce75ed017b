/*
 * Measures and draws lines of text through a TrueType font, and makes faces through a maker that
 * can be swapped while the program runs.
 */
#include "gui/text/GTextFace.h"

#include <algorithm>
#include <new>

namespace {

GTextFace* MakeTrueType(GBitmapStore* store) { return new (std::nothrow) GTtfTextFace(store); }

GTextFace::Maker currentMaker = MakeTrueType;

// Clamping comes before the narrowing to 16 bits: 70000 becomes 1000 instead of wrapping to 4464.
int16_t PointSize(int size) { return static_cast<int16_t>(std::clamp(size, 0, 1000)); }

}  // namespace

GTextFace* GTextFace::Make(GBitmapStore* store) { return currentMaker(store); }

GTextFace::Maker GTextFace::SetMaker(Maker maker) {
  const Maker old = currentMaker;
  currentMaker = maker != nullptr ? maker : MakeTrueType;
  return old;
}

void GTtfTextFace::Measure(const GWideString& text, int size, int* width, int* height) {
  *width = 0;
  *height = 0;
  if (!font.HasFace()) return;
  // The font sums advances in 16 bits; long texts are measured in pieces
  // short enough never to wrap, and the pieces' widths added here.
  constexpr int kPiece = 128;
  // A text of 300 units is measured as 128, 128 and 44: widths add up, while the height is that of
  // the tallest piece.
  for (int at = 0; at < text.Length(); at += kPiece) {
    const int n = std::min(kPiece, text.Length() - at);
    int16_t w = 0, h = 0;
    font.MeasureText(text.SubString(at, n), PointSize(size), &w, &h);
    *width += std::max<int>(w, 0);
    *height = std::max<int>(*height, h);
  }
}

void GTtfTextFace::Render(const GWideString& text, GImage* target, int size, uint32_t colour, int x, int y) {
  if (font.HasFace() && target != nullptr && !text.IsEmpty())
    font.RenderText(text, target, PointSize(size), colour, x, y);
}
