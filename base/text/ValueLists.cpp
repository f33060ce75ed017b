/*
 * Turns separated text into numbers: one shared splitter walks the text and hands each piece to a
 * callback that converts and appends it.
 */
#include "base/text/ValueLists.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text/TextRoutines.h"

namespace {

// Calls `take` with each non-empty piece of the text, zero-terminated.
template <typename Take>
void ForEachPiece(const char* text, const char* separators, Take take) {
  if (text == nullptr) return;
  // Without separators the whole text is one piece, so ParseDecimal reads "1,2" as 1.
  if (separators == nullptr) separators = "";
  std::string piece;
  while (*text != '\0') {
    text += std::strspn(text, separators);
    const size_t length = std::strcspn(text, separators);
    // Only the terminator is left, as after the "]" of "[1, 2]" with separators "[, ]".
    if (length == 0) break;
    piece.assign(text, length);
    take(piece.c_str());
    text += length;
  }
}

}  // namespace

void ParseIntList(const char* text, GArray<int32_t>& list, const char* separators) {
  ForEachPiece(text, separators, [&list](const char* piece) { list.Append(ParseDecimal(piece)); });
}

void ParseFloatList(const char* text, GArray<float>& list, const char* separators) {
  ForEachPiece(text, separators,
               [&list](const char* piece) { list.Append(static_cast<float>(std::atof(piece))); });
}
