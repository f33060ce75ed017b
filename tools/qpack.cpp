// Packs pictures into the packed bitmap files the game's bitmap store loads,
// or lists what a folder of packed files holds, read by the store itself:
//
//   qpack LIST FOLDER [--max-file-bytes N]   writes FOLDER/bmst.bin, bmdt0.bin..
//   qpack --dump FOLDER                      one line per fixed index
//
// LIST names one image per line, in index order; blank lines and lines
// starting with # are skipped:
//
//   NAME TYPE PICTURE.png [key=RRGGBB] [quality=N]
//
// TYPE is the record type: 0 opaque, 1 colour key, 2 with a plane (from the
// picture's alpha), 12 brightness drawn through a colour table with a plane,
// 14 a plane alone, 16 / 18 / 20 indexed (at most 256 colours; 18 keyed, 20
// with a plane), 22 / 23 JPEG-compressed opaque / with a plane. Pictures are
// found relative to the list. Equal planes are stored once. Exit status: 0
// done, 1 failed, 2 wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "tools/lib/PackWriter.h"

namespace {

constexpr size_t kDefaultFileBytes = 8 << 20;

int Usage() {
  std::fprintf(stderr, "usage: qpack LIST FOLDER [--max-file-bytes N]\n       qpack --dump FOLDER\n");
  return 2;
}

struct Entry {
  std::string name, picture;
  int type = -1;
  uint32_t key = 0;
  int quality = 90;
};

bool ParseEntry(const std::string& line, Entry* entry, std::string* error) {
  std::istringstream fields(line);
  std::string type;
  if (!(fields >> entry->name >> type >> entry->picture)) {
    *error = "expected NAME TYPE PICTURE";
    return false;
  }
  char* end = nullptr;
  entry->type = static_cast<int>(std::strtol(type.c_str(), &end, 10));
  if (*end != '\0') entry->type = -1;
  for (std::string option; fields >> option;) {
    if (option.rfind("key=", 0) == 0) {
      entry->key = static_cast<uint32_t>(std::strtoul(option.c_str() + 4, &end, 16));
    } else if (option.rfind("quality=", 0) == 0) {
      entry->quality = static_cast<int>(std::strtol(option.c_str() + 8, &end, 10));
      if (entry->quality < 1 || entry->quality > 100) *end = 'x';
    } else {
      end = &option[0];
    }
    if (*end != '\0') {
      *error = "bad option " + option;
      return false;
    }
  }
  return true;
}

int Pack(const std::string& listPath, const std::string& folder, size_t maxFileBytes) {
  std::ifstream list(listPath);
  if (!list) {
    std::fprintf(stderr, "qpack: cannot read %s\n", listPath.c_str());
    return 1;
  }
  const size_t slash = listPath.find_last_of('/');
  const std::string base = slash == std::string::npos ? "" : listPath.substr(0, slash + 1);
  PackWriter writer;
  int lineNumber = 0;
  for (std::string line; std::getline(list, line);) {
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    Entry entry;
    RgbaImage picture;
    std::string error;
    const bool ok =
        ParseEntry(line, &entry, &error) &&
        ReadPng(entry.picture[0] == '/' ? entry.picture : base + entry.picture, &picture, &error) &&
        writer.Add(entry.name, entry.type, picture, entry.key, entry.quality, &error);
    if (!ok) {
      std::fprintf(stderr, "qpack: %s:%d: %s\n", listPath.c_str(), lineNumber, error.c_str());
      return 1;
    }
  }
  if (!writer.Write(folder, maxFileBytes)) {
    std::fprintf(stderr, "qpack: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("%d images in %d records\n", writer.ImageCount(), writer.RecordCount());
  return 0;
}

// Loads the folder as the game does (no fixed part reserved beyond its
// records) and lists index, name, type, size and whether a plane is there.
int Dump(const char* folder) {
  GBitmapStore* store = GBitmapStore::Create(folder, 1, 0);
  if (store == nullptr) {
    std::fprintf(stderr, "qpack: %s cannot be loaded\n", folder);
    return 1;
  }
  for (int i = 0; i < store->GetFixedCount(); ++i) {
    const GImage* image = store->GetImage(i);
    if (image == nullptr) {
      std::printf("%d -\n", i);
      continue;
    }
    std::printf("%d %s %d %dx%d%s\n", i, image->name[0] != '\0' ? image->name : "\"\"", image->type,
                image->width, image->height, image->GetPlane() != nullptr ? " plane" : "");
  }
  delete store;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--dump") return Dump(argv[2]);
  if (argc == 3) return Pack(argv[1], argv[2], kDefaultFileBytes);
  if (argc == 5 && std::string(argv[3]) == "--max-file-bytes") {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(argv[4], &end, 10);
    if (*end == '\0' && bytes > 0) return Pack(argv[1], argv[2], bytes);
  }
  return Usage();
}
