// Decodes four pictures with our decoder and with the reference library, set
// up to give the same samples (integer inverse DCT, plain upsampling, four
// bytes per colour pixel as ours delivers them), and prints how much more
// CPU time ours takes on each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
// The reference library's header needs the stdio types declared first.
#include <jpeglib.h>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/store/GMemoryStream.h"
#include "tests/graphics/support/JpegReference.h"

namespace {

// Something like a photograph: soft light over a few shapes with hard
// edges, a gently varying texture and a little sensor noise.
jpeg_reference::Picture PhotoLike(int width, int height, int components) {
  jpeg_reference::Picture picture{width, height, components, {}};
  picture.samples.resize(static_cast<size_t>(width) * height * components);
  uint32_t state = 7;
  const double scale = 800.0 / width;
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = x * scale, v = y * scale;
      const double sky = 200 - v * 0.15;
      const double dx = u - 520, dy = v - 260;
      const bool inDisc = dx * dx + dy * dy < 140 * 140;
      const bool inHill = v > 380 + 60 * std::sin(u / 90);
      const double texture = 18 * std::sin(u / 7.0 + std::sin(v / 11.0) * 2) * std::cos(v / 13.0);
      for (int c = 0; c < components; ++c) {
        double value = sky - 40 * c;
        if (inDisc) value = 120 + 50 * c - dx * 0.3 + texture * 0.5;
        if (inHill) value = 70 + 30 * (2 - c) + texture + (v - 380) * 0.1;
        state = state * 1103515245u + 12345u;
        value += static_cast<int>((state >> 16) & 7) - 4;
        picture.samples[i++] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
      }
    }
  }
  return picture;
}

struct Case {
  const char* name;
  int width, height, components;
  int lumaH, lumaV;
};

const Case kCases[] = {
    {"h2v2_800x600", 800, 600, 3, 2, 2},
    {"h1v1_800x600", 800, 600, 3, 1, 1},
    {"grey_800x600", 800, 600, 1, 1, 1},
    {"h2v2_4000x3000", 4000, 3000, 3, 2, 2},
};

const std::vector<uint8_t>& Encoded(int index) {
  static std::map<int, std::vector<uint8_t>> pictures;
  std::vector<uint8_t>& jpeg = pictures[index];
  if (jpeg.empty()) {
    const Case& c = kCases[index];
    jpeg_reference::EncodeOptions options;
    options.quality = 85;
    options.lumaH = c.lumaH;
    options.lumaV = c.lumaV;
    jpeg = jpeg_reference::Encode(PhotoLike(c.width, c.height, c.components), options);
  }
  return jpeg;
}

size_t PixelBytes(int index) {
  const Case& c = kCases[index];
  return static_cast<size_t>(c.width) * c.height * (c.components == 1 ? 1 : 4);
}

bool DecodeOurs(GJpegDecoderHolder& decoder, const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels) {
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(jpeg.size()), jpeg.data());
  if (decoder.Begin(&stream) != 0) return false;
  const uint8_t* line;
  uint32_t size;
  for (uint8_t* out = pixels.data(); decoder.NextScanline(&line, &size) == 0; out += size)
    std::copy(line, line + size, out);
  return true;
}

[[noreturn]] void ExitOnError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  std::fprintf(stderr, "reference JPEG library: %s\n", message);
  std::abort();
}

void DecodeReference(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = ExitOnError;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = FALSE;
  if (info.num_components == 3) info.out_color_space = JCS_EXT_RGBX;
  jpeg_start_decompress(&info);
  const size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void Ours(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const std::vector<uint8_t>& jpeg = Encoded(index);
  std::vector<uint8_t> pixels(PixelBytes(index)), reference(PixelBytes(index));
  GJpegDecoderHolder decoder;
  // The work measured must be the same: the reference's fourth bytes are
  // its filler, ours are 0.
  DecodeReference(jpeg, reference);
  if (kCases[index].components == 3)
    for (size_t i = 3; i < reference.size(); i += 4) reference[i] = 0;
  if (!DecodeOurs(decoder, jpeg, pixels) || pixels != reference)
    state.SkipWithError("not the reference's pixels");
  for (auto _ : state) {
    DecodeOurs(decoder, jpeg, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void Reference(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const std::vector<uint8_t>& jpeg = Encoded(index);
  std::vector<uint8_t> pixels(PixelBytes(index));
  for (auto _ : state) {
    DecodeReference(jpeg, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void Pictures(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < std::size(kCases); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(Ours)->Apply(Pictures)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->Apply(Pictures)->Unit(benchmark::kMillisecond);

// Shows every run as usual and keeps the CPU time per iteration by decoder
// and picture.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the picture, else the one run.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      const int index = std::atoi(run.run_name.args.c_str());
      std::map<int, double>& byPicture = times[run.run_name.function_name];
      if (median || !byPicture.count(index)) byPicture[index] = run.GetAdjustedCPUTime();
    }
  }
  std::map<std::string, std::map<int, double>> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const int index = static_cast<int>(i);
    if (!reporter.times["Ours"].count(index) || !reporter.times["Reference"].count(index)) continue;
    std::printf("%-16s ours / reference CPU time: %.2f\n", kCases[i].name,
                reporter.times["Ours"][index] / reporter.times["Reference"][index]);
  }
  benchmark::Shutdown();
  return 0;
}
