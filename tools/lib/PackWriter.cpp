/*
 * Packs images into binary records and writes them as bmst.bin, a small index, and numbered bmdt
 * files. Adding an image checks it, builds the payload its type needs and appends a record; types
 * that use a plane first store it as a record of its own and keep that record's number. Those
 * numbers are positions in the shared record list, so records must stay in the order they were
 * added. Writing comes last and leaves the list unchanged.
 */
#include "tools/lib/PackWriter.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "graphics/surface/GDrawMode.h"

namespace {

constexpr int kNameBytes = 20;
constexpr int kMaxName = 19;
constexpr int kMaxSide = 32767;
constexpr int kMaxJpegSide = 8192;
constexpr size_t kMaxJpeg = 0x100000;
constexpr uint8_t kJpegKey = 0x5D;
// Add checks this with room for two more, since one image can bring a plane record besides its
// own.
constexpr int kMaxRecords = 32767;

// Types are ints here: a caller's unknown number must not wrap onto a known
// type.
bool IsJpeg(int type) { return type == rtJpeg || type == rtJpegPlane; }
// For these types the record's param is the number of a plane record; for those of KeepsColourKey
// it is the colour key. No type is in both lists, and a type in neither gets 0.
bool UsesPlane(int type) {
  return type == dmPlane || type == dmTablePlane || type == dmIndexedPlane || type == rtJpegPlane;
}
bool IsIndexed(int type) { return type == dmIndexed || type == dmIndexedColourKey || type == dmIndexedPlane; }
bool KeepsColourKey(int type) {
  return type == dmColourKey || type == dmIndexed || type == dmIndexedColourKey || type == rtJpeg;
}

std::vector<uint8_t> BgrPixels(const RgbaImage& image) {
  std::vector<uint8_t> bgr;
  bgr.reserve(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    bgr.push_back(image.rgba[i + 2]);
    bgr.push_back(image.rgba[i + 1]);
    bgr.push_back(image.rgba[i]);
  }
  return bgr;
}

// Grey values for the colour-table type: the pixel's brightness.
std::vector<uint8_t> GreyValues(const RgbaImage& image) {
  std::vector<uint8_t> grey;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const int r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
    // The weights add up to 256 and the 128 rounds, so white stays 255 and pure red gives 77.
    grey.push_back(static_cast<uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8));
  }
  return grey;
}

// The length field, 256 palette colours (blue, green, red) and one index per
// pixel; false when the picture has more than 256 colours.
bool IndexedPayload(const RgbaImage& image, std::vector<uint8_t>* payload) {
  std::map<uint32_t, uint8_t> palette;
  std::vector<uint8_t> indexes;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const uint32_t colour = image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2];
    auto found = palette.find(colour);
    if (found == palette.end()) {
      // Tested before a new colour is added, so indexes stay within 0 to 255 and the 257th colour
      // is refused.
      if (palette.size() == 256) return false;
      found = palette.emplace(colour, static_cast<uint8_t>(palette.size())).first;
    }
    indexes.push_back(found->second);
  }
  std::vector<uint8_t> colours(768, 0);
  for (const auto& [colour, index] : palette) {
    colours[index * 3] = static_cast<uint8_t>(colour);
    colours[index * 3 + 1] = static_cast<uint8_t>(colour >> 8);
    colours[index * 3 + 2] = static_cast<uint8_t>(colour >> 16);
  }
  // 768 bytes of colours plus the 2 of this field.
  PutLe16(*payload, 770);
  payload->insert(payload->end(), colours.begin(), colours.end());
  payload->insert(payload->end(), indexes.begin(), indexes.end());
  return true;
}

// Record types an image can be packed as.
bool IsPackableType(int type) {
  constexpr int kPackable[] = {dmOpaque,  dmColourKey,        dmPlane,        dmTablePlane, dmDarken,
                               dmIndexed, dmIndexedColourKey, dmIndexedPlane, rtJpeg,       rtJpegPlane};
  return std::find(std::begin(kPackable), std::end(kPackable), type) != std::end(kPackable);
}

}  // namespace

// A record is a header of 30 bytes (2 + 2 + 2 + 4 + 20) and the payload. The header is even, so
// whether to pad depends on the payload alone, which the caller judges.
void PackWriter::AddRecord(int type, int width, int height, uint32_t param, const std::string& name,
                           const std::vector<uint8_t>& payload, bool padWhenOdd) {
  Record record;
  PutLe16(record.bytes, static_cast<uint32_t>(type));
  PutLe16(record.bytes, static_cast<uint32_t>(width));
  PutLe16(record.bytes, static_cast<uint32_t>(height));
  PutLe32(record.bytes, param);
  char field[kNameBytes] = {};
  std::strncpy(field, name.c_str(), kNameBytes);
  record.bytes.insert(record.bytes.end(), field, field + kNameBytes);
  record.bytes.insert(record.bytes.end(), payload.begin(), payload.end());
  if (padWhenOdd) record.bytes.push_back(0);
  records_.push_back(std::move(record));
}

