#include "saver/SaverCommandLine.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first decimal number at or after `p`, like atol on a 32-bit long: an
// oversized number stays at the largest value instead of wrapping round.
uint32_t ReadHandle(const char* p) {
  while (*p != '\0' && !IsDigit(*p)) ++p;
  constexpr uint32_t kLargest = 0x7FFFFFFF;
  uint32_t value = 0;
  for (; IsDigit(*p); ++p) {
    const uint32_t digit = static_cast<uint32_t>(*p - '0');
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return value;
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An X window id as the X screensavers write it, decimal or "0x" and
// hexadecimal, after any blanks; 0 (no window) for anything else, a number
// followed by other characters or one beyond 32 bits included.
uint32_t ReadWindowId(const char* p) {
  while (*p == ' ') ++p;
  uint32_t base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  uint64_t value = 0;
  const char* digits = p;
  for (int digit = HexDigit(*p); digit >= 0 && static_cast<uint32_t>(digit) < base; digit = HexDigit(*++p)) {
    value = value * base + static_cast<uint32_t>(digit);
    if (value > UINT32_MAX) return 0;
  }
  if (p == digits || (*p != '\0' && *p != ' ')) return 0;
  return static_cast<uint32_t>(value);
}

// Where the switch at `p` ends if it is `word` (given with one dash),
// written with one dash or two and followed by a blank, the end or, when a
// value may follow, "="; null for any other word.
const char* MatchSwitch(const char* p, const char* word, bool valueMayFollow) {
  if (p[0] == '-' && p[1] == '-') ++p;
  const size_t length = std::strlen(word);
  if (std::strncmp(p, word, length) != 0) return nullptr;
  const char end = p[length];
  return end == '\0' || end == ' ' || (valueMayFollow && end == '=') ? p + length : nullptr;
}

// The value of a switch that ends at `p`: after "=" (empty when a blank
// follows it), else the next word.
const char* ValueAfter(const char* p) {
  if (*p != '=') return p;
  return p[1] == ' ' ? "" : p + 1;
}

const char* NextWord(const char* p) {
  while (*p != '\0' && *p != ' ') ++p;
  while (*p == ' ') ++p;
  return p;
}

// The X screensavers' switches, which run the full-screen scene in a window
// given to the saver; false for any other first switch. They come with one
// dash or two, and the words after the first are read too: the settings
// program's preview adds "--window-id ID" after the hack's own "--root", and
// the window it names is the one to draw in. Other words (the hacks'
// common "-fps" and the like) change nothing.
bool ReadHackSwitch(const char* p, const char* xscreensaverWindow, SaverCommand& command) {
  if (MatchSwitch(p, "-root", false) == nullptr && MatchSwitch(p, "-window-id", true) == nullptr) return false;
  command.mode = kSaverFullScreen;
  bool root = false;
  bool windowId = false;
  for (; *p != '\0'; p = NextWord(p)) {
    if (MatchSwitch(p, "-root", false) != nullptr) {
      root = true;
    } else if (const char* end = MatchSwitch(p, "-window-id", true)) {
      windowId = true;
      command.parent = ReadWindowId(ValueAfter(end));
    }
  }
  if (windowId) {
    command.canvas = kCanvasGiven;
  } else if (root && (xscreensaverWindow == nullptr || *xscreensaverWindow == '\0')) {
    command.canvas = kCanvasRoot;
  } else {
    command.canvas = kCanvasGiven;
    command.parent = ReadWindowId(xscreensaverWindow);
  }
  return true;
}

const char* SkipProgramName(const char* p) {
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    return *p == '"' ? p + 1 : p;
  }
  while (*p != '\0' && *p != ' ') ++p;
  return *p == ' ' ? p + 1 : p;
}

}  // namespace

SaverCommand ParseSaverCommandLine(const char* text, const char* xscreensaverWindow) {
  SaverCommand command;
  const char* p = SkipProgramName(text != nullptr ? text : "");
  while (*p != '\0' && *p != '/' && *p != '-') ++p;
  if (*p == '\0') return command;
  if (ReadHackSwitch(p, xscreensaverWindow, command)) return command;
  const char* after = p + 1;
  switch (*after) {
    case 'a':
    case 'A':
      command.mode = kSaverChangePassword;
      command.parent = ReadHandle(after + 1);
      break;
    case 'c':
    case 'C':
      command.mode = kSaverConfigure;
      command.parent = ReadHandle(after + 1);
      break;
    case 'p':
    case 'P':
      command.mode = kSaverPreview;
      command.parent = ReadHandle(after + 1);
      break;
    case 't':
    case 'T':
      command.mode = kSaverTest;
      break;
    default:
      command.mode = kSaverFullScreen;
      break;
  }
  return command;
}
