#pragma once
// Test controls for the system information, the time-stamp counter and the
// folders the game is given.

#include "host/system/w32sysinfo.h"

namespace w32test {
// Reads "/proc/..." and "/sys/..." below `folder` instead (null: the real
// ones), so that processor, memory and display-adapter facts are fixed.
void SetSystemRoot(const char* folder);
// Fixes what GetVersionExA reports; UseRealVersion goes back.
void SetVersion(DWORD major, DWORD minor, DWORD build, DWORD platform, const char* service_pack);
void UseRealVersion();
// Fixes GetLocalTime (null: the real local time).
void SetLocalTime(const SYSTEMTIME* time);
// Fixes GetCommandLineA (null: the real one).
void SetCommandLine(const char* command_line);
// Makes the time-stamp counter tick `mhz` million times per second of the
// virtual clock (0: the processor's own counter).
void UseVirtualTsc(uint64_t mhz);
}  // namespace w32test
