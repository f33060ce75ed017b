#pragma once
// GWideString: the program's text type, a string of UTF-16 code units
// (char16_t; no terminator is stored). Code units are not interpreted: no
// normalisation and no surrogate pairing; case mapping and white-space tests
// work unit by unit. Narrow texts are in the ANSI code page, which is UTF-8.
//
// Narrow() and Wide() hand out zero-terminated copies that the string keeps.
// Such a pointer stays valid until the string changes, until the next Narrow()
// or Wide() call on it, or until it is destroyed; callers copy it to keep it.

#include <cstdint>
#include <memory>

#include "base/containers/GArray.h"

class GWideString {
 public:
  GWideString() = default;
  GWideString(const GWideString& other) : units_(other.units_) {}
  GWideString(GWideString&& other) noexcept : units_(std::move(other.units_)) {}
  // A narrow text converted from the ANSI code page; null gives an empty string.
  GWideString(const char* text);
  // The code units of a zero-terminated UTF-16 text.
  GWideString(const char16_t* text);
  // One ANSI character; the NUL character gives an empty string.
  explicit GWideString(char c);
  explicit GWideString(char16_t unit);
  // The text of the value in the radix (2..36, lower-case letters); a minus
  // sign only in radix 10, other radixes show the 32-bit pattern.
  GWideString(int value, int radix);
  virtual ~GWideString() = default;

  int Length() const { return units_.Count(); }
  bool IsEmpty() const { return units_.Count() == 0; }
  char16_t At(int index) const { return *units_.At(index); }

  // Index of the first occurrence at or after start, or -1 (also for an
  // empty pattern).
  int Find(const GWideString& pattern, int start = 0) const;
  // The n units from start when all of them exist, otherwise an empty string.
  GWideString SubString(int start, int n) const;
  // The pieces between occurrences of the separator, empty pieces dropped.
  GArray<GWideString> Split(const GWideString& separator) const;
  // Leading white space, a sign, then digits of the radix up to the first
  // other unit (radix 16 also takes a leading "0x", radix 0 picks the radix
  // from the prefix); 0 when nothing is read, saturating at the 32-bit limits.
  int32_t ToInt(int radix = 10) const;
  // The UTF-8 bytes (each unit on its own, surrogates as three bytes) and a
  // terminator; null for an empty string.
  std::unique_ptr<char[]> ToUtf8() const;
  // The ANSI text; never null.
  const char* Narrow() const;
  // A zero-terminated copy of the code units; never null.
  const char16_t* Wide() const;
  explicit operator const char*() const { return Narrow(); }
  explicit operator const char16_t*() const { return Wide(); }

  // Exact, case-sensitive equality; a narrow text is converted first.
  bool operator==(const GWideString& other) const;
  bool operator!=(const GWideString& other) const { return !(*this == other); }
  bool operator==(const char* text) const { return *this == GWideString(text); }
  bool operator!=(const char* text) const { return !(*this == text); }

  // Length 0; the buffer stays.
  void Clear();
  void Append(const GWideString& other);
  void Append(char16_t unit);
  void Append(const char16_t* text);
  void Append(char c);
  void Append(const char* text);

  GWideString& operator=(const GWideString& other);
  GWideString& operator=(GWideString&& other) noexcept;
  GWideString& operator=(const char16_t* text) { return Replace(text); }
  GWideString& operator=(char16_t unit) { return Replace(unit); }
  GWideString& operator=(const char* text) { return Replace(text); }
  GWideString& operator+=(const GWideString& other) { return Extend(other); }
  GWideString& operator+=(char16_t unit) { return Extend(unit); }
  GWideString& operator+=(const char* text) { return Extend(text); }
  GWideString& operator+=(char c) { return Extend(c); }

  // Inserts the other's units before index; an index at or past the length
  // does nothing.
  void Insert(const GWideString& other, int index);
  // Removes n units at index; a range past the end cuts the string at index.
  void Erase(int index, int n);
  // Replaces every occurrence of `from`, searching again from the start after
  // each replacement so that a replacement that forms a new occurrence is
  // replaced too; when `to` itself contains `from`, the search goes on after
  // the inserted text instead. Returns -1.
  int ReplaceAll(const GWideString& from, const GWideString& to);
  void Reverse();
  void TrimLeft();
  void ToUpper();
  // Clears, then decodes zero-terminated UTF-8 (continuation bytes are not
  // validated; a four-byte lead reads as a three-byte one). A sequence cut by
  // the terminator is dropped. Returns the number of bytes before the
  // terminator.
  int FromUtf8(const char* text);

 private:
  void FreeCaches() const;
  template <typename Text>
  GWideString& Replace(Text text) {
    Clear();
    Append(text);
    return *this;
  }
  template <typename Text>
  GWideString& Extend(Text text) {
    Append(text);
    return *this;
  }

  GArray<char16_t> units_;
  mutable std::unique_ptr<char[]> narrowCache_;
  mutable std::unique_ptr<char16_t[]> wideCache_;
};

GWideString operator+(const GWideString& a, const GWideString& b);
GWideString operator+(const GWideString& a, const char* b);

bool WideIsSpace(char16_t unit);
// Upper case for Latin, Greek and Cyrillic letters; other units unchanged.
char16_t WideToUpper(char16_t unit);
int WideStrLen(const char16_t* text);
// The decimal text of the value; 12 units are enough.
void IntToWide(char16_t* buffer, int32_t value);
