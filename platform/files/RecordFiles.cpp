/*
 * Stores each numbered record as one scrambled file and reads it back. Both directions take the
 * path from RecordPath and the key from KeyOf, so a record must be read with the number and folder
 * it was written with. Writing scrambles a copy and leaves the caller's data alone, while reading
 * descrambles in the caller's buffer. The cleanup recognises record files by the same name
 * pattern.
 */
#include "platform/files/RecordFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/data/FileReading.h"
#include "base/data/Scrambling.h"
#include "host/core/Closers.h"
#include "host/files/w32atomic.h"
#include "host/files/w32file.h"
#include "platform/files/DamagedSave.h"
#include "platform/files/PlatformUtils.h"

namespace {

// The record's path, or false when it does not fit in kBaseFolderSize bytes.
bool RecordPath(int32_t number, const char* folder, char (&path)[kBaseFolderSize]) {
  const int length = folder != nullptr
                         ? std::snprintf(path, sizeof path, "%s%s/%08d.bin", BaseFolder(), folder, number)
                         : std::snprintf(path, sizeof path, "%s%08d.bin", BaseFolder(), number);
  // snprintf returns the full length without the zero, so a length equal to the size already means
  // a cut path.
  return length > 0 && static_cast<size_t>(length) < sizeof path;
}

// Record 300 gets the key 44, as 300 - 256 = 44.
uint8_t KeyOf(int32_t number) { return static_cast<uint8_t>(number); }

// Whether `name` is a record's file name as RecordPath makes it, or its
// damaged copy's.
bool IsRecordFileName(const std::string& name) {
  char* end = nullptr;
  // The name is built again from the parsed number, so 12.bin is compared with 00000012.bin.
  const long number = std::strtol(name.c_str(), &end, 10);
  if (end == name.c_str() || number < INT32_MIN || number > INT32_MAX) return false;
  char file[32];
  std::snprintf(file, sizeof file, "%08d.bin", static_cast<int>(number));
  return NamesFileOrDamagedCopy(name, file);
}

}  // namespace

int WriteRecordFile(int32_t number, const void* data, int32_t length, const char* folder) {
  char path[kBaseFolderSize];
  if (length < 0 || (data == nullptr && length > 0) || !RecordPath(number, folder, path)) return 0;
  std::vector<uint8_t> scrambled(static_cast<size_t>(length));
  // XOR undoes itself, so the unscrambling routine also scrambles.
  UnscrambleCopy(data, scrambled.data(), scrambled.size(), KeyOf(number));
  return host::WriteFileAtomic(path, scrambled.data(), scrambled.size()) ? 1 : 0;
}

int RemoveStaleRecordTemporaries(const char* folder) {
  if (folder == nullptr) return 0;
  return host::RemoveStaleTemporaries((std::string(BaseFolder()) + folder).c_str(), IsRecordFileName);
}

int ReadRecordFile(int32_t number, void* buffer, int32_t length, const char* folder) {
  char path[kBaseFolderSize];
  if (length < 0 || (buffer == nullptr && length > 0) || !RecordPath(number, folder, path)) return 0;
  const host::UniqueFile file(host::FOpen(path, "rb"));
  if (file == nullptr) return 0;
  // A length of 0 reads nothing, yet the file must still open for the result to be 1.
  const size_t read = length > 0 ? std::fread(buffer, 1, static_cast<size_t>(length), file.get()) : 0;
  UnscrambleBytes(buffer, nullptr, read, KeyOf(number));
  return read == static_cast<size_t>(length) ? 1 : 0;
}
