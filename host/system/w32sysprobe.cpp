/*
 * Reads processor, display and kernel facts from procfs and sysfs and turns them into registry
 * keys. File reads go through SystemPath, which puts the test root in front, so a folder of sample
 * files can stand for a machine; the feature bits and SDL's driver name still come from the
 * running process. SystemHive builds a new hive on each call from ReadProcessors and
 * FindDisplayAdapter. What cannot be read becomes an empty text, 0 or -1, and the value made from
 * it is mostly left out.
 */
#include "host/system/w32sysprobe.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "host/test/w32test_system.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace host {

namespace {

std::mutex g_root_mutex;
std::string g_root;  // empty: the real system

// Kernel files end their values with a newline, which must not reach names or paths. Text of
// nothing but blanks gives an empty string.
std::string Trim(std::string text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  size_t end = text.find_last_not_of(" \t\r\n");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Accepts the 0x prefix that sysfs writes: "0x030000" gives 0x30000. Text without a number gives
// 0.
unsigned ParseHex(const std::string& text) {
  unsigned long v = 0;
  std::sscanf(text.c_str(), "%lx", &v);
  return static_cast<unsigned>(v);
}

// Text without a number gives -1, the same mark for unknown that ProcessorInfo starts with.
int ParseInt(const std::string& text) {
  int v = -1;
  std::sscanf(text.c_str(), "%d", &v);
  return v;
}

// Applies one "name : value" line of the kernel's processor list.
void ApplyProcessorField(ProcessorInfo& cpu, const std::string& name, const std::string& value) {
  // Names are compared whole, so "model" and "model name" stay apart. Other names are ignored.
  if (name == "vendor_id")
    cpu.vendor = value;
  else if (name == "model name")
    cpu.model_name = value;
  else if (name == "cpu family")
    cpu.family = ParseInt(value);
  else if (name == "model")
    cpu.model = ParseInt(value);
  else if (name == "stepping")
    cpu.stepping = ParseInt(value);
  else if (name == "cpu MHz")
    std::sscanf(value.c_str(), "%lf", &cpu.mhz);
}

// The EDX word of CPUID leaf 1, from the processor this runs on, whatever the test root holds; 0
// when there is none to ask.
uint32_t FeatureBits() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) return d;
#endif
  return 0;
}

// Lowest byte first, whatever the host's byte order: 2904 is 0x0B58 and gives 58 0B 00 00.
std::string Dword(uint32_t v) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return data;
}

// Each character gets a zero high byte, which is right for ASCII only. The added NUL becomes the
// two-byte terminator: "ab" gives 61 00 62 00 00 00.
std::string Utf16Bytes(const std::string& ascii) {
  std::string data;
  for (char c : ascii + '\0') {
    data.push_back(c);
    data.push_back('\0');
  }
  return data;
}

// "prefix vvvv:dddd", the usual way of naming a PCI device by its ids.
std::string PciIds(const char* prefix, unsigned vendor, unsigned device) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %04x:%04x", prefix, vendor, device);
  return text;
}

// A key made outside HARDWARE, the video root and the display class must also be added to the
// roots in IsSystemKeyPath, or it will not be recognised as a system key.
constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
constexpr const char* kVideoMapKey = "HARDWARE\\DEVICEMAP\\VIDEO";
constexpr const char* kVideoRootKey = "SYSTEM\\CurrentControlSet\\Control\\Video";
constexpr const char* kVideoDeviceKey = "SYSTEM\\CurrentControlSet\\Control\\Video\\0000";
constexpr const char* kDisplayClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}";

void AddProcessorKeys(RegHive& hive) {
  std::vector<ProcessorInfo> cpus = ReadProcessors();
  uint32_t features = FeatureBits();
  for (size_t i = 0; i < cpus.size(); ++i) {
    const ProcessorInfo& cpu = cpus[i];
    // Subkeys are numbered from 0 by place in the kernel's list, not by the number the kernel
    // prints.
    RegKey& key = hive.Create(std::string(kProcessorKey) + "\\" + std::to_string(i));
    if (!cpu.model_name.empty()) key.SetValue("ProcessorNameString", 1, cpu.model_name);
    if (!cpu.vendor.empty()) key.SetValue("VendorIdentifier", 1, cpu.vendor);
    // The text needs all three numbers; with one unknown it would show a -1.
    if (cpu.family >= 0 && cpu.model >= 0 && cpu.stepping >= 0) {
      char id[96];
      std::snprintf(id, sizeof id, "x86 Family %d Model %d Stepping %d", cpu.family, cpu.model, cpu.stepping);
      key.SetValue("Identifier", 1, id);
    }
    if (features != 0) key.SetValue("FeatureSet", 4, Dword(features));
    // Adding a half rounds to the nearest: 2903.998 becomes 2904.
    if (cpu.mhz > 0) key.SetValue("~MHz", 4, Dword(static_cast<uint32_t>(cpu.mhz + 0.5)));
  }
}

