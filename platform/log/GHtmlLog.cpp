/*
 * Writes timed lines to an HTML file and, at the start, a report on the machine. Message and Error
 * both go through WriteLine, which opens the file, formats into the shared line buffer, writes and
 * closes. The report methods write through Message, directly or by way of Banner, ReportText and
 * ReportWideText, so they need no open file of their own. The head and the closing lines are
 * printed straight to the file, so the constructor and destructor open it first.
 */
#include "platform/log/GHtmlLog.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/files/w32file.h"
#include "host/core/w32format.h"
#include "host/draw/w32screen.h"
#include "host/shell/w32shell.h"
#include "host/system/w32sysinfo.h"
#include "platform/files/GRegistryKey.h"
#include "platform/log/DebugTrace.h"

namespace {

constexpr const char* kSiteName = "Quorvel";
constexpr const char* kStars = "****************************************************";
constexpr int kBannerWidth = 50;
constexpr const char* kDisplayDriverKey =
    "SYSTEM\\CURRENTCONTROLSET\\CONTROL\\CLASS\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000";

// Milliseconds of processor time since the process started.
int ClockValue() { return static_cast<int>(std::clock() / (CLOCKS_PER_SEC / 1000)); }

// Ends the FONT and B tags, which the caller must have opened just before.
void WriteTime(FILE* file, const char* label) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::fprintf(file, "%s: %d/%02d/%02d - %02d:%02d:%02d </FONT></B>\n\n", label, t.wYear, t.wMonth, t.wDay,
               t.wHour, t.wMinute, t.wSecond);
}

// Shows a text value when the registry reports any bytes of it.
void ReportText(GHtmlLog& log, GRegistryKey& key, const char* name, const char* format) {
  char text[1024] = {};
  if (key.ReadString(name, text, sizeof text) > 0) log.Message(format, text);
}

// The same for a UTF-16 value. Two bytes stay clear, so a value stored
// without its terminator still ends.
void ReportWideText(GHtmlLog& log, GRegistryKey& key, const char* name, const char* format) {
  WCHAR wide[512] = {};
  if (key.ReadBinary(name, wide, sizeof wide - sizeof(WCHAR)) <= 0) return;
  char text[1024];
  wsprintfA(text, "%S", wide);
  log.Message(format, text);
}

}  // namespace

GHtmlLog::GHtmlLog(const char* file_name) {
  std::snprintf(path, sizeof path, "%s", host::LogFilePath(file_name).c_str());
  // Mode "w" empties an old log; OpenFile later uses "a" so that lines are added to this one.
  file.reset(host::FOpen(path, "w"));
  if (file == nullptr) return;
  std::fprintf(file.get(), "<HTML>\n<HEAD>  <TITLE> %s Log file  </TITLE>  </HEAD>\n", kSiteName);
  std::fprintf(file.get(), "<BODY>\n");
  std::fprintf(file.get(), "<FONT  STYLE='FONT-SIZE: 10pt'>\n<PRE>");
  std::fprintf(file.get(), "\n<B><FONT color= '0000ff'>");
  WriteTime(file.get(), "Log file opened");
  Message("%s", kStars);
  // Passed as an argument and not as the format, so a percent sign in the command line is printed
  // as it is.
  Message("%s", GetCommandLineA());
  Message("%s", kStars);
  WriteSystemInfo();
  CloseFile();
}

GHtmlLog::~GHtmlLog() {
  // Traces must stop first, as DebugTrace would otherwise keep calling a log that is gone. Another
  // log that takes the traces by now is left alone.
  if (DebugTraceLog() == this) DebugTraceTo(nullptr);
  OpenFile();
  if (file == nullptr) return;
  std::fprintf(file.get(), "\n<B><FONT color= '0000ff'>Total Errors = %d\n", errorCount);
  WriteTime(file.get(), "Log file closed");
  CloseFile();
}

void GHtmlLog::OpenFile() {
  // A file that is already open is kept, so opening it before a line does no harm. Append mode
  // also creates a missing file.
  if (file == nullptr) file.reset(host::FOpen(path, "a"));
}

void GHtmlLog::CloseFile() { file.reset(); }

void GHtmlLog::Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(false, format, args);
  va_end(args);
}

void GHtmlLog::Error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(true, format, args);
  va_end(args);
}

