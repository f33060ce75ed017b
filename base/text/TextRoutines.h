#pragma once
// Byte-string routines with fixed, simple semantics. They work on bytes and
// know nothing of multi-byte characters; comparisons take bytes as unsigned.

#include <cstdint>

// The character minus 32 when it is 'a'..'z', otherwise unchanged.
char ToUpperAscii(char c);
int StrLen(const char* text);
// The first occurrence of c in the text, or null; the terminator is never found.
char* StrFindChar(char* text, char c);
const char* StrFindChar(const char* text, char c);
void StrCopy(char* destination, const char* source);
char* StrCat(char* destination, const char* source);
// Copies at most n bytes and always terminates: the destination needs n + 1 bytes.
char* StrCopyN(char* destination, const char* source, int n);
// -1, 0 or 1.
int StrCompare(const char* a, const char* b);
// 1 when any of the first n bytes differ, else 0.
int MemDiffers(const void* a, const void* b, int n);
// Compares positions 0..n-1 while `a` lasts: an `a` that ends early and is a
// prefix of `b` counts as equal (0).
int StrDiffersN(const char* a, const char* b, int n);

// An optional sign, then digits up to the first other character; no white
// space is skipped and no "0x" is recognised. Overflow wraps in 32 bits.
int32_t ParseDecimal(const char* text);
int32_t ParseHex(const char* text);
int32_t StrToInt(const char* text);
// Decimal for radix 10 and hexadecimal for every other radix; `end` is not used.
int32_t StrToIntRadix(const char* text, char** end, int radix);
// The decimal text of the value; the buffer needs 12 bytes.
void IntToStr(char* buffer, int32_t value);
