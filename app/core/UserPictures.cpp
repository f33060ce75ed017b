/*
 * Stores avatar pictures as numbered record files and checks them on the way in and out. Reading
 * collects the file's bytes, unscrambles them and hands them to ParseUserPicture, which decides
 * whether they form a picture. Writing builds the same header and pixel layout and leaves the file
 * work to WriteRecordFile.
 */
#include "app/core/UserPictures.h"

#include <cstdio>

#include "base/data/Scrambling.h"
#include "host/files/w32file.h"
#include "platform/files/RecordFiles.h"

namespace {

constexpr int kDefaultSide = 110;
constexpr size_t kHeaderBytes = 4;
// No avatar is larger than the screen; a header beyond that is damage.
constexpr int kMaxSide = 2048;

std::string RecordPath(int32_t number, const std::string& folder) {
  char name[16];
  std::snprintf(name, sizeof name, "%08d.bin", number);
  return folder + "/" + name;
}

}  // namespace

bool ParseUserPicture(const uint8_t* bytes, size_t length, GUserPicture& out) {
  if (bytes == nullptr || length < kHeaderBytes) return false;
  int width = bytes[0] | bytes[1] << 8;
  int height = bytes[2] | bytes[3] << 8;
  if (width == 0) width = kDefaultSide;
  if (height == 0) height = kDefaultSide;
  if (width > kMaxSide || height > kMaxSide) return false;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  // The length must match exactly, neither short nor long: a 2 by 2 picture takes 4 + 12 = 16
  // bytes. The output is filled only after this test, so a failure leaves it unchanged.
  if (length != kHeaderBytes + size) return false;
  out.width = width;
  out.height = height;
  out.pixels.assign(bytes + kHeaderBytes, bytes + length);
  return true;
}

std::string UserPictureFolder(const char* profileFolder) { return std::string(profileFolder) + "/pict"; }

bool ReadUserPicture(int32_t number, const std::string& folder, GUserPicture& out) {
  FILE* file = host::FOpen(RecordPath(number, folder).c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    // Going just past the largest possible record is enough: the length test in ParseUserPicture
    // then refuses it, and a huge file does not fill memory.
    if (bytes.size() > kHeaderBytes + 3u * kMaxSide * kMaxSide) break;
  }
  std::fclose(file);
  // Only the low byte of the number is passed on, so record 257 passes 1.
  UnscrambleBytes(bytes.data(), nullptr, bytes.size(), static_cast<uint8_t>(number));
  return ParseUserPicture(bytes.data(), bytes.size(), out);
}

bool WriteUserPicture(int32_t number, const std::string& folder, const GUserPicture& picture) {
  // A zero side is refused because ParseUserPicture would read it back as 110.
  if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxSide || picture.height > kMaxSide)
    return false;
  const size_t size = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3;
  if (picture.pixels.size() != size) return false;
  std::vector<uint8_t> bytes(kHeaderBytes + size);
  bytes[0] = static_cast<uint8_t>(picture.width);
  bytes[1] = static_cast<uint8_t>(picture.width >> 8);
  bytes[2] = static_cast<uint8_t>(picture.height);
  bytes[3] = static_cast<uint8_t>(picture.height >> 8);
  std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + kHeaderBytes);
  return WriteRecordFile(number, bytes.data(), static_cast<int32_t>(bytes.size()), folder.c_str()) != 0;
}

bool UserPictureExists(int32_t number, const std::string& folder) {
  FILE* file = host::FOpen(RecordPath(number, folder).c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

int32_t NextFreePictureNumber(const std::string& folder) {
  // Gaps are filled first: with records 0, 1 and 3 present the result is 2.
  int32_t n = 0;
  while (UserPictureExists(n, folder)) ++n;
  return n;
}
