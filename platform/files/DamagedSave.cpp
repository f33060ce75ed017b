/*
 * Puts a damaged file's contents aside under a second name. KeepDamagedCopy prefers a copy, which
 * leaves the original in place, and falls back on renaming the original.
 */
#include "platform/files/DamagedSave.h"

#include <strings.h>

#include <cstdio>
#include <vector>

#include "host/core/Closers.h"
#include "host/files/w32atomic.h"
#include "host/files/w32file.h"

namespace {

constexpr char kDamagedSuffix[] = ".damaged";
// A larger file is renamed rather than read into memory for a copy.
constexpr int64_t kLargestCopy = int64_t{256} << 20;

// The whole file, or false when it cannot be read to its end.
bool ReadWhole(const char* name, std::vector<char>& bytes) {
  host::UniqueFile file(host::FOpen(name, "rb"));
  if (file == nullptr) return false;
  const int64_t size = host::FileLength(file.get());
  if (size < 0 || size > kLargestCopy) return false;
  bytes.resize(static_cast<size_t>(size));
  // A short read counts as failure, so no partial copy is kept; an empty file compares 0 with 0
  // and passes.
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

}  // namespace

std::string DamagedCopyName(const std::string& name) { return name + kDamagedSuffix; }

KeptAside KeepDamagedCopy(const char* name) {
  if (name == nullptr) return KeptAside::kNot;
  host::UniqueFile present(host::FOpen(name, "rb"));
  if (present == nullptr) return KeptAside::kNot;
  // Opened only to learn that the file exists; closed before it is read or renamed.
  present.reset();
  const std::string copy = DamagedCopyName(name);
  std::vector<char> bytes;
  if (ReadWhole(name, bytes) && host::WriteFileAtomic(copy.c_str(), bytes.data(), bytes.size()))
    return KeptAside::kCopied;
  // Reached when the file was too large, could not be read whole, or its copy could not be
  // written.
  return host::RenameFile(name, copy.c_str()) ? KeptAside::kRenamed : KeptAside::kNot;
}

bool NamesFileOrDamagedCopy(const std::string& name, const std::string& file) {
  return strcasecmp(name.c_str(), file.c_str()) == 0 ||
         strcasecmp(name.c_str(), DamagedCopyName(file).c_str()) == 0;
}
