#include "platform/log/DebugTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/log/GHtmlLog.h"

namespace {

char traceBuffer[4096];
GHtmlLog* traceLog = nullptr;

// Read at every trace, so that a test (or a debugger session) may set it
// while the program runs.
bool TracesToTerminal() {
  const char* value = std::getenv("QUORVEL_DEBUG");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

void DebugTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(traceBuffer, sizeof traceBuffer, format, args);
  va_end(args);
  if (TracesToTerminal()) {
    std::fputs(traceBuffer, stderr);
    std::fflush(stderr);
  }
  if (traceLog == nullptr) return;
  // The log ends each line itself.
  size_t length = std::strlen(traceBuffer);
  while (length > 0 && (traceBuffer[length - 1] == '\n' || traceBuffer[length - 1] == ' ')) --length;
  traceLog->Message("%.*s", static_cast<int>(length), traceBuffer);
}

void DebugTraceTo(GHtmlLog* log) { traceLog = log; }

GHtmlLog* DebugTraceLog() { return traceLog; }

const char* LastDebugTrace() { return traceBuffer; }
