// Decodes one 800x600 picture, the size of the game's backgrounds, with our
// decoder and with the reference library, and prints how much slower ours is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/store/GMemoryStream.h"
#include "tests/graphics/support/JpegReference.h"

namespace {

const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> jpeg = [] {
    jpeg_reference::EncodeOptions options;
    options.quality = 85;
    return jpeg_reference::Encode(jpeg_reference::MakePicture(800, 600, 3), options);
  }();
  return jpeg;
}

void Ours(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = Picture();
  std::vector<uint8_t> pixels(800 * 600 * 4);
  GJpegDecoderHolder decoder;
  GMemoryStream stream;
  for (auto _ : state) {
    stream.SetBuffer(static_cast<uint32_t>(jpeg.size()), jpeg.data());
    if (decoder.Begin(&stream) != 0) state.SkipWithError("the picture was refused");
    const uint8_t* line;
    uint32_t size;
    for (uint8_t* out = pixels.data(); decoder.NextScanline(&line, &size) == 0; out += size)
      std::copy(line, line + size, out);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void Reference(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = Picture();
  for (auto _ : state) benchmark::DoNotOptimize(jpeg_reference::Decode(jpeg).samples.data());
}

BENCHMARK(Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->Unit(benchmark::kMillisecond);

// Shows every run as usual and keeps each one's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.times.count("Ours") && reporter.times.count("Reference"))
    std::printf("ours / reference decoding time: %.2f\n",
                reporter.times["Ours"] / reporter.times["Reference"]);
  benchmark::Shutdown();
  return 0;
}
