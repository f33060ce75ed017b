/*
 * Answers Win32 queries about version, processors, memory, command line and local time from Linux
 * sources. Processor, memory and kernel facts are read through the probe functions, so a test root
 * redirects them, while the command line, address-space limit and clock are read directly.
 * Version, time and command line each have an optional fixed value, set from w32test, that takes
 * precedence over the real one. One mutex guards these and the cached command line.
 */
#include "host/system/w32sysinfo.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "host/test/w32test_system.h"
#include "host/files/w32file.h"
#include "host/system/w32sysprobe.h"

namespace {

struct Version {
  DWORD major = 5, minor = 1, build = 2600, platform = VER_PLATFORM_WIN32_NT;
  std::string service_pack;
};

// Held while KernelRelease takes the probe's root mutex, so code holding that one must not call in
// here.
std::mutex g_mutex;
std::optional<Version> g_fixed_version;
std::optional<SYSTEMTIME> g_fixed_time;
std::optional<std::string> g_fixed_command_line;
// Built on first use and then kept, so that the pointer GetCommandLineA returned stays good.
std::string g_command_line;

// One "Name:   123 kB" entry of the kernel's memory table, in bytes.
uint64_t MemInfoBytes(const std::string& table, const std::string& name) {
  std::istringstream lines(table);
  std::string line;
  // The colon is part of the match, so a name that merely begins another entry's name does not
  // hit. "MemTotal:  2048 kB" gives 2048 * 1024 = 2097152.
  while (std::getline(lines, line))
    if (line.compare(0, name.size() + 1, name + ":") == 0)
      return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
  return 0;
}

// The process's own limit when one is set, since it can be far below what the processor could
// address.
uint64_t AddressSpaceBytes() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return limit.rlim_cur;
  return uint64_t{1} << 47;  // the user half of a 48-bit address space
}

// Quotes an argument the way the original's command line shows it.
std::string QuoteArgument(const std::string& arg) {
  // An empty argument becomes a pair of quotes; without them it would vanish from the line.
  return arg.empty() || arg.find_first_of(" \t") != std::string::npos ? "\"" + arg + "\"" : arg;
}

std::string RealCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  size_t start = 0;
  // The kernel ends each argument with a NUL, so "prog\0/s\0" yields two arguments. Only the first
  // can start at 0, even if it is empty, which is how the program path is told apart.
  for (size_t end = raw.find('\0'); end != std::string::npos; start = end + 1, end = raw.find('\0', start)) {
    std::string arg = raw.substr(start, end - start);
    if (start == 0) {
      line = "\"" + host::ToWindowsPath(arg) + "\"";
    } else {
      line += " " + QuoteArgument(arg);
    }
  }
  return line;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  // The caller must fill in the size beforehand; nothing is written to the structure when it
  // differs.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Version v;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A fixed version replaces the service pack too, so an empty one set by a test stays empty.
    v = g_fixed_version ? *g_fixed_version : Version{};
    if (!g_fixed_version) v.service_pack = "Linux " + host::KernelRelease();
  }
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = v.platform;
  // Cuts a long text to 127 characters and its terminating NUL.
  std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", v.service_pack.c_str());
  return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  *info = SYSTEM_INFO{};
  std::vector<host::ProcessorInfo> cpus = host::ReadProcessors();
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = !cpus.empty() ? static_cast<DWORD>(cpus.size()) : static_cast<DWORD>(online);
  // The family stays -1 when the kernel's list gives none; type, level and revision then keep
  // their zeros.
  if (cpus.empty() || cpus[0].family < 0) return;
  info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
  info->wProcessorLevel = static_cast<WORD>(cpus[0].family);
  // Model 158 stepping 10 gives 0x9E00 | 0x0A = 0x9E0A.
  info->wProcessorRevision = static_cast<WORD>((cpus[0].model << 8) | (cpus[0].stepping & 0xFF));
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  std::string table = host::ReadSystemFile("/proc/meminfo");
  uint64_t total = MemInfoBytes(table, "MemTotal");
  uint64_t avail = MemInfoBytes(table, "MemAvailable");
  uint64_t address_space = AddressSpaceBytes();
  uint64_t used_space = MemInfoBytes(host::ReadSystemFile("/proc/self/status"), "VmSize");
  status->dwLength = sizeof(MEMORYSTATUS);
  // The division rounds the free share down, so the load rounds up: a third available gives 100 -
  // 33 = 67. An unreadable table has a total of 0 and must not reach the division.
  status->dwMemoryLoad = total > 0 ? static_cast<DWORD>(100 - avail * 100 / total) : 0;
  status->dwTotalPhys = total;
  status->dwAvailPhys = avail;
  status->dwTotalPageFile = total + MemInfoBytes(table, "SwapTotal");
  status->dwAvailPageFile = avail + MemInfoBytes(table, "SwapFree");
  status->dwTotalVirtual = address_space;
  // Unsigned subtraction would wrap to a huge figure if more were in use than the limit allows.
  status->dwAvailVirtual = used_space < address_space ? address_space - used_space : 0;
}

// The text returned is the stored string itself, not a copy: a later SetCommandLine may invalidate
// a pointer to a fixed line.
LPSTR GetCommandLineA() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_fixed_command_line) return g_fixed_command_line->data();
  if (g_command_line.empty()) g_command_line = RealCommandLine();
  return g_command_line.data();
}

void GetLocalTime(SYSTEMTIME* time) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fixed_time) {
      *time = *g_fixed_time;
      return;
    }
  }
  using namespace std::chrono;
  // Seconds and milliseconds both derive from this one reading, so they cannot straddle a second.
  // It is the wall clock, which the virtual clock does not move.
  system_clock::time_point now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  time->wYear = static_cast<WORD>(local.tm_year + 1900);
  // The C library counts months from 0, SYSTEMTIME from 1; both count weekdays from Sunday as 0.
  time->wMonth = static_cast<WORD>(local.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time->wDay = static_cast<WORD>(local.tm_mday);
  time->wHour = static_cast<WORD>(local.tm_hour);
  time->wMinute = static_cast<WORD>(local.tm_min);
  time->wSecond = static_cast<WORD>(local.tm_sec);
  time->wMilliseconds = static_cast<WORD>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

namespace w32test {

void SetVersion(DWORD major, DWORD minor, DWORD build, DWORD platform, const char* service_pack) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fixed_version = Version{major, minor, build, platform, service_pack != nullptr ? service_pack : ""};
}

void UseRealVersion() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fixed_version.reset();
}

void SetLocalTime(const SYSTEMTIME* time) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fixed_time = time != nullptr ? std::optional<SYSTEMTIME>(*time) : std::nullopt;
}

void SetCommandLine(const char* command_line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Null returns to the real line, whose cached copy is left alone.
  g_fixed_command_line = command_line != nullptr ? std::optional<std::string>(command_line) : std::nullopt;
}

}  // namespace w32test
