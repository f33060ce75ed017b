#pragma once
// What the program holding the clipboard answers a paste: bytes of one
// type, whole or in pieces, and their text as UTF-8. Another program
// decides what comes, so the answer is kept only up to a limit: past it the
// answer is too large, and what came is dropped rather than let grow.

#include <cstddef>
#include <optional>
#include <string>

namespace host {

class ClipboardAnswer {
 public:
  // How the bytes hold the text (X: UTF8_STRING, STRING, any other type).
  enum class Encoding { kUtf8, kLatin1, kOther };

  explicit ClipboardAnswer(size_t most_bytes);

  // The owner announces an answer in pieces of at least `bytes` in all (X:
  // INCR's lower bound). False when that is past the limit.
  bool Announce(unsigned long long bytes);
  // The next `count` bytes, the owner holding `more` of this piece beyond
  // them (X: what a property holds past the part read). False once the
  // answer is past the limit.
  bool Add(const char* bytes, size_t count, unsigned long long more = 0);

  bool TooLarge() const { return too_large_; }
  size_t Size() const { return bytes_.size(); }

  // The text as UTF-8: the bytes of UTF-8 as they are, Latin-1 converted,
  // those of another type only when plain ASCII; none for another type that
  // is not, or for an answer too large.
  std::optional<std::string> Text(Encoding encoding) const;

 private:
  void Refuse();

  size_t most_bytes_;
  std::string bytes_;
  bool too_large_ = false;
};

}  // namespace host
