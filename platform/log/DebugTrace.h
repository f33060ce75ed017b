#pragma once
// Trace lines for whoever runs the program from a terminal: the text is
// formatted into one buffer of 4096 bytes (longer texts are cut, never
// overrun) and written to the standard output. Used by the game core and the
// GUI framework for diagnostics that are not worth a log line.

void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of the last trace, as it was written (after cutting).
const char* LastDebugTrace();
