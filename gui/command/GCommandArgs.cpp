/*
 * Splits a text by position: one pass stores where the fields lie, and each is copied out later on
 * request.
 */
#include "gui/command/GCommandArgs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
// Field bounds are 16-bit; a longer text is read up to this length.
constexpr int kMaxTextLength = INT16_MAX;
}  // namespace

void GCommandArgs::Reset() {
  count = 0;
  std::fill(std::begin(bounds), std::end(bounds), 0);
  field[0] = '\0';
}

int GCommandArgs::Split(const char* text) {
  Reset();
  if (text == nullptr || text[0] == '\0') return 0;
  count = 1;
  int i = 0;
  for (; i < kMaxTextLength && text[i] != '\0'; ++i) {
    if (text[i] != separator) continue;
    bounds[count++] = static_cast<int16_t>(i);
    if (count == kMaxSeparators + 1) break;
  }
  // Slot 0 has no separator to hold, so it stores where the scan ended: "a,bc" gives bounds[1] = 1
  // and bounds[0] = 4.
  bounds[0] = static_cast<int16_t>(i);
  return count;
}

char* GCommandArgs::GetField(int i, const char* text) {
  if (i < 0 || i >= count || text == nullptr) return nullptr;
  const int start = i == 0 ? 0 : bounds[i] + 1;
  const int end = i + 1 < count ? bounds[i + 1] : bounds[0];
  // The scan stops on a 25th separator, so the last field would be -1 long; the clamp makes it
  // empty.
  const int length = std::clamp(end - start, 0, kMaxFieldLength);
  std::memcpy(field, text + start, static_cast<size_t>(length));
  field[length] = '\0';
  return field;
}
