#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "host/test/w32test.h"
#include "host/system/w32priority.h"
#include "host/system/w32time.h"
#include "platform/core/CpuSpeed.h"

namespace {

TEST(CpuSpeed, CountsTheWholeDifferenceAndRestoresPriorities) {
  w32test::UseVirtualClock(1000);
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  // 8590 MHz and above used to wrap when only the low 32 bits counted.
  for (uint64_t mhz : {233ull, 3000ull, 8589ull, 8590ull, 9000ull, 25000ull}) {
    w32test::UseVirtualTsc(mhz);
    EXPECT_EQ(EstimateCpuMhz(), mhz);
  }
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), HIGH_PRIORITY_CLASS);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
  w32test::UseVirtualTsc(0);
  w32test::UseRealClock();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

int64_t VirtualNanoseconds() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// The game counts the clock while it loads: the work between Start and
// Finish counts, and Finish sleeps only for what is missing of 50 ms.
TEST(CpuSpeed, MeterCountsTheWorkBetweenStartAndFinishAndSleepsOnlyWhatIsMissing) {
  w32test::UseVirtualClock(1000);
  w32test::UseVirtualTsc(2400);
  struct Case {
    uint32_t workedMs;
    int64_t sleptMs;
  };
  for (const Case c : {Case{0, 50}, Case{20, 30}, Case{49, 1}, Case{50, 0}, Case{400, 0}}) {
    CpuClockMeter meter;
    meter.Start();
    w32test::Advance(c.workedMs);
    const int64_t before = VirtualNanoseconds();
    EXPECT_EQ(meter.Finish(), 2400u) << c.workedMs;
    EXPECT_EQ((VirtualNanoseconds() - before) / 1000000, c.sleptMs) << c.workedMs;
  }
  const int64_t before = VirtualNanoseconds();
  EXPECT_EQ(CpuClockMeter().Finish(), 0u) << "never started";
  EXPECT_EQ(VirtualNanoseconds(), before);
  w32test::UseVirtualTsc(0);
  w32test::UseRealClock();
}

std::string ReadSystemFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rate the kernel says the time-stamp counter runs at, or 0 when it says
// nothing reliable. The counter ticks at the processor's nominal clock
// ("constant_tsc"), not at its current one, so the current "cpu MHz" is only
// a fair figure where no frequency scaling is active (as in most virtual
// machines, where it is the counter's rate the hypervisor gives).
double KernelCounterMhz() {
  std::string cpuinfo = ReadSystemFile("/proc/cpuinfo");
  if (cpuinfo.find(" constant_tsc") == std::string::npos) return 0;
  std::string base = ReadSystemFile("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency");
  if (!base.empty()) return std::stod(base) / 1000;
  std::smatch match;
  if (std::regex_search(cpuinfo, match, std::regex(R"(model name\s*:.*@ ([0-9.]+)GHz)")))
    return std::stod(match[1]) * 1000;
  if (std::filesystem::exists("/sys/devices/system/cpu/cpu0/cpufreq")) return 0;
  if (std::regex_search(cpuinfo, match, std::regex(R"(cpu MHz\s*:\s*([0-9.]+))"))) return std::stod(match[1]);
  return 0;
}

TEST(CpuSpeed, MeasuresThisMachineInAboutSixtyMilliseconds) {
  auto start = std::chrono::steady_clock::now();
  uint64_t mhz = EstimateCpuMhz();
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(60));
  EXPECT_LT(elapsed, std::chrono::milliseconds(500));
  EXPECT_GT(mhz, 200u);
  double kernel = KernelCounterMhz();
  std::printf("estimate %llu MHz, kernel figure %.1f MHz\n", static_cast<unsigned long long>(mhz), kernel);
  if (kernel > 0) {
    EXPECT_NEAR(static_cast<double>(mhz), kernel, kernel * 0.15);
  }
}

}  // namespace