void GHtmlLog::WriteLine(bool error, const char* format, va_list args) {
  OpenFile();
  if (file == nullptr) return;
  // The arguments must not point into lineBuffer, as it is overwritten while they are read.
  std::vsnprintf(lineBuffer, sizeof lineBuffer, format, args);
  if (error) {
    std::fprintf(file.get(), "%7d> <B><FONT color= 'ff0000'>Error:</FONT></B> %s\n", ClockValue(),
                 lineBuffer);
  } else {
    std::fprintf(file.get(), "%7d> %s\n", ClockValue(), lineBuffer);
  }
  CloseFile();
  if (error) ++errorCount;
}

void GHtmlLog::Banner(const char* name) {
  std::string text(name);
  // "System" has 6 letters and gets 44 stars; a name over 50 is cut by the format below, whose 50
  // must agree with kBannerWidth.
  if (text.size() < static_cast<size_t>(kBannerWidth)) text.append(kBannerWidth - text.size(), '*');
  Message("%.50s", text.c_str());
}

void GHtmlLog::WriteSystemInfo() {
  // The screen's device context is taken here for ReportScreen and must be given back at the end,
  // as it belongs to the system.
  HDC screen = GetDC(nullptr);
  OpenFile();
  // WriteLine adds its own line end, so this gives a clock value followed by an empty line.
  Message("\n");
  ReportSystem();
  ReportProcessors();
  ReportVideoCard();
  ReportScreen(screen);
  ReportMemory();
  ReportPaths();
  ReleaseDC(nullptr, screen);
}

void GHtmlLog::ReportSystem() {
  Banner("System");
  OSVERSIONINFOA version{};
  // GetVersionExA checks this size and fails when it is not set.
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  if (version.dwMajorVersion < 4) Message("   Windows NT 3.X detected");
  static constexpr const char* kPlatforms[] = {"   Win32s detected", "   Win95 or Win 98 detected",
                                               "   Windows NT detected"};
  // The platform number is the index: 0, 1 and 2 select the three texts, and a higher one is
  // skipped, as it would read past the array.
  if (version.dwPlatformId <= VER_PLATFORM_WIN32_NT) Message("%s", kPlatforms[version.dwPlatformId]);
  Message("   Version %d.%d.%d %s; Platform ID:%d;", static_cast<int>(version.dwMajorVersion),
          static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber),
          version.szCSDVersion, static_cast<int>(version.dwPlatformId));
  Message("\n");
}

void GHtmlLog::ReportProcessors() {
  Banner("Processor");
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  Message("   Number of processors: %d", static_cast<int>(info.dwNumberOfProcessors));
  // Set when the key of at least one processor cannot be opened; the general processor type is
  // then reported after the loop.
  bool key_missing = false;
  for (int i = 0; i < static_cast<int>(info.dwNumberOfProcessors); ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\%d", i);
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, name, false, true);
    if (key.failed) {
      key_missing = true;
      continue;
    }
    Message("    Processor#%d:", i);
    ReportText(*this, key, "ProcessorNameString", "        Type: %s");
    ReportText(*this, key, "Identifier", "        ID: %s ");
    ReportText(*this, key, "VendorIdentifier", "        Vendor: %s ");
    int features = 0;
    // ReadDword gives back the 0 set above when the value is missing, so the line is left out.
    if (key.ReadDword("FeatureSet", features) > 0)
      Message("        Features: 0x%X", static_cast<unsigned>(features));
    int mhz = 0;
    if (key.ReadDword("~MHz", mhz) > 0) Message("        Speed: %d MHz", mhz);
  }
  if (key_missing) {
    switch (info.dwProcessorType) {
      case PROCESSOR_INTEL_386:
        Message("   ProcessorType: PROCESSOR_INTEL_386");
        break;
      case PROCESSOR_INTEL_486:
        Message("   ProcessorType: PROCESSOR_INTEL_486");
        break;
      case PROCESSOR_INTEL_PENTIUM:
        Message("   ProcessorType: PROCESSOR_INTEL_PENTIUM");
        break;
      default:
        Message("   ProcessorType: NOT DETECTED = %d", static_cast<int>(info.dwProcessorType));
    }
    Message("   ProcessorRevision        : 0x%x", info.wProcessorRevision);
    Message("   ProcessorLevel           : 0x%x", info.wProcessorLevel);
  }
  Message("\n");
}

