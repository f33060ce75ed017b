#pragma once
// The screensaver's command line as the system starts it: "/c" configure
// (also no switch at all), "/t" windowed test, "/p <handle>" preview inside
// another window, "/a <handle>" password change, "/" with anything else the
// full-screen saver. "-" may replace "/", letters in either case, and only
// the first switch counts.

#include <cstdint>

// The run mode; the values are the ones the window code switches on.
enum SaverMode : int32_t {
  kSaverConfigure = 0,
  kSaverTest = 1,
  kSaverPreview = 2,
  kSaverChangePassword = 3,
  kSaverFullScreen = 4,
};

struct SaverCommand {
  SaverMode mode = kSaverConfigure;
  // The window handle after "/p", "/a" or "/c" (decimal); 0 without a number.
  uint32_t parent = 0;
};

// Reads the whole command line, program name first. A quoted program name is
// skipped up to its closing quote, so a "-" or "/" inside it never counts; an
// unquoted one only up to its first blank. A null text reads as empty.
SaverCommand ParseSaverCommandLine(const char* text);
