// Writes the seed pictures of fuzz/corpus/jpeg_decoder: one small picture of
// each kind the decoder reads or refuses. Usage: jpeg_decoder_seeds <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/graphics/support/JpegReference.h"

namespace {

struct Seed {
  const char* name;
  int width, height, components;
  jpeg_reference::EncodeOptions options;
};

// The defaults give no restart markers, quality 75 and a sequential picture. Forced baseline
// follows from quality: of the seeds below, only wide_quant.jpg, at 5, falls under 25 and turns it
// off.
jpeg_reference::EncodeOptions Options(int lumaH, int lumaV, int restart = 0, int quality = 75,
                                      bool progressive = false) {
  jpeg_reference::EncodeOptions o;
  o.lumaH = lumaH;
  o.lumaV = lumaV;
  o.restartInterval = restart;
  o.quality = quality;
  o.forceBaseline = quality >= 25;
  o.progressive = progressive;
  return o;
}

// Works on its own copy, so it can wrap an Options call and change nothing but the colour flag.
jpeg_reference::EncodeOptions Rgb(jpeg_reference::EncodeOptions o) {
  o.rgbComponents = true;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Odd sizes leave partly filled blocks at the edges: with 2x2 luma sampling a unit covers 16x16
  // pixels, so 33x17 takes three columns and two rows, the last of each holding one pixel line.
  const Seed seeds[] = {
      {"grey.jpg", 19, 11, 1, Options(1, 1)},
      {"h1v1.jpg", 16, 8, 3, Options(1, 1)},
      {"h2v1.jpg", 17, 9, 3, Options(2, 1)},
      {"h1v2.jpg", 9, 17, 3, Options(1, 2)},
      {"h2v2.jpg", 33, 17, 3, Options(2, 2)},
      {"restarts.jpg", 40, 24, 3, Options(2, 2, 1)},
      {"wide_quant.jpg", 16, 16, 3, Options(2, 2, 0, 5)},
      {"progressive.jpg", 16, 16, 3, Options(2, 2, 0, 75, true)},
      {"cmyk.jpg", 8, 8, 4, Options(1, 1)},
      {"rgb.jpg", 16, 8, 3, Rgb(Options(1, 1))},
  };
  for (const Seed& seed : seeds) {
    std::vector<uint8_t> jpeg = jpeg_reference::Encode(
        jpeg_reference::MakePicture(seed.width, seed.height, seed.components), seed.options);
    // The folder must already exist, as fopen creates only the file; a seed of the same name is
    // overwritten.
    std::string path = std::string(argv[1]) + "/" + seed.name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    if (!file || std::fwrite(jpeg.data(), 1, jpeg.size(), file) != jpeg.size() || std::fclose(file) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
