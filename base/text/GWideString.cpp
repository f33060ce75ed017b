/*
 * Stores text as an array of UTF-16 units and builds zero-terminated copies only on request.
 * Narrow input is converted to UTF-16 before it is appended, and the constructors from text go
 * through the same Append overloads. The two cached copies are the shared state to watch: code
 * that changes the units must call FreeCaches, or go through a method that does, since pointers
 * handed out earlier refer to those caches. Searching, splitting and replacing compare raw units,
 * without regard to case or surrogate pairs.
 */
#include "base/text/GWideString.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "base/text/TextConvert.h"

namespace {

// Lower-case letters and the distance to their capitals: {first, last,
// delta, only every other unit (the alternating Latin and Cyrillic pairs)}.
struct CaseRange {
  char16_t first;
  char16_t last;
  int16_t delta;
  bool alternate;
};
// Both ends of a range are inclusive. In an alternating range only units at an even distance from
// first are lower case: 0x0101 is at distance 0 and becomes 0x0100, while 0x0102 is at distance 1
// and stays. The gap at 0x00F7 leaves the division sign alone.
constexpr CaseRange kCaseRanges[] = {
    {0x0061, 0x007A, -32, false}, {0x00E0, 0x00F6, -32, false}, {0x00F8, 0x00FE, -32, false},
    {0x00FF, 0x00FF, 121, false}, {0x0101, 0x012F, -1, true},   {0x0133, 0x0137, -1, true},
    {0x013A, 0x0148, -1, true},   {0x014B, 0x0177, -1, true},   {0x017A, 0x017E, -1, true},
    {0x03B1, 0x03C1, -32, false}, {0x03C2, 0x03C2, -31, false}, {0x03C3, 0x03CB, -32, false},
    {0x0430, 0x044F, -32, false}, {0x0450, 0x045F, -80, false}, {0x0461, 0x0481, -1, true},
};

constexpr char16_t kSpaces[] = {0x0020, 0x0085, 0x00A0, 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

// The 99 for a non-digit is above the largest radix, 36, so the caller's single test against the
// radix rejects it.
int DigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'z') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'Z') return unit - u'A' + 10;
  return 99;
}

// Writes the digits of the magnitude in the radix, most significant first.
void WriteDigits(char16_t* out, uint32_t magnitude, uint32_t radix) {
  // Radix 2 is the longest case, with 32 digits for a 32-bit magnitude.
  char16_t reversed[33];
  int n = 0;
  // The body runs at least once, so zero gives "0" rather than an empty text.
  do {
    uint32_t digit = magnitude % radix;
    reversed[n++] = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
    magnitude /= radix;
  } while (magnitude != 0);
  while (n > 0) *out++ = reversed[--n];
  *out = 0;
}

// The number of UTF-8 bytes of one code unit.
int Utf8Size(char16_t unit) { return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; }

}  // namespace

GWideString::GWideString(const char* text) { Append(text); }

GWideString::GWideString(const char16_t* text) { Append(text); }

GWideString::GWideString(char c) { Append(c); }

GWideString::GWideString(char16_t unit) { Append(unit); }

GWideString::GWideString(int value, int radix) {
  char16_t buffer[34];
  // A radix outside the range leaves the string empty.
  if (radix < 2 || radix > 36) return;
  if (radix == 10) {
    IntToWide(buffer, value);
  } else {
    // The cast keeps the bit pattern, so -1 in radix 16 gives "ffffffff".
    WriteDigits(buffer, static_cast<uint32_t>(value), static_cast<uint32_t>(radix));
  }
  Append(buffer);
}

int GWideString::Find(const GWideString& pattern, int start) const {
  int n = pattern.Length();
  if (n == 0) return -1;
  for (;;) {
    int candidate = units_.IndexOf(pattern.At(0), start, Length());
    // Candidates only move to the right, so once the pattern does not fit behind one, no later one
    // can match. The sum is taken in 64 bits so that it cannot overflow.
    if (candidate < 0 || int64_t{candidate} + n > Length()) return -1;
    if (std::equal(pattern.units_.Data(), pattern.units_.Data() + n, units_.At(candidate))) return candidate;
    // Moves on by one unit, not by the pattern length, so that overlapping starts are tried: "aab"
    // is found in "aaab" at 1.
    start = candidate + 1;
  }
}

GWideString GWideString::SubString(int start, int n) const {
  GWideString piece;
  uint32_t length = static_cast<uint32_t>(Length());
  // As unsigned values, a negative start or n becomes huge and fails the test, and the 64-bit sum
  // cannot wrap. A start equal to the length gives an empty string.
  if (static_cast<uint32_t>(start) < length &&
      uint64_t{static_cast<uint32_t>(start)} + static_cast<uint32_t>(n) <= length) {
    piece.units_.AssignItems(units_.At(start), n);
  }
  return piece;
}

