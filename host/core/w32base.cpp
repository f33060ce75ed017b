/*
 * Keeps the last-error code, one per thread and ERROR_SUCCESS at first, and reports calls this
 * layer does not support.
 */
#include "host/core/w32base.h"

#include <cassert>
#include <cstdio>

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }

void HostUnsupported(const char* function, const char* what) {
  std::fprintf(stderr, "host: %s: unsupported %s\n", function, what);
  assert(!"call outside the supported subset");
}