// Finds the adapter in two steps: the device map names the registry path of the first video
// device, and that path, from "system\" on, is opened below the machine root. If either step
// fails, the method returns before the banner, so no empty section appears.
void GHtmlLog::ReportVideoCard() {
  char device_path[1024] = {};
  {
    GRegistryKey map;
    map.Open(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", false, true);
    if (map.failed || map.ReadString("\\Device\\Video0", device_path, sizeof device_path) <= 0) return;
  }
  // strstr is case-sensitive but registry key names are not, so lower case helps the search
  // without changing which key is opened. For example,
  // \REGISTRY\Machine\System\CurrentControlSet\Video gives system\currentcontrolset\video.
  for (char* c = device_path; *c != 0; ++c)
    *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  const char* sub_key = std::strstr(device_path, "system\\");
  if (sub_key == nullptr) return;
  GRegistryKey device;
  device.Open(HKEY_LOCAL_MACHINE, sub_key, false, true);
  if (device.failed) return;
  Banner("Video card");
  ReportText(*this, device, "Device Description", "   Device description: %s");
  ReportText(*this, device, "ReleaseVersion", "   Device release version: %s");
  ReportWideText(*this, device, "HardwareInformation.BiosString", "   Device Bios: %s");
  ReportWideText(*this, device, "HardwareInformation.ChipType", "   Device chip: %s");
  ReportWideText(*this, device, "HardwareInformation.DacType", "   Device DAC: %s");
  int memory = 0;
  // Shifting by 20 divides the bytes by 1048576: 67108864 becomes 64.
  if (device.ReadDword("HardwareInformation.MemorySize", memory) > 0)
    Message("   Device memory: %d MB", memory >> 20);
  GRegistryKey driver;
  driver.Open(HKEY_LOCAL_MACHINE, kDisplayDriverKey, false, true);
  // A missing driver key costs only these four lines; the rest of the section still follows.
  if (!driver.failed) {
    ReportText(*this, driver, "InfSection", "   Device model: %s");
    ReportText(*this, driver, "DriverDesc", "   Driver description: %s");
    ReportText(*this, driver, "DriverDate", "   Driver date: %s");
    ReportText(*this, driver, "DriverVersion", "   Driver version: %s");
  }
  // %s stops at the first zero byte, so a list of zero-separated names shows just its first.
  ReportText(*this, device, "InstalledDisplayDrivers", "   Driver name: %s");
  Message("\n");
}

// Left out when no display can be reached at all.
void GHtmlLog::ReportScreen(HDC screen) {
  int width = GetDeviceCaps(screen, HORZRES);
  if (width == 0) return;
  Banner("Screen resolution");
  Message("   Screen resolution = (%d,%d)", width, GetDeviceCaps(screen, VERTRES));
  Message("   Screen %d bits per pixel ", GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  Message("\n");
}

void GHtmlLog::ReportMemory() {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  // These are decimal megabytes, unlike the video memory above: 536870912 bytes give 536 here,
  // where a shift by 20 would give 512.
  auto mb = [](size_t bytes) { return static_cast<int>(bytes / 1000000); };
  Banner("Memory status");
  Message("   memory in use:  %d percent", static_cast<int>(status.dwMemoryLoad));
  Message("   free physical memory: %d of %d Mb", mb(status.dwAvailPhys), mb(status.dwTotalPhys));
  Message("   free paging file:     %d of %d Mb", mb(status.dwAvailPageFile), mb(status.dwTotalPageFile));
  Message("   free virtual memory:  %d of %d Mb", mb(status.dwAvailVirtual), mb(status.dwTotalVirtual));
  Message("\n");
}

void GHtmlLog::ReportPaths() {
  // The vectors start zero-filled, so a call that writes nothing leaves an empty path.
  std::vector<char> windows(8190), system(8190), current(1024);
  GetWindowsDirectoryA(windows.data(), static_cast<UINT>(windows.size()));
  GetSystemDirectoryA(system.data(), static_cast<UINT>(system.size()));
  GetCurrentDirectoryA(static_cast<DWORD>(current.size()), current.data());
  Banner("Paths");
  Message("   Windows folder %s", windows.data());
  Message("   System  folder %s", system.data());
  Message("   Current folder %s", current.data());
  Message("\n");
}
