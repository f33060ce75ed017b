// Decodes photo-like pictures with our decoder and with the reference
// library, set up to give the same samples (integer inverse DCT, plain
// upsampling, four bytes per colour pixel as ours delivers them), and prints
// how much CPU time ours takes against the reference's. The two decoders take
// turns within each picture's run, so a change in the machine's load falls on
// both; each ratio comes with its spread over the turns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>
// The reference library's header needs the stdio types declared first.
#include <jpeglib.h>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/store/GMemoryStream.h"
#include "tests/graphics/support/JpegReference.h"

namespace {

// ---------------------------------------------------------------- pictures

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Smooth noise in -1..1 on a lattice of `cell` pixels, interpolated.
double ValueNoise(double x, double y, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  auto at = [seed](int i, int j) {
    return Hash(static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^ seed) /
               2147483648.0 -
           1.0;
  };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Texture at every scale from 64 pixels down to 2, as foliage, grass or
// fabric show in a photograph.
double Texture(double x, double y, uint32_t seed) {
  double sum = 0, amplitude = 1;
  for (double cell = 64; cell >= 2; cell /= 2, amplitude *= 0.9)
    sum += amplitude * ValueNoise(x / cell, y / cell, seed + static_cast<uint32_t>(cell));
  return sum / 3;
}

// A scene as a camera takes it: a sky gradient, hills and a few objects with
// hard edges, textured surfaces, and sensor noise shared by the channels
// (mostly brightness) with a little colour noise on top. The scene is laid
// out in 800 units across whatever the size, so large pictures have more
// pixels of the same scene, with the texture and noise still per pixel.
jpeg_reference::Picture PhotoLike(int width, int height, int components) {
  jpeg_reference::Picture picture{width, height, components, {}};
  picture.samples.resize(static_cast<size_t>(width) * height * components);
  const double scale = 800.0 / width;
  uint32_t noise = 12345;
  auto gaussish = [&noise]() {  // about -1..1, peaked at 0
    noise = noise * 1664525u + 1013904223u;
    const int a = (noise >> 8) & 255, b = (noise >> 16) & 255;
    return (a + b - 255) / 255.0;
  };
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = x * scale, v = y * scale;
      const double texture = Texture(x, y, 5);
      double rgb[3];
      const double horizon = 330 + 40 * std::sin(u / 130) + 15 * std::sin(u / 37);
      const double dx = u - 560, dy = v - 220;
      if (dx * dx + dy * dy < 90 * 90) {  // a lit ball
        const double light = 1.0 - (dx + 40) * (dx + 40) / 30000.0 - (dy + 40) * (dy + 40) / 30000.0;
        rgb[0] = 60 + 170 * light + 20 * texture, rgb[1] = 40 + 90 * light, rgb[2] = 30 + 40 * light;
      } else if (u > 120 && u < 300 && v > 180 && v < 470) {  // a building with windows
        const bool window = std::fmod(u - 120, 45) > 25 && std::fmod(v - 180, 60) > 30;
        const double wall = 150 + 25 * texture + 10 * std::sin(v / 3);
        rgb[0] = window ? 40 : wall, rgb[1] = window ? 60 : wall * 0.9, rgb[2] = window ? 90 : wall * 0.75;
      } else if (v < horizon) {  // sky with soft clouds
        const double cloud = std::max(0.0, ValueNoise(u / 90, v / 40, 9) + 0.2 * texture);
        rgb[0] = 110 + v * 0.2 + 120 * cloud, rgb[1] = 150 + v * 0.15 + 90 * cloud,
        rgb[2] = 230 - v * 0.1 + 20 * cloud;
      } else {  // grass and earth, strongly textured
        const double depth = (v - horizon) / 300;
        rgb[0] = 70 + 60 * texture + 30 * depth, rgb[1] = 110 + 70 * texture - 20 * depth,
        rgb[2] = 40 + 30 * texture;
      }
      const double shared = 14 * gaussish();
      if (components == 1) {
        const double grey = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2] + shared;
        picture.samples[i++] = static_cast<uint8_t>(std::clamp(grey, 0.0, 255.0));
        continue;
      }
      for (int c = 0; c < components; ++c)
        picture.samples[i++] = static_cast<uint8_t>(std::clamp(rgb[c] + shared + 5 * gaussish(), 0.0, 255.0));
    }
  }
  return picture;
}

