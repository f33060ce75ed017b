/*
 * Works on zero-terminated byte texts without allocating: callers supply the buffers and must make
 * them large enough. Pointers are read without a null test. Letters and digits are recognised as
 * ASCII only, and the number parsers share one routine that stops at the first character that is
 * no digit of the radix.
 */
#include "base/text/TextRoutines.h"

namespace {

int DigitValue(char c, int radix) {
  int value = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : 99;
  // A digit too large for the radix also gives -1, so "129a" in radix 10 ends at the a.
  return value < radix ? value : -1;
}

// The sign rule of both parsers, then digits of the radix, wrapping in 32 bits.
int32_t ParseSigned(const char* text, int radix) {
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Unsigned, so that overflow wraps in a defined way: 4294967297 reads as 1.
  uint32_t value = 0;
  for (int digit; (digit = DigitValue(*text, radix)) >= 0; ++text) {
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

int StrLen(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

char* StrFindChar(char* text, char c) {
  return const_cast<char*>(StrFindChar(static_cast<const char*>(text), c));
}

const char* StrFindChar(const char* text, char c) {
  // Searching for the terminator finds nothing, unlike strchr.
  if (c == '\0') return nullptr;
  for (; *text != '\0'; ++text) {
    if (*text == c) return text;
  }
  return nullptr;
}

void StrCopy(char* destination, const char* source) {
  while ((*destination++ = *source++) != '\0') {
  }
}

char* StrCat(char* destination, const char* source) {
  StrCopy(destination + StrLen(destination), source);
  return destination;
}

// Writes up to n characters and then a terminator, so the destination needs room for n + 1. Unlike
// strncpy it does not pad.
char* StrCopyN(char* destination, const char* source, int n) {
  int i = 0;
  for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
  return destination;
}

int StrCompare(const char* a, const char* b) {
  // Compared as unsigned bytes, so bytes from 0x80 up order after ASCII whether or not char is
  // signed.
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return *x < *y ? -1 : *x > *y ? 1 : 0;
}

int MemDiffers(const void* a, const void* b, int n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (int i = 0; i < n; ++i) {
    if (x[i] != y[i]) return 1;
  }
  return 0;
}

int StrDiffersN(const char* a, const char* b, int n) {
  // The end of a ends the comparison: "ab" against "abc" with n = 3 gives 0, the other way round
  // 1.
  for (int i = 0; i < n && a[i] != '\0'; ++i) {
    if (a[i] != b[i]) return 1;
  }
  return 0;
}

int32_t ParseDecimal(const char* text) { return ParseSigned(text, 10); }

int32_t ParseHex(const char* text) { return ParseSigned(text, 16); }

int32_t StrToInt(const char* text) { return ParseDecimal(text); }

int32_t StrToIntRadix(const char* text, char**, int radix) {
  return radix == 10 ? ParseDecimal(text) : ParseHex(text);
}

void IntToStr(char* buffer, int32_t value) {
  char* out = buffer;
  // Negating through unsigned arithmetic covers the most negative value too.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  char* digits = out;
  do {
    *out++ = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *out = '\0';
  // The digits were written lowest first and are now reversed in place behind the sign: 120 was
  // stored as "021".
  for (char* end = out - 1; digits < end; ++digits, --end) {
    char c = *digits;
    *digits = *end;
    *end = c;
  }
}
