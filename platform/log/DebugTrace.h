#pragma once
// Trace lines of the game core and the GUI framework: diagnostics that are
// not worth an error. The text is formatted into one buffer of 4096 bytes
// (longer texts are cut, never overrun) and written as a line of the log
// given to DebugTraceTo, if any. A player's terminal sees nothing: only
// when the environment variable QUORVEL_DEBUG is set (to anything but ""
// or "0") does the text also go to the standard error, as it was formatted.

class GHtmlLog;

void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log that takes the traces from now on; null sends them nowhere but
// to the standard error (with QUORVEL_DEBUG). A log that goes away while
// it takes them stops them itself.
void DebugTraceTo(GHtmlLog* log);
GHtmlLog* DebugTraceLog();

// The text of the last trace, as it was written (after cutting).
const char* LastDebugTrace();
