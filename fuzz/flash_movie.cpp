// The Flash stand-in's movie reader (a user may edit a movie file and the
// pictures it names) and its invoke-request reader: any bytes must be read
// or refused without fault, and a movie that is read must draw and answer
// its calls. The input is the movie text, then optionally a NUL byte and a
// BMP file, which is "p.bmp" beside the movie for the frames that name it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "host/flash/w32flash_movie.h"

namespace {

// Reads the pictures; a movie whose pictures are read draws every frame
// with its own, which must lie inside the bits however it is placed.
void DrawWithPictures(host::FlashMovie& movie) {
  std::string error;
  if (!host::LoadFlashPictures(&movie, fuzz::Folder().string(), &error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return;
  }
  constexpr int kWidth = 7, kHeight = 5;
  std::vector<uint8_t> bits(kWidth * kHeight * 4);
  for (size_t i = 0; i < movie.frames.size(); ++i) {
    const host::FlashPicture& picture = movie.pictures[i];
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * 4) std::abort();
    host::DrawFlashFrame(movie.frames[i], &picture, bits.data(), kWidth, kHeight, kWidth * 4);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const size_t cut = static_cast<size_t>(std::find(data, data + size, '\0') - data);
  const bool pictured = cut < size;
  if (pictured) fuzz::WriteFile("p.bmp", data + cut + 1, size - cut - 1);
  size = cut;
  host::FlashMovie movie;
  std::string error;
  if (host::ParseFlashMovie(text, size, &movie, &error)) {
    if (movie.pictures.size() != movie.frames.size()) std::abort();
    std::vector<uint8_t> bits(6 * 5 * 4);
    for (const host::FlashFrame& frame : movie.frames)
      host::DrawFlashFrame(frame, nullptr, bits.data(), 6, 5, 24);
    const std::vector<std::string> arguments = {"<&>\"", "", "$1"};
    for (const host::FlashFunction& function : movie.functions) {
      host::SubstituteArguments(function.result, arguments, true);
      for (const host::FlashAction& answer : function.answers)
        host::SubstituteArguments(answer.argument, arguments, false);
    }
    if (pictured) DrawWithPictures(movie);
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  const std::string request(text, size);
  host::FlashInvoke invoke;
  host::ParseFlashInvoke(request.c_str(), &invoke);
  return 0;
}