void AddDisplayKeys(RegHive& hive) {
  std::optional<DisplayAdapter> adapter = FindDisplayAdapter();
  if (!adapter) return;
  // This entry leads to the device key made next: its data is that key's path with the machine
  // prefix.
  hive.Create(kVideoMapKey)
      .SetValue("\\Device\\Video0", 1, std::string("\\Registry\\Machine\\") + kVideoDeviceKey);
  RegKey& device = hive.Create(kVideoDeviceKey);
  device.SetValue("Device Description", 1,
                  PciIds("PCI display controller", adapter->vendor, adapter->device));
  device.SetValue("ReleaseVersion", 1, "revision " + std::to_string(adapter->revision));
  device.SetValue("HardwareInformation.ChipType", 3,
                  Utf16Bytes(PciIds("subsystem", adapter->subsystem_vendor, adapter->subsystem_device)));
  if (adapter->memory > 0) {
    // The value has 32 bits, so 8 GiB is reported as 0xFFFFFFFF; plain truncation would give 0.
    uint64_t clamped = adapter->memory > 0xFFFFFFFFu ? 0xFFFFFFFFu : adapter->memory;
    device.SetValue("HardwareInformation.MemorySize", 4, Dword(static_cast<uint32_t>(clamped)));
  }
  // SDL's driver is named only once its video part is running, so the answer depends on when the
  // hive is built. Before that the kernel driver's name serves.
  const char* video_driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  std::string installed = video_driver != nullptr ? video_driver : adapter->driver;
  if (!installed.empty()) device.SetValue("InstalledDisplayDrivers", 1, installed);
  if (adapter->driver.empty()) return;
  RegKey& driver = hive.Create(std::string(kDisplayClassKey) + "\\0000");
  driver.SetValue("DriverDesc", 1, adapter->driver);
  if (!adapter->driver_version.empty()) driver.SetValue("DriverVersion", 1, adapter->driver_version);
}

}  // namespace

std::string SystemPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_root_mutex);
  // Plain concatenation, so paths must begin with a slash and the root should not end with one.
  return g_root + path;
}

std::string ReadSystemFile(const std::string& path) {
  std::ifstream in(SystemPath(path), std::ios::binary);
  // Reads until the end rather than by size, because procfs files report a size of 0.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<ProcessorInfo> ReadProcessors() {
  std::vector<ProcessorInfo> cpus;
  std::istringstream lines(ReadSystemFile("/proc/cpuinfo"));
  std::string line;
  while (std::getline(lines, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Trim(line.substr(0, colon));
    // A "processor" line opens a new entry and the lines after it fill that entry; fields before
    // the first one are dropped. The split is at the first colon, so a value may contain more.
    if (name == "processor") cpus.emplace_back();
    if (!cpus.empty()) ApplyProcessorField(cpus.back(), name, Trim(line.substr(colon + 1)));
  }
  return cpus;
}

std::optional<DisplayAdapter> FindDisplayAdapter() {
  namespace fs = std::filesystem;
  const std::string base = "/sys/bus/pci/devices/";
  std::error_code ec;
  std::vector<std::string> slots;
  // A missing or unreadable folder sets ec and leaves the list empty, which ends as no adapter.
  for (fs::directory_iterator it(SystemPath(base), ec), end; !ec && it != end; it.increment(ec))
    slots.push_back(it->path().filename().string());
  // Directory order is not fixed; sorting by slot name makes the same adapter come first each
  // time.
  std::sort(slots.begin(), slots.end());
  for (const std::string& slot : slots) {
    std::string dir = base + slot + "/";
    // The top byte of the 24-bit class is the base class: 0x030000 >> 16 is 3, a display
    // controller. An unreadable class counts as 0 and is passed over.
    if ((ParseHex(ReadSystemFile(dir + "class")) >> 16) != 0x03) continue;
    DisplayAdapter adapter;
    adapter.vendor = ParseHex(ReadSystemFile(dir + "vendor"));
    adapter.device = ParseHex(ReadSystemFile(dir + "device"));
    adapter.subsystem_vendor = ParseHex(ReadSystemFile(dir + "subsystem_vendor"));
    adapter.subsystem_device = ParseHex(ReadSystemFile(dir + "subsystem_device"));
    adapter.revision = ParseHex(ReadSystemFile(dir + "revision"));
    // The link's target ends in the driver's name. With no driver bound the link is missing, and
    // the name stays empty.
    fs::path link = fs::read_symlink(SystemPath(dir + "driver"), ec);
    if (!ec) adapter.driver = link.filename().string();
    if (!adapter.driver.empty()) {
      adapter.driver_version = Trim(ReadSystemFile("/sys/module/" + adapter.driver + "/version"));
      if (adapter.driver_version.empty()) adapter.driver_version = KernelRelease();
    }
    adapter.memory = std::strtoull(ReadSystemFile(dir + "mem_info_vram_total").c_str(), nullptr, 10);
    return adapter;
  }
  return std::nullopt;
}

std::string KernelRelease() { return Trim(ReadSystemFile("/proc/sys/kernel/osrelease")); }

RegHive SystemHive() {
  RegHive hive;
  // Made first so that this key exists even when no display adapter is found.
  hive.Create("HARDWARE\\DEVICEMAP");
  AddProcessorKeys(hive);
  AddDisplayKeys(hive);
  return hive;
}

bool IsSystemKeyPath(const std::string& path) {
  static const std::string kRoots[] = {"hardware", FoldCase(kVideoRootKey), FoldCase(kDisplayClassKey)};
  std::string folded = FoldCase(path);
  for (const std::string& root : kRoots) {
    // The match must end at a whole key name: "Hardware\X" lies below the first root, "HardwareX"
    // does not.
    if (folded.compare(0, root.size(), root) == 0 &&
        (folded.size() == root.size() || folded[root.size()] == '\\'))
      return true;
  }
  return false;
}

}  // namespace host

void w32test::SetSystemRoot(const char* folder) {
  std::lock_guard<std::mutex> lock(host::g_root_mutex);
  host::g_root = folder != nullptr ? folder : "";
}