GArray<GWideString> GWideString::Split(const GWideString& separator) const {
  GArray<GWideString> pieces;
  int n = separator.Length();
  // An empty separator gives no pieces at all, not the whole text as one piece.
  if (n == 0) return pieces;
  GWideString piece;
  for (int i = 0; i < Length();) {
    if (i + n <= Length() && std::equal(separator.units_.Data(), separator.units_.Data() + n, units_.At(i))) {
      if (!piece.IsEmpty()) pieces.Append(piece);
      piece.Clear();
      i += n;
    } else {
      piece.Append(At(i++));
    }
  }
  if (!piece.IsEmpty()) pieces.Append(piece);
  return pieces;
}

int32_t GWideString::ToInt(int radix) const {
  int i = 0;
  int length = Length();
  while (i < length && WideIsSpace(At(i))) ++i;
  bool negative = i < length && At(i) == u'-';
  if (i < length && (At(i) == u'-' || At(i) == u'+')) ++i;
  // The prefix counts only when a hex digit follows it. With radix 0, "0x1F" is read as hex and
  // gives 31, "010" as octal and gives 8, and "0xg" as octal, giving 0 because the x ends the
  // digits.
  bool hexPrefix =
      i + 2 < length && At(i) == u'0' && (At(i + 1) | 0x20) == u'x' && DigitValue(At(i + 2)) < 16;
  if (radix == 0) radix = hexPrefix ? 16 : i < length && At(i) == u'0' ? 8 : 10;
  if (radix < 2 || radix > 36) return 0;
  if (radix == 16 && hexPrefix) i += 2;
  // Accumulate the magnitude up to one past the largest negative value.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t magnitude = 0;
  for (int digit; i < length && (digit = DigitValue(At(i))) < radix; ++i) {
    // Clamping at each step keeps the next product small enough for 64 bits, however many digits
    // follow. The limit is 2147483648, which a negative number may reach; a positive one is cut to
    // 2147483647 at the end.
    magnitude = std::min(magnitude * radix + digit, kLimit);
  }
  if (negative) return static_cast<int32_t>(-magnitude);
  return static_cast<int32_t>(std::min<int64_t>(magnitude, INT32_MAX));
}

