#pragma once
// Test pictures made procedurally and round-tripped through the system's
// reference JPEG library. Tests, benchmarks and the fuzz seed writer share it.
#include <cstdint>
#include <vector>

namespace jpeg_reference {

// Interleaved samples: 1 (grey), 3 (RGB) or 4 (CMYK) per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<uint8_t> samples;
};

// Smooth gradients with a little deterministic noise, so that every
// component carries detail and the encoder emits long Huffman codes.
Picture MakePicture(int width, int height, int components, uint32_t seed = 1);

struct EncodeOptions {
  int quality = 90;
  bool forceBaseline = true;  // false lets low qualities write 16-bit tables
  int lumaH = 2, lumaV = 2;   // sampling of the first component
  int chromaH = 1, chromaV = 1;
  int restartInterval = 0;  // in MCUs
  bool progressive = false;
  // Three components coded as red, green, blue (ids 'R', 'G', 'B' and an
  // Adobe marker with transform 0, no JFIF marker), as `cjpeg -rgb` writes.
  bool rgbComponents = false;
};

std::vector<uint8_t> Encode(const Picture& picture, const EncodeOptions& options);

// Decodes with the integer inverse DCT and without fancy upsampling; colour
// pictures come out as RGB. Aborts the process on malformed input.
Picture Decode(const std::vector<uint8_t>& jpeg);

}  // namespace jpeg_reference
