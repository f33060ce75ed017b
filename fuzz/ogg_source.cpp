// The Ogg Vorbis sources: any bytes must be refused or decoded without fault,
// and decoding never writes past the buffer it is given.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/sound/GOggFile.h"
#include "platform/sound/GOggStream.h"

namespace {

// The sources read files by path, so each input goes through one scratch file.
const std::string& ScratchPath() {
  static const std::string path = [] {
    std::string name = "quorvel-fuzz-ogg-" + std::to_string(std::random_device{}()) + ".ogg";
    std::atexit([] { std::remove(ScratchPath().c_str()); });
    return (std::filesystem::temp_directory_path() / name).string();
  }();
  return path;
}

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;
constexpr DWORD kMaxDecode = 1u << 22;

void CheckGuard(const std::vector<uint8_t>& buffer, size_t from) {
  for (size_t i = from; i < buffer.size(); ++i)
    if (buffer[i] != kGuard) std::abort();
}

void DecodeWhole(const char* path) {
  GOggFile file;
  if (FAILED(file.Open(path))) return;
  const DWORD size = std::min(file.GetLength(), kMaxDecode);
  std::vector<uint8_t> pcm(size + kGuardBytes, kGuard);
  DWORD read = 0;
  file.ReadAll(pcm.data(), size, &read);
  if (read > size) std::abort();
  CheckGuard(pcm, size);
}

void DecodeInPieces(const char* path) {
  GOggStream stream;
  if (FAILED(stream.Open(path))) return;
  constexpr DWORD kPiece = 4096;
  std::vector<uint8_t> piece(kPiece + kGuardBytes, kGuard);
  for (DWORD total = 0; total < kMaxDecode; total += kPiece) {
    DWORD written = 0;
    stream.Read(piece.data(), kPiece, &written);
    if (written > kPiece) std::abort();
    CheckGuard(piece, kPiece);
    if (written < kPiece) break;
  }
}

}  // namespace

// libvorbisfile 1.3.7 loses its list of stream serial numbers, and on some
// damaged chains the stream headers it had read, when it refuses a file; the
// caller has no way to free them. (libvorbis made the headers, and the fast
// unwinder often stops in it before reaching libvorbisfile.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvorbisfile.so\nleak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  DecodeWhole(path.c_str());
  DecodeInPieces(path.c_str());
  return 0;
}
