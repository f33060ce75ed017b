// The answer another program gives a paste, as the clipboard's reader takes
// it: an announced size, then pieces of bytes (some with more said to
// follow), in one of the encodings, under a small limit. The first byte
// chooses the limit and the encoding, the second the announced size; then
// each piece is a length byte, a byte saying how much more the owner holds
// beyond it, and that many bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/shell/ClipboardAnswer.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

size_t HighBytes(const std::string& bytes) {
  return static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(),
                                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t limit = static_cast<size_t>(data[0] >> 2) * 7;
  const auto encoding = static_cast<host::ClipboardAnswer::Encoding>(data[0] % 3);
  host::ClipboardAnswer answer(limit);
  std::string taken;
  bool refused = !answer.Announce(data[1] * 3ULL);
  Require(refused == (data[1] * 3ULL > limit));
  for (size_t at = 2; at + 2 <= size;) {
    const size_t count = std::min<size_t>(data[at], size - at - 2);
    const unsigned long long more = data[at + 1] % 4 == 0 ? data[at + 1] : 0;
    const char* bytes = reinterpret_cast<const char*>(data + at + 2);
    const bool fits = !refused && taken.size() + count + more <= limit;
    Require(answer.Add(bytes, count, more) == fits);
    if (fits) taken.append(bytes, count);
    refused = refused || !fits;
    at += 2 + count;
  }
  Require(answer.TooLarge() == refused);
  Require(answer.Size() == (refused ? 0 : taken.size()) && answer.Size() <= limit);
  const std::optional<std::string> text = answer.Text(encoding);
  if (refused) {
    Require(!text);
    return 0;
  }
  switch (encoding) {
    case host::ClipboardAnswer::Encoding::kUtf8:
      Require(text && *text == taken);
      break;
    case host::ClipboardAnswer::Encoding::kLatin1:
      Require(text && text->size() == taken.size() + HighBytes(taken));
      break;
    case host::ClipboardAnswer::Encoding::kOther:
      Require(text.has_value() == (HighBytes(taken) == 0 && taken.find('\x1b') == std::string::npos));
      Require(!text || *text == taken);
      break;
  }
  return 0;
}
