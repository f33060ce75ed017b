/*
 * Checks what the host's Win32 calls report about the machine, its folders, priorities and clocks.
 * Tests on FakeSystem write a small Linux tree into a temporary folder, make it the system root,
 * then compare registry keys and system structures with the figures in those files. Tests on
 * Folders steer the folder calls through environment variables instead, and the plain tests ask
 * the running system or the test clock. Environment variables, the system root, recorded calls and
 * the virtual clock are shared by the whole process, so each must be set before the call under
 * test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/test/w32test.h"
#include "host/test/w32test_module.h"
#include "host/files/w32file.h"
#include "host/core/w32format.h"
#include "host/system/w32priority.h"
#include "host/files/w32registry.h"
#include "host/shell/w32shell.h"
#include "host/system/w32sysinfo.h"
#include "host/system/w32time.h"
#include "host/system/w32tsc.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using quorvel_test::TempFolder;

// The two entries differ only in their number and their MHz, so the clock rate is what tells which
// processor a key was filled from.
constexpr const char* kCpuInfo =
    "processor\t: 0\nvendor_id\t: GenuineTest\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: Test CPU @ "
    "3.00GHz\n"
    "stepping\t: 7\ncpu MHz\t\t: 2999.6\n\n"
    "processor\t: 1\nvendor_id\t: GenuineTest\ncpu family\t: 6\nmodel\t\t: 85\nmodel name\t: Test CPU @ "
    "3.00GHz\n"
    "stepping\t: 7\ncpu MHz\t\t: 1200.0\n\n";

// MemFree and MemAvailable differ on purpose: a reader that took the wrong line would report
// 1000000 kB available instead of 2000000.
constexpr const char* kMemInfo =
    "MemTotal:        8000000 kB\nMemFree:         1000000 kB\nMemAvailable:    2000000 kB\n"
    "SwapTotal:       1000000 kB\nSwapFree:         500000 kB\n";

// A folder standing in for the system's "/" with two processors, 8 GB of
// memory and, optionally, a display adapter with a bound driver.
class FakeSystem : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("root/proc/cpuinfo", kCpuInfo);
    folder_.Write("root/proc/meminfo", kMemInfo);
    folder_.Write("root/proc/sys/kernel/osrelease", "6.1.0-test\n");
    // PCI class 0x02 is a network controller, so the bus is not empty and yet holds no display
    // adapter until AddDisplayAdapter runs.
    folder_.Write("root/sys/bus/pci/devices/0000:00:01.0/class", "0x020000\n");
    setenv("QUORVEL_REGISTRY_DIR", (folder_.path() / "config").c_str(), 1);
    w32test::SetSystemRoot((folder_.path() / "root").c_str());
  }
  // TearDown runs before the members are destroyed, so the root set in SetUp is replaced while its
  // folder still exists.
  void TearDown() override { w32test::SetSystemRoot(nullptr); }

  // Kept out of SetUp so that a test can look at the machine both before and after the adapter
  // appears. PCI class 0x03 marks a display controller.
  void AddDisplayAdapter() {
    const std::string dir = "root/sys/bus/pci/devices/0000:00:02.0/";
    const std::pair<const char*, const char*> files[] = {
        {"class", "0x030000\n"},
        {"vendor", "0x1002\n"},
        {"device", "0x73bf\n"},
        {"subsystem_vendor", "0x1da2\n"},
        {"subsystem_device", "0xe437\n"},
        {"revision", "0xc1\n"},
        {"mem_info_vram_total", "268435456\n"},
    };
    for (const auto& [name, text] : files) folder_.Write(dir + name, text);
    // This write puts a driver directory named amdgpu into the tree; the link below leads to it,
    // and its name is the DriverDesc expected later.
    folder_.Write("root/sys/bus/drivers/amdgpu/bind", "");
    // The target comes first, the link second. The device's directory must already be there to
    // hold the link, so this follows the writes above.
    fs::create_directory_symlink(folder_.path() / "root/sys/bus/drivers/amdgpu",
                                 folder_.path() / dir / "driver");
  }

  TempFolder folder_;
};

// Gives the value's bytes exactly as counted by the query, so the comparisons also require that no
// terminator is counted in a text's size. Zero bytes inside are kept, which the wide ChipType
// value needs. A failed query gives a marker that shows up in the mismatch.
std::string ReadText(HKEY key, const char* name) {
  char data[256];
  // Goes in as the room in the buffer and comes back as the number of bytes stored.
  DWORD size = sizeof data;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
    return "<missing>";
  return std::string(data, size);
}

// Opens processor 1 rather than 0, since only the second entry has 1200 MHz; a key filled from the
// first would give about 3000.
TEST_F(FakeSystem, ProcessorKeysDescribeEachProcessorTheKernelLists) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadText(key, "ProcessorNameString"), "Test CPU @ 3.00GHz");
  EXPECT_EQ(ReadText(key, "VendorIdentifier"), "GenuineTest");
  EXPECT_EQ(ReadText(key, "Identifier"), "x86 Family 6 Model 85 Stepping 7");
  DWORD mhz = 0, size = sizeof mhz;
  EXPECT_EQ(RegQueryValueExA(key, "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&mhz), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(mhz, 1200u);
  RegCloseKey(key);
  // Keys count from 0, so with two processors number 2 is the first that must not exist.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2", 0,
                          KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  // These keys describe the machine; nobody writes them.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\Mine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_ACCESS_DENIED);

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, 2u);
  // The type stays Pentium although the family is 6; the family is reported in the processor level
  // instead.
  EXPECT_EQ(info.dwProcessorType, PROCESSOR_INTEL_PENTIUM);
  EXPECT_EQ(info.wProcessorLevel, 6);
  // Model in the high byte, stepping in the low one: 85 * 256 + 7 = 21767, or 0x5507.
  EXPECT_EQ(info.wProcessorRevision, (85 << 8) | 7);
}

// The same key is opened before and after the adapter is added, so an answer remembered from the
// first open would fail the second.
TEST_F(FakeSystem, VideoKeysExistOnlyWithADisplayAdapter) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  AddDisplayAdapter();
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\VIDEO", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  std::string device_path = ReadText(key, "\\Device\\Video0");
  RegCloseKey(key);
  // The value has a prefix before the key's path, while RegOpenKeyExA wants a path relative to
  // HKEY_LOCAL_MACHINE, so the part from SYSTEM on is cut out.
  size_t at = device_path.find("SYSTEM\\");
  ASSERT_NE(at, std::string::npos) << device_path;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, device_path.substr(at).c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadText(key, "Device Description"), "PCI display controller 1002:73bf");
  char chip[64];
  std::string wide = ReadText(key, "HardwareInformation.ChipType");
  wsprintfA(chip, "%S", reinterpret_cast<const char16_t*>(wide.data()));
  EXPECT_STREQ(chip, "subsystem 1da2:e437");
  DWORD memory = 0, size = sizeof memory;
  RegQueryValueExA(key, "HardwareInformation.MemorySize", nullptr, nullptr, reinterpret_cast<BYTE*>(&memory),
                   &size);
  // 256 * 1048576 = 268435456, the byte count written to mem_info_vram_total.
  EXPECT_EQ(memory, 256u << 20);
  RegCloseKey(key);
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\0000",
                    0, KEY_READ, &key),
      ERROR_SUCCESS);
  EXPECT_EQ(ReadText(key, "DriverDesc"), "amdgpu");
  // The driver's version is the kernel's release from osrelease, without the line's newline.
  EXPECT_EQ(ReadText(key, "DriverVersion"), "6.1.0-test");
  RegCloseKey(key);
}

// The table counts in kB and the structure in bytes. 8000000 * 1024 is more than 32 bits hold, so
// the size fields must be wider than that.
TEST_F(FakeSystem, MemoryStatusComesFromTheKernelTable) {
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwTotalPhys, 8000000ull * 1024);
  EXPECT_EQ(status.dwAvailPhys, 2000000ull * 1024);
  // 6000000 of 8000000 kB are not available, which is 75 percent; reckoned from MemFree it would
  // be 87.
  EXPECT_EQ(status.dwMemoryLoad, 75u);
  // The page file figures are memory and swap together: 8000000 + 1000000 in total, 2000000 +
  // 500000 available.
  EXPECT_EQ(status.dwTotalPageFile, 9000000ull * 1024);
  EXPECT_EQ(status.dwAvailPageFile, 2500000ull * 1024);
  // The fake table has no figure for address space, so only the relation between the two values is
  // checked.
  EXPECT_GT(status.dwTotalVirtual, 0u);
  EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
}

TEST(SystemInfo, VersionNamesTheKernelAndChecksTheStructureSize) {
  OSVERSIONINFOA version{};
  // The structure is all zeros here, so its size field is 0 and the call must refuse it.
  EXPECT_FALSE(GetVersionExA(&version));
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwMajorVersion, 5u);
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
  // the rest depends on the running kernel.
  EXPECT_EQ(std::string(version.szCSDVersion).rfind("Linux ", 0), 0u) << version.szCSDVersion;
}

TEST(SystemInfo, CommandLineQuotesTheProgramInBackslashForm) {
  std::string line = GetCommandLineA();
  std::string program = fs::read_symlink("/proc/self/exe").filename().string();
  ASSERT_EQ(line.front(), '"');
  EXPECT_EQ(line.find('/'), std::string::npos) << line;
  // The closing quote must follow the program's name directly, so the quotes enclose the path
  // alone and not its arguments.
  EXPECT_NE(line.find(program + "\""), std::string::npos) << line;
}

class Folders : public testing::Test {
 protected:
  // Only names the folders; neither is created here, which the test of CSIDL_FLAG_CREATE relies
  // on.
  void SetUp() override {
    setenv("QUORVEL_DATA_DIR", (folder_.path() / "data" / "share").c_str(), 1);
    setenv("QUORVEL_WINDOWS_DIR", (folder_.path() / "win").c_str(), 1);
  }
  // Expected paths go through the host's own conversion, so these tests check which folder is
  // chosen, not how its path is converted.
  static std::string Windows(const fs::path& path) { return host::ToWindowsPath(path.string()); }
  TempFolder folder_;
};

TEST_F(Folders, CommonDataFolderIsMadeOnlyWhenAsked) {
  char path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
  ASSERT_EQ(
      SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
      S_OK);
  EXPECT_EQ(std::string(path), Windows(folder_.path() / "data" / "share"));
  EXPECT_TRUE(fs::is_directory(folder_.path() / "data" / "share"));

  setenv("QUORVEL_DATA_DIR", "", 1);
  setenv("XDG_DATA_HOME", (folder_.path() / "xdg").c_str(), 1);
  ASSERT_EQ(
      SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
      S_OK);
  // The folder is XDG_DATA_HOME itself, with nothing appended.
  EXPECT_EQ(std::string(path), Windows(folder_.path() / "xdg"));
}

// A common folder past the Windows path limit is handed out whole; one past
// the system's limit is not handed out at all, nor made.
TEST_F(Folders, CommonDataFolderMayBeLongUpToTheSystemsLimit) {
  // Grows by 61 characters a round until it has at least 300, past MAX_PATH (260), while each name
  // stays short enough for a Linux file system.
  std::string deep = (folder_.path() / "data").string();
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  setenv("QUORVEL_DATA_DIR", deep.c_str(), 1);
  // SHGetFolderPathA is given no buffer size, so a path this long needs room for kPathBytes.
  char path[host::kPathBytes];
  ASSERT_EQ(
      SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
      S_OK);
  EXPECT_EQ(std::string(path), Windows(deep));
  EXPECT_TRUE(fs::is_directory(deep));

  // The first folder that creation would have to add, since deep exists by now. Its absence at the
  // end shows that the refusal came before anything was made.
  const std::string first_level = deep + "/" + std::string(200, 'e');
  std::string too_deep = first_level;
  while (too_deep.size() < static_cast<size_t>(host::kPathBytes)) too_deep += "/" + std::string(200, 'e');
  setenv("QUORVEL_DATA_DIR", too_deep.c_str(), 1);
  EXPECT_EQ(
      SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
      E_FAIL);
  EXPECT_FALSE(fs::exists(first_level));
}

TEST_F(Folders, WindowsAndSystemFoldersFollowTheirVariable) {
  char path[MAX_PATH];
  // On success the length leaves out the terminator. When the buffer is too small, as below, the
  // result is the size needed with the terminator, and the buffer keeps its content.
  UINT length = GetSystemDirectoryA(path, sizeof path);
  EXPECT_EQ(std::string(path), Windows(folder_.path() / "win" / "system32"));
  EXPECT_EQ(length, std::string(path).size());
  char small[4] = "abc";
  EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), Windows(folder_.path() / "win").size() + 1);
  EXPECT_STREQ(small, "abc");
}

TEST_F(Folders, ShellHelpersJoinCheckAndMakeFolders) {
  struct Case {
    const char* base;
    const char* more;
    const char* joined;
  } cases[] = {
      {"\\data", "Tervanik", "\\data\\Tervanik"},
      {"\\data\\", "Tervanik", "\\data\\Tervanik"},
      {"\\data", "\\Quorvel\\PROFILES", "\\data\\Quorvel\\PROFILES"},
  };
  // Whether neither, the base or the addition brings a backslash, exactly one must stand at the
  // join.
  for (const Case& c : cases) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s", c.base);
    EXPECT_TRUE(PathAppendA(path, c.more));
    EXPECT_STREQ(path, c.joined);
  }
  // Past the Windows limit, up to the system's.
  char full[host::kPathBytes];
  std::snprintf(full, sizeof full, "%s", std::string(300, 'x').c_str());
  EXPECT_TRUE(PathAppendA(full, "Tervanik"));
  EXPECT_EQ(std::string(full), std::string(300, 'x') + "\\Tervanik");
  // The join would need kPathBytes - 10 characters, a backslash, 10 more and a terminator, 2 bytes
  // more than there is room for. The refused call must leave the path as it was.
  const std::string nearly(host::kPathBytes - 10, 'x');
  std::snprintf(full, sizeof full, "%s", nearly.c_str());
  EXPECT_FALSE(PathAppendA(full, "0123456789"));
  EXPECT_EQ(std::string(full), nearly);

  std::string deep = Windows(folder_.path() / "a" / "b" / "c");
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, deep.c_str(), nullptr), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(PathIsDirectoryA(deep.c_str()));
  // Each obstacle has its own code: an existing folder, a file in the folder's place, and a file
  // where a parent folder should be.
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, deep.c_str(), nullptr), static_cast<int>(ERROR_ALREADY_EXISTS));
  folder_.Write("a/file", "x");
  std::string file = Windows(folder_.path() / "a" / "file");
  EXPECT_TRUE(PathFileExistsA(file.c_str()));
  EXPECT_FALSE(PathIsDirectoryA(file.c_str()));
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, file.c_str(), nullptr), static_cast<int>(ERROR_FILE_EXISTS));
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, (file + "\\below").c_str(), nullptr),
            static_cast<int>(ERROR_PATH_NOT_FOUND));
}

// The two screensaver settings are recorded in order and succeed; any other
// action fails and is not recorded.
TEST(SystemInfo, ScreensaverSettingsAreRecordedAndOtherActionsRefused) {
  using Calls = std::vector<std::pair<UINT, UINT>>;
  // The record is shared by the process, so calls from earlier tests are dropped first.
  w32test::ResetModules();
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(16, 0, nullptr, 0));  // asking whether it is active
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0));
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0));
  // The parentheses around the list keep the macro from splitting it at its commas.
  EXPECT_EQ(
      w32test::SystemParameterCalls(),
      (Calls{{SPI_SETSCREENSAVEACTIVE, 1}, {SPI_SETSCREENSAVERRUNNING, 1}, {SPI_SETSCREENSAVERRUNNING, 0}}));
  w32test::ResetModules();
  EXPECT_EQ(w32test::SystemParameterCalls(), Calls{});
}

TEST(Priorities, AreReportedBackAsSet) {
  ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS));
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), IDLE_PRIORITY_CLASS);
  ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
  // Asks for normal priorities again for the tests that run later in this process; the results are
  // not checked.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

TEST(TimeStampCounter, FollowsTheVirtualClockAtTheSetRate) {
  w32test::UseVirtualClock(0);
  w32test::UseVirtualTsc(3000);
  uint64_t start = ReadTimeStampCounter();
  w32test::Advance(500);
  // The rate is in MHz and the clock advances in milliseconds: 3000 million ticks a second for
  // half a second make 1500000000. Only the difference is compared, so the starting value does not
  // matter.
  EXPECT_EQ(ReadTimeStampCounter() - start, 1500000000u);
  w32test::UseVirtualTsc(0);
  w32test::UseRealClock();
  // A real counter has no predictable value, so it need only be above zero.
  EXPECT_GT(ReadTimeStampCounter(), 0u);
}

}  // namespace
