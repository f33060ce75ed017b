// Writes one resource file "Data%d.dat" from a picture, in a form the game's
// resource loaders read:
//
//   qres KIND PICTURE.png OUTPUT [--quality N]
//
// KIND: tga24 (colours), tga32 (colours and alpha), tga8 (the transparency
// plane alone), jpm (JPEG colours and the plane, the form with a plane that
// stays small), jpeg (JPEG colours). The JPEG forms are scrambled as the
// loaders expect. Exit status: 0 done, 1 failed, 2 wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/lib/ResourceWriter.h"

namespace {

constexpr uint8_t kJpmStartValue = 219;

int Usage() {
  std::fprintf(stderr, "usage: qres tga24|tga32|tga8|jpm|jpeg PICTURE.png OUTPUT [--quality N]\n");
  return 2;
}

std::vector<uint8_t> Make(const std::string& kind, const RgbaImage& picture, int quality) {
  if (kind == "tga24") return MakeTga(picture, 24);
  if (kind == "tga32") return MakeTga(picture, 32);
  if (kind == "tga8") return MakeTga(picture, 8);
  if (kind == "jpm") return MakeJpm(picture, quality, kJpmStartValue);
  if (kind == "jpeg") return MakeScrambledJpeg(picture, quality);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  int quality = 90;
  if (argc == 6 && std::string(argv[4]) == "--quality") quality = std::atoi(argv[5]);
  const std::string kind = argc >= 2 ? argv[1] : "";
  const bool knownKind =
      kind == "tga24" || kind == "tga32" || kind == "tga8" || kind == "jpm" || kind == "jpeg";
  if ((argc != 4 && argc != 6) || !knownKind || quality < 1 || quality > 100) return Usage();

  RgbaImage picture;
  std::string error;
  if (!ReadPng(argv[2], &picture, &error)) {
    std::fprintf(stderr, "qres: %s\n", error.c_str());
    return 1;
  }
  constexpr int kMaxSide = 8192;  // the largest picture the JPEG forms decode, and ample for the others
  if (picture.width > kMaxSide || picture.height > kMaxSide) {
    std::fprintf(stderr, "qres: %s is larger than %d pixels\n", argv[2], kMaxSide);
    return 1;
  }
  if (!WriteFileBytes(argv[3], Make(kind, picture, quality))) {
    std::fprintf(stderr, "qres: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
