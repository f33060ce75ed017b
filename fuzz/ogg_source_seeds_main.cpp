// Writes the seed corpus of the Ogg Vorbis fuzz target into the folder given
// on the command line (fuzz/corpus/ogg_source): small files made with
// libvorbisenc that cover mono and stereo, other rates, an empty stream, two
// chained streams of different formats, a file cut short, and one whose last
// page claims more sound than the largest buffer holds, with the bytes to
// hold that claim (so it is kept, and cut).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/platform/OggTestFiles.h"

using quorvel_test::EncodeOgg;
using quorvel_test::Tone;
using quorvel_test::WithLastGranule;

// Stereo frames beyond the largest sound buffer (0x0FFFFFFF bytes).
constexpr int64_t kPastLargestBuffer = 0x0FFFFFFF / 4 + 44100;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string stereo = EncodeOgg(Tone(2000, 2, 44100, 440), 2, 44100);
  const struct {
    const char* name;
    std::string data;
  } seeds[] = {
      {"mono_22050.ogg", EncodeOgg(Tone(600, 1, 22050, 300), 1, 22050)},
      {"stereo_44100.ogg", stereo},
      {"empty.ogg", EncodeOgg({}, 2, 44100)},
      {"chained.ogg",
       EncodeOgg(Tone(500, 1, 11025, 200), 1, 11025, 1) + EncodeOgg(Tone(500, 2, 44100, 900), 2, 44100, 2)},
      {"cut_short.ogg", stereo.substr(0, stereo.size() * 3 / 4)},
      {"claims_past_largest_buffer.ogg",
       WithLastGranule(stereo, kPastLargestBuffer) +
           std::string(static_cast<size_t>(kPastLargestBuffer / 256), '\0')},
  };
  for (const auto& seed : seeds) {
    std::ofstream(std::string(argv[1]) + "/" + seed.name, std::ios::binary) << seed.data;
  }
  return 0;
}
