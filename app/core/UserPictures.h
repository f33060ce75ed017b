#pragma once
// The players' own avatar pictures: record files in the "pict" folder under
// the profile folder, one per picture, numbered from 0. A record is the width
// and height (16-bit little-endian; 0 stands for 110) and then the pixels,
// rows top to bottom, 3 bytes each in the bitmap store's 24-bit order.

#include <cstdint>
#include <string>
#include <vector>

struct GUserPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3
};

// Parses a record's bytes. False unless the record holds exactly the
// pixels its header announces.
bool ParseUserPicture(const uint8_t* bytes, size_t length, GUserPicture& out);

// The "pict" folder of a profile folder.
std::string UserPictureFolder(const char* profileFolder);

// Reads record `number` of the folder; false when it is missing or not a
// valid picture.
bool ReadUserPicture(int32_t number, const std::string& folder, GUserPicture& out);

// Writes the picture as record `number`, replacing the file whole; false on
// failure (the old file, if any, stays).
bool WriteUserPicture(int32_t number, const std::string& folder, const GUserPicture& picture);

// Whether record `number` exists in the folder.
bool UserPictureExists(int32_t number, const std::string& folder);

// The smallest record number that has no file in the folder.
int32_t NextFreePictureNumber(const std::string& folder);
