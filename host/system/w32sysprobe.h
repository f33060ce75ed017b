#pragma once
// Facts read from the running system (procfs, sysfs), for the system
// information functions and the registry keys made from them. Internal to
// the host layer.

#include <optional>
#include <string>
#include <vector>

#include "host/files/w32reghive.h"

namespace host {

// The path of a system file, below the test root when one is set.
std::string SystemPath(const std::string& path);
// The whole file, or empty when it cannot be read.
std::string ReadSystemFile(const std::string& path);

struct ProcessorInfo {
  std::string vendor;
  std::string model_name;
  int family = -1;
  int model = -1;
  int stepping = -1;
  double mhz = 0;  // the kernel's figure, 0 when it gives none
};

// One entry per processor the kernel lists, in its order.
std::vector<ProcessorInfo> ReadProcessors();

struct DisplayAdapter {
  unsigned vendor = 0, device = 0, subsystem_vendor = 0, subsystem_device = 0, revision = 0;
  std::string driver;          // kernel driver, empty when none is bound
  std::string driver_version;  // the module's version or the kernel release
  uint64_t memory = 0;         // video memory in bytes, 0 when the driver does not say
};

// The first PCI display controller, if the machine has one.
std::optional<DisplayAdapter> FindDisplayAdapter();

// "6.1.0-18-amd64", or empty.
std::string KernelRelease();

// The machine-hive keys made from the running system, and whether a key
// path (any case) lies among them.
RegHive SystemHive();
bool IsSystemKeyPath(const std::string& path);

}  // namespace host
