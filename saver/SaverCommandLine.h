#pragma once
// The screensaver's command line as the system starts it: "/c" configure
// (also no switch at all), "/t" windowed test, "/p <handle>" preview inside
// another window, "/a <handle>" password change, "/" with anything else the
// full-screen saver. "-" may replace "/", letters in either case, and only
// the first switch counts.
//
// X screensavers start a program of theirs ("hack") with "-root" or
// "--root", naming the window it is to draw in through the environment
// variable XSCREENSAVER_WINDOW, and their settings panels add
// "--window-id <id>" (or "-window-id", or "=<id>") for the little preview,
// which names the window whatever else the line holds. Both run the
// full-screen scene in that window; "-root" without the variable draws on
// the screen's root window.

#include <cstdint>

// The run mode; the values are the ones the window code switches on.
enum SaverMode : int32_t {
  kSaverConfigure = 0,
  kSaverTest = 1,
  kSaverPreview = 2,
  kSaverChangePassword = 3,
  kSaverFullScreen = 4,
};

// Where the scene is drawn: a window of the saver's own, the window another
// program gave (`parent`), or the screen's root window.
enum SaverCanvas : int32_t {
  kCanvasOwn = 0,
  kCanvasGiven = 1,
  kCanvasRoot = 2,
};

struct SaverCommand {
  SaverMode mode = kSaverConfigure;
  // The window handle after "/p", "/a" or "/c" (decimal), or the X window of
  // "-window-id" and XSCREENSAVER_WINDOW; 0 without a number.
  uint32_t parent = 0;
  SaverCanvas canvas = kCanvasOwn;
};

// Reads the whole command line, program name first. A quoted program name is
// skipped up to its closing quote, so a "-" or "/" inside it never counts; an
// unquoted one only up to its first blank. A null text reads as empty.
// `xscreensaverWindow` is the value of XSCREENSAVER_WINDOW (null when unset);
// only "-root" reads it. X window ids are decimal or hexadecimal ("0x...").
SaverCommand ParseSaverCommandLine(const char* text, const char* xscreensaverWindow = nullptr);
