// qscramble: scrambles a file with the rolling XOR the game reads its XML
// files through, or unscrambles one, which is the same operation.
//
//   qscramble [--key N] INPUT OUTPUT
//
// N is the start value, 1 to 255; the game's XML files use 219, the default.
// As for the game's reader, 0 stands for a plain file: the output is a copy.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/data/Scrambling.h"

namespace {

constexpr int kXmlKey = 219;

int Usage() {
  std::fprintf(stderr, "usage: qscramble [--key N] INPUT OUTPUT   (N from 0 to 255, default %d; 0 copies)\n",
               kXmlKey);
  return 2;
}

bool ParseKey(const char* text, int& key) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 0 || value > 255) return false;
  key = static_cast<int>(value);
  return true;
}

bool ReadFile(const char* path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const char* path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  int key = kXmlKey;
  int first = 1;
  if (argc == 5 && std::strcmp(argv[1], "--key") == 0) {
    if (!ParseKey(argv[2], key)) return Usage();
    first = 3;
  }
  if (argc - first != 2) return Usage();
  const char* input = argv[first];
  const char* output = argv[first + 1];

  std::vector<char> bytes;
  if (!ReadFile(input, bytes)) {
    std::fprintf(stderr, "qscramble: cannot read %s\n", input);
    return 1;
  }
  if (key != 0) UnscrambleBytes(bytes.data(), nullptr, bytes.size(), static_cast<uint8_t>(key));
  if (!WriteFile(output, bytes)) {
    std::fprintf(stderr, "qscramble: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