std::unique_ptr<char[]> GWideString::ToUtf8() const {
  if (IsEmpty()) return nullptr;
  // Starts at 1 for the terminator. This pass and the writing pass both go by Utf8Size, so the
  // buffer is filled exactly.
  size_t size = 1;
  for (int i = 0; i < Length(); ++i) size += static_cast<size_t>(Utf8Size(At(i)));
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
  if (bytes == nullptr) return nullptr;
  char* out = bytes.get();
  for (int i = 0; i < Length(); ++i) {
    char16_t unit = At(i);
    // For example, 0x20AC takes three bytes: 0xE2, 0x82, 0xAC.
    switch (Utf8Size(unit)) {
      case 1:
        *out++ = static_cast<char>(unit);
        break;
      case 2:
        *out++ = static_cast<char>(0xC0 | (unit >> 6));
        *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        break;
      default:
        *out++ = static_cast<char>(0xE0 | (unit >> 12));
        *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  *out = '\0';
  return bytes;
}

const char* GWideString::Narrow() const {
  // Wide() frees both caches and builds the copy that is converted here; that copy is needed only
  // until the conversion is done.
  narrowCache_ = WideToAnsi(Wide());
  wideCache_.reset();
  return narrowCache_ != nullptr ? narrowCache_.get() : "";
}

const char16_t* GWideString::Wide() const {
  FreeCaches();
  wideCache_.reset(new (std::nothrow) char16_t[static_cast<size_t>(Length()) + 1]);
  // A failed allocation gives a literal, which the string does not own.
  if (wideCache_ == nullptr) return u"";
  std::copy(units_.Data(), units_.Data() + Length(), wideCache_.get());
  wideCache_[Length()] = 0;
  return wideCache_.get();
}

bool GWideString::operator==(const GWideString& other) const {
  return Length() == other.Length() &&
         std::equal(units_.Data(), units_.Data() + Length(), other.units_.Data());
}

void GWideString::Clear() {
  FreeCaches();
  units_.Clear();
}

void GWideString::Append(const GWideString& other) {
  FreeCaches();
  int n = other.Length();  // fixed first: the other may be this string
  for (int i = 0; i < n; ++i) units_.Append(other.At(i));
}

void GWideString::Append(char16_t unit) {
  FreeCaches();
  units_.Append(unit);
}

void GWideString::Append(const char16_t* text) {
  FreeCaches();
  if (text == nullptr) return;
  for (; *text != 0; ++text) units_.Append(*text);
}

void GWideString::Append(char c) {
  // Made into a one-character text so that it takes the same code page conversion as longer ones.
  const char text[] = {c, '\0'};
  Append(text);
}

void GWideString::Append(const char* text) {
  FreeCaches();
  if (text == nullptr || *text == '\0') return;
  // The temporary copy lives until the call returns. A failed conversion passes null, which the
  // UTF-16 overload ignores.
  Append(AnsiToWide(text).get());
}

GWideString& GWideString::operator=(const GWideString& other) {
  // Assigning a string to itself leaves its caches, and so the pointers handed out, valid.
  if (&other != this) {
    FreeCaches();
    units_.Assign(other.units_);
  }
  return *this;
}

GWideString& GWideString::operator=(GWideString&& other) noexcept {
  if (&other != this) {
    FreeCaches();
    units_ = std::move(other.units_);
  }
  return *this;
}

void GWideString::Insert(const GWideString& other, int index) {
  // The unsigned comparison also turns away a negative index.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Length())) return;
  FreeCaches();
  GWideString copy(other);  // the other may be this string
  for (int i = 0; i < copy.Length(); ++i) units_.InsertAt(copy.At(i), index + i);
}

void GWideString::Erase(int index, int n) {
  FreeCaches();
  units_.Remove(index, n);
}

int GWideString::ReplaceAll(const GWideString& from, const GWideString& to) {
  if (from.IsEmpty()) return -1;
  // Worked out before the first change, because either argument may be this string.
  bool endless = to.Find(from) >= 0;
  GWideString replacement(to);  // either may be this string
  GWideString target(from);
  int start = 0;
  // With "ab" replaced by "b", "aab" matches at 1 and becomes "ab"; the search resumes at 0, finds
  // the newly formed "ab" and leaves "b".
  for (int at; (at = Find(target, start)) >= 0;) {
    Erase(at, target.Length());
    // Insert does nothing at the end of the string, so a match that stood last needs Append.
    if (at < Length()) {
      Insert(replacement, at);
    } else {
      Append(replacement);
    }
    // Nothing left of `at` can match anew, so resuming just before the
    // replacement finds what a search from the start would.
    start = endless ? at + replacement.Length() : std::max(0, at - target.Length() + 1);
  }
  return -1;
}

void GWideString::Reverse() {
  FreeCaches();
  std::reverse(units_.Data(), units_.Data() + Length());
}

void GWideString::TrimLeft() {
  int n = 0;
  while (n < Length() && WideIsSpace(At(n))) ++n;
  Erase(0, n);
}

void GWideString::ToUpper() {
  FreeCaches();
  for (int i = 0; i < Length(); ++i) *units_.At(i) = WideToUpper(At(i));
}

int GWideString::FromUtf8(const char* text) {
  Clear();
  if (text == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  int i = 0;
  while (bytes[i] != 0) {
    unsigned lead = bytes[i];
    int size = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    // Stops at the terminator, so a cut sequence never leads to a read beyond it; i + k is then
    // the terminator's position.
    int k = 1;
    while (k < size && bytes[i + k] != 0) ++k;
    if (k < size) return i + k;  // cut by the terminator
    // For example, 0xC3 0xA9 gives (3 << 6) | 0x29, which is 0xE9.
    char16_t unit = size == 1   ? static_cast<char16_t>(lead)
                    : size == 2 ? static_cast<char16_t>(((lead & 0x3F) << 6) | (bytes[i + 1] & 0x3F))
                                : static_cast<char16_t>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) |
                                                        (bytes[i + 2] & 0x3F));
    units_.Append(unit);
    i += size;
  }
  return i;
}

// Const, because Narrow() and Wide() renew the caches on a const string.
void GWideString::FreeCaches() const {
  narrowCache_.reset();
  wideCache_.reset();
}

GWideString operator+(const GWideString& a, const GWideString& b) {
  GWideString sum(a);
  sum.Append(b);
  return sum;
}

GWideString operator+(const GWideString& a, const char* b) {
  GWideString sum(a);
  sum.Append(b);
  return sum;
}

bool WideIsSpace(char16_t unit) {
  if ((unit >= 0x09 && unit <= 0x0D) || (unit >= 0x2000 && unit <= 0x200A)) return true;
  return std::find(std::begin(kSpaces), std::end(kSpaces), unit) != std::end(kSpaces);
}

char16_t WideToUpper(char16_t unit) {
  for (const CaseRange& range : kCaseRanges) {
    if (unit >= range.first && unit <= range.last && (!range.alternate || (unit - range.first) % 2 == 0)) {
      return static_cast<char16_t>(unit + range.delta);
    }
  }
  return unit;
}

int WideStrLen(const char16_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void IntToWide(char16_t* buffer, int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *buffer++ = u'-';
    // Unsigned negation also covers the most negative value, giving 2147483648.
    magnitude = 0u - magnitude;
  }
  WriteDigits(buffer, magnitude, 10);
}
