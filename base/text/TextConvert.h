#pragma once
// Conversions between the ANSI code page (UTF-8 here) and UTF-16. Each
// returns a new zero-terminated copy that the caller owns, or null when the
// text is null or the copy cannot be made.

#include <memory>

std::unique_ptr<char16_t[]> AnsiToWide(const char* text);
std::unique_ptr<char[]> WideToAnsi(const char16_t* text);
