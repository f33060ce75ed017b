// The Flash stand-in's movie reader (a user may edit a movie file) and its
// invoke-request reader: any bytes must be read or refused without fault, and
// a movie that is read must draw and answer its calls.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/w32flash_movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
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
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  const std::string request(text, size);
  host::FlashInvoke invoke;
  host::ParseFlashInvoke(request.c_str(), &invoke);
  return 0;
}
