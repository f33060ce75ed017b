#pragma once
// Code-page conversions. This layer's ANSI code page is UTF-8 (GetACP gives
// 65001), so CP_ACP and CP_UTF8 behave alike: narrow texts, paths and the
// clipboard are UTF-8 and wide texts are UTF-16.

#include <string>
#include <string_view>

#include "host/core/w32base.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

UINT GetACP();

// Converts `count` bytes of `text` (-1: up to and including the terminator)
// to UTF-16. With `capacity` 0 returns the units needed; otherwise writes at
// most `capacity` units and returns the count written, or 0 with
// ERROR_INSUFFICIENT_BUFFER when they do not fit. A byte sequence that is not
// UTF-8 becomes U+FFFD; a code point above U+FFFF becomes a surrogate pair.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int count, LPWSTR out, int capacity);

// The inverse: `count` units (-1: up to and including the terminator) to
// UTF-8. A lone surrogate becomes U+FFFD. The last two arguments of the
// original (default character, used-default flag) must be null.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int count, LPSTR out, int capacity,
                        LPCSTR default_char, BOOL* used_default);

namespace host {

// The text as well-formed UTF-8: its well-formed sequences as they are, and
// each other byte as the UTF-8 form of its Windows-1252 letter (0x80 the euro
// sign, 0xE9 'é'; the five bytes Windows-1252 leaves undefined, 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D, as the control characters of their values). A stray
// byte in a file is most likely a letter a Windows program wrote, so a name
// keeps its letter and two names that differ in such a byte stay apart. Zero
// bytes are kept.
std::string ValidUtf8(std::string_view text);

// Where in `text` the byte that ValidUtf8(text) holds at `valid_offset`
// comes from: the offset of the sequence or stray byte whose form holds it;
// the text's length for an offset at or past the end of the result.
size_t ValidUtf8Source(std::string_view text, size_t valid_offset);

// Latin-1 (ISO 8859-1, each byte the code point of its value, 0x80-0x9F the
// control characters) as UTF-8: what X's STRING type holds.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace host
