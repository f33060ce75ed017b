#include "saver/SaverCommandLine.h"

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

SaverCommand ParseSaverCommandLine(const char* text) {
  SaverCommand command;
  const char* p = SkipProgramName(text != nullptr ? text : "");
  while (*p != '\0' && *p != '/' && *p != '-') ++p;
  if (*p == '\0') return command;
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
