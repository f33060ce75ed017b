#pragma once
// Version, processors, memory, command line and local time, as the log's
// system report and the start-up checks ask for them. The values come from
// the running Linux system; test controls in w32test_system.h fix them.

#include "host/core/w32base.h"

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Reports version 5.1, build 2600, platform NT, so that every version check
// of the game takes its normal path; the service-pack text names the kernel
// ("Linux 6.1.0-18-amd64"). FALSE unless dwOSVersionInfoSize is set to the
// structure's size.
BOOL GetVersionExA(OSVERSIONINFOA* info);

struct SYSTEM_INFO {
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};

constexpr DWORD PROCESSOR_INTEL_386 = 386;
constexpr DWORD PROCESSOR_INTEL_486 = 486;
constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;

// The online processors; on x86 type 586 with the family as level and
// model << 8 | stepping as revision, elsewhere type 0.
void GetSystemInfo(SYSTEM_INFO* info);

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  size_t dwTotalPhys;
  size_t dwAvailPhys;
  size_t dwTotalPageFile;
  size_t dwAvailPageFile;
  size_t dwTotalVirtual;
  size_t dwAvailVirtual;
};

// Physical memory and its load from the kernel; the page file is memory plus
// swap; virtual memory is this process's address space and what is unused.
void GlobalMemoryStatus(MEMORYSTATUS* status);

// The program path in backslash form, quoted, then the arguments, each quoted
// when it holds a blank. The screensaver reads its mode from it.
LPSTR GetCommandLineA();

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

void GetLocalTime(SYSTEMTIME* time);