// The scene with the fine detail of a camera's photograph: texture of one
// to two pixels everywhere (leaves, grain, fabric) and sensor noise in each
// channel, which keep the coded data dense (2 bits a pixel at quality 75
// and 5-6 at 95, against 1 and 4 for the plain scene).
jpeg_reference::Picture CameraLike(int width, int height) {
  jpeg_reference::Picture picture = PhotoLike(width, height, 3);
  uint32_t noise = 777;
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double fine = 34 * ValueNoise(x / 1.6, y / 1.6, 41) + 14 * ValueNoise(x / 3.3, y / 3.3, 43);
      for (int c = 0; c < 3; ++c, ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double grain = static_cast<int>((noise >> 10) & 15) - 7.5;
        picture.samples[i] = static_cast<uint8_t>(std::clamp(picture.samples[i] + fine + grain, 0.0, 255.0));
      }
    }
  }
  return picture;
}

struct Case {
  const char* name;
  int width, height, components;
  int lumaH, lumaV;
  int quality;
  int restartInterval;  // in MCUs; -1 one MCU row
  // Each decode makes its decoder, as the game's loaders do (one per
  // picture); else one decoder serves every decode.
  bool decoderPerPicture;
  // CameraLike's picture, else PhotoLike's.
  bool camera = false;
};

// One picture a line.
// clang-format off
const Case kCases[] = {
    {"h2v2_800x600", 800, 600, 3, 2, 2, 85, 0, false},
    {"h1v1_800x600", 800, 600, 3, 1, 1, 85, 0, false},
    {"h2v1_800x600", 800, 600, 3, 2, 1, 85, 0, false},
    {"h1v2_800x600", 800, 600, 3, 1, 2, 85, 0, false},
    {"grey_800x600", 800, 600, 1, 1, 1, 85, 0, false},
    {"h2v1_1920x1080", 1920, 1080, 3, 2, 1, 85, 0, false},
    {"h2v2_4000x3000", 4000, 3000, 3, 2, 2, 85, 0, false},
    {"h2v2_800x600_q100", 800, 600, 3, 2, 2, 100, 0, false},
    {"h2v2_800x600_rst_mcu", 800, 600, 3, 2, 2, 85, 1, false},
    {"h2v2_800x600_rst_row", 800, 600, 3, 2, 2, 85, -1, false},
    {"h2v2_110x110_avatar", 110, 110, 3, 2, 2, 85, 0, false},
    // A decoder per picture, 4:2:2 and 4:2:0, on pictures as a camera
    // takes them, at the qualities cameras and image sites use.
    {"new_h2v1_800x600", 800, 600, 3, 2, 1, 85, 0, true, true},
    {"new_h2v2_800x600", 800, 600, 3, 2, 2, 85, 0, true, true},
    {"new_h2v1_1920x1080_q75", 1920, 1080, 3, 2, 1, 75, 0, true, true},
    {"new_h2v1_1920x1080_q95", 1920, 1080, 3, 2, 1, 95, 0, true, true},
    {"new_h2v2_1920x1080_q75", 1920, 1080, 3, 2, 2, 75, 0, true, true},
    {"new_h2v2_1920x1080_q95", 1920, 1080, 3, 2, 2, 95, 0, true, true},
    {"new_h2v1_4000x3000_q75", 4000, 3000, 3, 2, 1, 75, 0, true, true},
    {"new_h2v1_4000x3000_q95", 4000, 3000, 3, 2, 1, 95, 0, true, true},
    {"new_h2v2_4000x3000_q75", 4000, 3000, 3, 2, 2, 75, 0, true, true},
    {"new_h2v2_4000x3000_q95", 4000, 3000, 3, 2, 2, 95, 0, true, true},
    {"new_h2v1_4000x3000_rst", 4000, 3000, 3, 2, 1, 85, -1, true, true},
    // The plain scene with a decoder per picture, beside its reused one.
    {"new_h2v2_1920x1080_plain", 1920, 1080, 3, 2, 2, 75, 0, true, false},
};
// clang-format on

// The picture of a case, made once for every case of that size and kind.
const jpeg_reference::Picture& Scene(const Case& c) {
  static std::map<std::tuple<int, int, int, bool>, jpeg_reference::Picture> scenes;
  auto [at, made] = scenes.try_emplace({c.width, c.height, c.components, c.camera});
  if (made) at->second = c.camera ? CameraLike(c.width, c.height) : PhotoLike(c.width, c.height, c.components);
  return at->second;
}

