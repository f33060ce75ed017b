/*
 * Gathers the bytes of a paste up to a limit and gives them out as UTF-8 text. Announce and Add
 * test the limit before anything is stored; whatever exceeds it goes through Refuse, whose flag is
 * not reset, so later calls fail and Text returns none.
 */
#include "host/shell/ClipboardAnswer.h"

#include "host/core/w32codepage.h"

namespace host {

namespace {

bool PlainAscii(const std::string& bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\x1b') return false;
  return true;
}

}  // namespace

ClipboardAnswer::ClipboardAnswer(size_t most_bytes) : most_bytes_(most_bytes) {}

bool ClipboardAnswer::Announce(unsigned long long bytes) {
  if (!too_large_ && bytes > most_bytes_) Refuse();
  return !too_large_;
}

bool ClipboardAnswer::Add(const char* bytes, size_t count, unsigned long long more) {
  if (too_large_) return false;
  // Never wraps, as no stored size passes the limit.
  const size_t room = most_bytes_ - bytes_.size();
  // Subtracting avoids an overflowing sum: with room 4, count 3 and more 2 are refused, since 2 >
  // 1.
  if (count > room || more > room - count) {
    Refuse();
    return false;
  }
  bytes_.append(bytes, count);
  return true;
}

std::optional<std::string> ClipboardAnswer::Text(Encoding encoding) const {
  if (too_large_) return std::nullopt;
  switch (encoding) {
    case Encoding::kUtf8:
      return bytes_;
    case Encoding::kLatin1:
      return Latin1ToUtf8(bytes_);
    case Encoding::kOther:
      break;
  }
  if (PlainAscii(bytes_)) return bytes_;
  return std::nullopt;
}

void ClipboardAnswer::Refuse() {
  too_large_ = true;
  // Swapping releases the memory, which clear() need not do.
  std::string().swap(bytes_);
}

}  // namespace host
