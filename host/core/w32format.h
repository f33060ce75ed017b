#pragma once
// The window system's own printf family. Unlike the C library these take
// UTF-16 for wide text (wchar_t is 32-bit here) and never write more than 1024
// characters, the limit callers of the original sized their buffers for.
//
// Conversions: %d %i %u %x %X %c %C %s %S %% with the flags '-', '0' and '#',
// a width, a precision and the size prefixes 'h' and 'l' (a 32-bit LONG, as
// on Windows: %ld reads an int-sized argument). In wsprintfA %s is UTF-8 and
// %S UTF-16; in wsprintfW the other way round. A null string prints "(null)".

#include "host/core/w32base.h"

// Writes at most 1023 characters and a terminator; returns the count written
// without the terminator. The HTML log's report uses "%S" to show UTF-16
// registry values.
int wsprintfA(LPSTR out, LPCSTR format, ...);

// The UTF-16 form with the size of `out` in units (terminator included, at
// most 1024 used), so a dictionary text used as the format cannot overrun it.
int wsprintfW(LPWSTR out, size_t capacity, LPCWSTR format, ...);