const std::vector<uint8_t>& Encoded(int index) {
  static std::map<int, std::vector<uint8_t>> pictures;
  std::vector<uint8_t>& jpeg = pictures[index];
  if (jpeg.empty()) {
    const Case& c = kCases[index];
    jpeg_reference::EncodeOptions options;
    options.quality = c.quality;
    options.lumaH = c.lumaH;
    options.lumaV = c.lumaV;
    options.restartInterval =
        c.restartInterval >= 0 ? c.restartInterval : (c.width + 8 * c.lumaH - 1) / (8 * c.lumaH);
    jpeg = jpeg_reference::Encode(Scene(c), options);
  }
  return jpeg;
}

double BitsPerPixel(int index) {
  const Case& c = kCases[index];
  return 8.0 * static_cast<double>(Encoded(index).size()) / (static_cast<double>(c.width) * c.height);
}

size_t PixelBytes(int index) {
  const Case& c = kCases[index];
  return static_cast<size_t>(c.width) * c.height * (c.components == 1 ? 1 : 4);
}

// ---------------------------------------------------------------- the decoders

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

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// CPU seconds of `count` calls of `decode`.
template <typename F>
double Timed(int count, F&& decode) {
  const double start = ThreadSeconds();
  for (int i = 0; i < count; ++i) decode();
  return ThreadSeconds() - start;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

struct Result {
  double bitsPerPixel, oursMs, referenceMs, ratio, low, high;
  size_t turns;
};

std::map<int, Result>& Results() {
  static std::map<int, Result> results;
  return results;
}

// Each iteration is one turn: a batch of decodes by one decoder, then the
// same batch by the other, the order swapped every turn. The batch lasts a
// few milliseconds so that small pictures are timed above the clock's grain.
void Compare(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const Case& c = kCases[index];
  const std::vector<uint8_t>& jpeg = Encoded(index);
  std::vector<uint8_t> pixels(PixelBytes(index)), reference(PixelBytes(index));
  GJpegDecoderHolder decoder;
  // The work measured must be the same: the reference's fourth bytes are
  // its filler, ours are 0.
  DecodeReference(jpeg, reference);
  if (c.components == 3)
    for (size_t i = 3; i < reference.size(); i += 4) reference[i] = 0;
  if (!DecodeOurs(decoder, jpeg, pixels) || pixels != reference) {
    state.SkipWithError("not the reference's pixels");
    return;
  }
  const int batch = std::max(1, 1000000 / (c.width * c.height));
  auto ours = [&] {
    if (c.decoderPerPicture) {
      GJpegDecoderHolder own;
      DecodeOurs(own, jpeg, pixels);
    } else {
      DecodeOurs(decoder, jpeg, pixels);
    }
    benchmark::DoNotOptimize(pixels.data());
  };
  auto theirs = [&] {
    DecodeReference(jpeg, pixels);
    benchmark::DoNotOptimize(pixels.data());
  };
  std::vector<double> ratios;
  double oursTotal = 0, referenceTotal = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double o, r;
    if (oursFirst) {
      o = Timed(batch, ours);
      r = Timed(batch, theirs);
    } else {
      r = Timed(batch, theirs);
      o = Timed(batch, ours);
    }
    oursFirst = !oursFirst;
    oursTotal += o;
    referenceTotal += r;
    ratios.push_back(o / r);
  }
  const double decodes = static_cast<double>(ratios.size()) * batch;
  Result result{};
  result.bitsPerPixel = BitsPerPixel(index);
  result.oursMs = 1e3 * oursTotal / decodes;
  result.referenceMs = 1e3 * referenceTotal / decodes;
  result.ratio = Quantile(ratios, 0.5);
  result.low = Quantile(ratios, 0.25);
  result.high = Quantile(ratios, 0.75);
  result.turns = ratios.size();
  Results()[index] = result;
  state.counters["bpp"] = result.bitsPerPixel;
  state.counters["ours_ms"] = result.oursMs;
  state.counters["ref_ms"] = result.referenceMs;
  state.counters["ratio"] = result.ratio;
}

void Pictures(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < std::size(kCases); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(Compare)->Apply(Pictures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-24s %5s %9s %9s  %s\n", "picture", "bpp", "ours ms", "ref ms",
              "ours / reference CPU time: median [quartiles] over turns");
  for (const auto& [index, r] : Results())
    std::printf("%-24s %5.2f %9.3f %9.3f  %.3f [%.3f-%.3f] n=%zu\n", kCases[index].name, r.bitsPerPixel,
                r.oursMs, r.referenceMs, r.ratio, r.low, r.high, r.turns);
  benchmark::Shutdown();
  return 0;
}
