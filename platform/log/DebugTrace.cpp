#include "platform/log/DebugTrace.h"

#include <cstdarg>
#include <cstdio>

namespace {
char traceBuffer[4096];
}

void DebugTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(traceBuffer, sizeof traceBuffer, format, args);
  va_end(args);
  std::fputs(traceBuffer, stdout);
  std::fflush(stdout);
}

const char* LastDebugTrace() { return traceBuffer; }
