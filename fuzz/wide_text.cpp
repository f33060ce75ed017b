// Wide-string operations on untrusted text (files, chat, the network): the
// input is decoded as UTF-8, checked to survive a round trip, then split,
// searched and rewritten with pieces of itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text/GWideString.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool HasZeroUnit(const GWideString& s) {
  for (int i = 0; i < s.Length(); ++i) {
    if (s.At(i) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the bytes and a terminator, so that reading past it is caught.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  GWideString s;
  int read = s.FromUtf8(text.data());
  Require(read >= 0 && static_cast<size_t>(read) <= size);

  if (!s.IsEmpty() && !HasZeroUnit(s)) {
    GWideString back;
    back.FromUtf8(s.ToUtf8().get());
    Require(back == s);
  }

  GWideString separator = s.SubString(0, s.Length() > 2 ? 2 : s.Length());
  GArray<GWideString> pieces = s.Split(separator);
  for (int i = 0; i < pieces.Count(); ++i) Require(!pieces.At(i)->IsEmpty() && s.Find(*pieces.At(i)) >= 0);

  // A replacement that contains what it replaces must end, having extended
  // every occurrence once.
  GWideString from = s.SubString(s.Length() / 2, 1);
  GWideString rewritten(s);
  rewritten.ReplaceAll(from, from + separator);
  int occurrences = 0;
  for (int i = 0; !from.IsEmpty() && i < s.Length(); ++i) occurrences += s.At(i) == from.At(0);
  Require(rewritten.Length() == s.Length() + occurrences * separator.Length());
  s.Narrow();
  return 0;
}
