#pragma once
// The process's peak resident memory, for checks that an input costs no more
// than it should (Linux: /proc/self/status and clear_refs).

#include <cstdint>
#include <fstream>
#include <string>

namespace quorvel_test {

// The peak resident memory in bytes since the last ResetPeakMemory (or the
// start); -1 where the system does not tell.
inline int64_t PeakMemory() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}

// Starts the peak afresh from what is resident now; false where the system
// does not allow it.
inline bool ResetPeakMemory() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

}  // namespace quorvel_test
