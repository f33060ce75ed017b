// Any bytes, decoded as a picture a user picked would be: the decoder must
// refuse or decode them without touching memory that is not its own.
#include <cstdint>
#include <cstdlib>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/store/GMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(size), data);
  GJpegDecoderHolder decoder;
  if (decoder.Begin(&stream) != 0) return 0;

  // Huge declared sizes decode slowly from little data; stop after a
  // quarter of a million pixels so the fuzzer keeps its pace.
  constexpr int64_t kPixelBudget = 1 << 18;
  const int64_t width = decoder.GetWidth();
  int64_t lines = 0;
  const uint8_t* line = nullptr;
  uint32_t bytes = 0;
  volatile uint8_t sink = 0;
  while (lines * width < kPixelBudget && decoder.NextScanline(&line, &bytes) == 0) {
    // Every byte is read so that a line shorter than it claims shows up.
    for (uint32_t i = 0; i < bytes; ++i) sink = sink + line[i];
    if (bytes != width && bytes != width * 4) std::abort();
    if (++lines > decoder.GetHeight()) std::abort();
  }
  return 0;
}