// Returns the number of an equal plane already stored, or appends a new one. The size is part of
// the key because planes of 2x6 and 3x4 pixels could hold the same bytes.
uint32_t PackWriter::PlaneRecord(int width, int height, const std::vector<uint8_t>& plane) {
  std::vector<uint8_t> key;
  PutLe16(key, static_cast<uint32_t>(width));
  PutLe16(key, static_cast<uint32_t>(height));
  key.insert(key.end(), plane.begin(), plane.end());
  const auto found = planes_.find(key);
  if (found != planes_.end()) return found->second;
  const auto number = static_cast<uint32_t>(records_.size());
  AddRecord(15, width, height, 0, "", plane, plane.size() % 2 == 1);
  planes_.emplace(std::move(key), number);
  return number;
}

// The refusals all come before the first change to the writer, so after a false the records and
// names are as before and the same name can be tried again.
bool PackWriter::Add(const std::string& name, int type, const RgbaImage& image, uint32_t colourKey,
                     int quality, std::string* error) {
  const int side = IsJpeg(type) ? kMaxJpegSide : kMaxSide;
  const size_t n = static_cast<size_t>(image.width) * image.height;
  error->clear();
  if (!IsPackableType(type))
    *error = "record type " + std::to_string(type) + " makes no usable image";
  else if (name.size() > kMaxName)
    *error = "name longer than 19 characters";
  else if (names_.count(name) != 0)
    *error = "name used twice (the first would hide the second)";
  else if (image.width < 1 || image.height < 1 || image.width > side || image.height > side)
    *error = "size not between 1 and " + std::to_string(side);
  else if (records_.size() + 2 > kMaxRecords)
    *error = "too many records";
  if (!error->empty()) return false;

  std::vector<uint8_t> payload;
  if (IsJpeg(type)) {
    std::vector<uint8_t> jpeg = EncodeJpeg(image, quality);
    if (jpeg.empty() || jpeg.size() > kMaxJpeg) {
      *error = "JPEG payload over 1 MB";
      return false;
    }
    // XOR with one key undoes itself, so applying it again restores the JPEG. The length in front
    // is stored as it is.
    for (uint8_t& byte : jpeg) byte ^= kJpegKey;
    PutLe32(payload, static_cast<uint32_t>(jpeg.size()));
    payload.insert(payload.end(), jpeg.begin(), jpeg.end());
  } else if (IsIndexed(type)) {
    if (!IndexedPayload(image, &payload)) {
      *error = "more than 256 colours";
      return false;
    }
  } else if (type == dmTablePlane) {
    payload = GreyValues(image);
  } else if (type == dmDarken) {
    payload = PlaneOf(image);
  } else {
    payload = BgrPixels(image);
  }
  uint32_t param = KeepsColourKey(type) ? colourKey : 0;
  if (UsesPlane(type)) param = PlaneRecord(image.width, image.height, PlaneOf(image));
  // BGR data has 3n bytes and indexed data 770 + n, both odd exactly when n is: 5x3 pixels make
  // 785 indexed bytes and one of padding. A JPEG's size has nothing to do with n, so its own bytes
  // are counted.
  const bool odd = IsJpeg(type) ? (payload.size() - 4) % 2 == 1 : n % 2 == 1;
  AddRecord(type, image.width, image.height, param, name, payload, odd);
  names_[name] = true;
  ++imageCount_;
  return true;
}

bool PackWriter::Write(const std::string& folder, size_t maxFileBytes) const {
  std::vector<std::vector<uint8_t>> files;
  for (const Record& record : records_) {
    // A record is not split between files. With a limit of 100, records of 60, 50 and 120 bytes
    // give three files; the last goes over the limit because the record is larger than that by
    // itself.
    if (files.empty() || (!files.back().empty() && files.back().size() + record.bytes.size() > maxFileBytes))
      files.emplace_back();
    files.back().insert(files.back().end(), record.bytes.begin(), record.bytes.end());
  }
  std::vector<uint8_t> index;
  PutLe16(index, static_cast<uint32_t>(files.size()));
  PutLe16(index, static_cast<uint32_t>(records_.size()));
  if (!WriteFileBytes(folder + "/bmst.bin", index)) return false;
  // Stops at the first failure; files written before it stay.
  for (size_t j = 0; j < files.size(); ++j) {
    if (!WriteFileBytes(folder + "/bmdt" + std::to_string(j) + ".bin", files[j])) return false;
  }
  return true;
}
