#pragma once
// Writes the packed bitmap files a GBitmapStore loads: the index "bmst.bin"
// and the data files "bmdt%d.bin". Images are added in index order; the
// writer makes the records each record type needs, gives every transparency
// plane a bare plane record (type 15) of its own, shared by all images whose
// planes are equal, and splits the records over data files of a given size.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/RgbaImage.h"

class PackWriter {
 public:
  // Adds one image record; false with `error` set when the image cannot be
  // packed as `type`: a name over 19 characters or already used, a size the
  // store cannot hold, more than 256 colours for the indexed types, a JPEG
  // payload over 1 MB. `colourKey` (0x00RRGGBB) is kept by types 1, 16, 18
  // and 22; `quality` is the JPEG quality of types 22 and 23.
  bool Add(const std::string& name, int type, const RgbaImage& image, uint32_t colourKey, int quality,
           std::string* error);

  // Writes "bmst.bin" and "bmdt0.bin".. into `folder`; a data file ends
  // before the record that would take it past `maxFileBytes` (a larger
  // record gets a file of its own). False when a file cannot be written.
  bool Write(const std::string& folder, size_t maxFileBytes) const;

  // Image records (which take indexes) and all records so far.
  int ImageCount() const { return imageCount_; }
  int RecordCount() const { return static_cast<int>(records_.size()); }

 private:
  struct Record {
    std::vector<uint8_t> bytes;  // header, payload and pad byte
  };
  void AddRecord(int type, int width, int height, uint32_t param, const std::string& name,
                 const std::vector<uint8_t>& payload, bool padWhenOdd);
  // The number of the plane record holding `plane`, made when new.
  uint32_t PlaneRecord(int width, int height, const std::vector<uint8_t>& plane);

  std::vector<Record> records_;
  std::map<std::string, bool> names_;
  std::map<std::vector<uint8_t>, uint32_t> planes_;  // size and bytes -> record number
  int imageCount_ = 0;
};
