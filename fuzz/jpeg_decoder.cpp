// Any bytes, decoded as a picture a user picked would be: the decoder must
// refuse or decode them without touching memory that is not its own, and
// every build of its pixel work must give the same lines.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/jpeg/JpegDecoder.h"
#include "graphics/jpeg/JpegKernels.h"
#include "graphics/store/GMemoryStream.h"

namespace {

struct Outcome {
  int begin = 0;
  int last = 0;
  int error = 0;
  std::vector<uint8_t> bytes;  // every line, one after the other
};

Outcome Decode(const uint8_t* data, size_t size, const JpegKernels& kernels) {
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(size), data);
  JpegDecoder decoder;
  decoder.UseKernels(kernels);
  Outcome outcome;
  outcome.begin = decoder.Begin(&stream);
  if (outcome.begin != 0) return outcome;

  // Huge declared sizes decode slowly from little data; stop after a
  // quarter of a million pixels so the fuzzer keeps its pace.
  constexpr int64_t kPixelBudget = 1 << 18;
  const int64_t width = decoder.GetWidth();
  int64_t lines = 0;
  const uint8_t* line = nullptr;
  uint32_t bytes = 0;
  while (lines * width < kPixelBudget && (outcome.last = decoder.NextScanline(&line, &bytes)) == 0) {
    // Every byte is read so that a line shorter than it claims shows up.
    outcome.bytes.insert(outcome.bytes.end(), line, line + bytes);
    if (bytes != width && bytes != width * 4) std::abort();
    if (++lines > decoder.GetHeight()) std::abort();
  }
  outcome.error = decoder.GetError();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Outcome plain = Decode(data, size, kJpegPlainKernels);
  for (const JpegKernels* vector : {JpegSse2Kernels(), JpegAvx2Kernels()}) {
    if (!vector) continue;
    const Outcome other = Decode(data, size, *vector);
    if (other.begin != plain.begin || other.last != plain.last || other.error != plain.error ||
        other.bytes != plain.bytes)
      std::abort();
  }
  return 0;
}
