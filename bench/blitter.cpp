// The blitters over a whole 800x600 back buffer, against memcpy of the same
// bytes (the memory limit). After the runs it prints the ratios of the opaque
// copy to memcpy and of the plane blend to the opaque copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/surface/BlendKernels.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

struct Screen {
  Screen() : surface(GDibSurface::Create(kWidth, kHeight, 24)) { surface->Lock(); }
  ~Screen() { delete surface; }
  GDibSurface* surface;
};

enum class PlaneKind { Noise, Discs };

// The plane byte at (x, y) of a sheet of discs 40 pixels wide on a 48-pixel
// grid, opaque inside, transparent outside, with a soft edge of about two
// pixels: what a screen of bubble sprites blends.
uint8_t DiscPlane(int x, int y) {
  const int dx = x % 48 - 24, dy = y % 48 - 24;
  const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy) * 64);
  return static_cast<uint8_t>(std::clamp((distance - 19 * 64) * 2, 0, 255));
}

// An image of random pixels and a plane of random bytes or of discs, one
// pixel larger each way when it feeds the bilinear members (which cover
// width - 1 x height - 1).
std::unique_ptr<GImage> RandomImage(uint8_t type, int extra, PlaneKind planeKind = PlaneKind::Noise) {
  std::unique_ptr<GImage> image(GImage::Create(kWidth + extra, kHeight + extra, 0, type, nullptr, nullptr));
  std::mt19937 rng(1);
  const int w = image->width, h = image->height;
  for (size_t i = 0; i < static_cast<size_t>(w) * h * 3; ++i)
    image->GetPixels()[i] = static_cast<uint8_t>(rng());
  if (uint8_t* plane = image->GetPlane()) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        plane[y * w + x] = planeKind == PlaneKind::Noise ? static_cast<uint8_t>(rng()) : DiscPlane(x, y);
      }
    }
  }
  return image;
}

// Runs `draw` once per iteration; each draws one frame's worth of bytes.
template <class Draw>
void Frames(benchmark::State& state, Draw draw) {
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
  Frames(state, [&] { std::memcpy(to.data(), from.data(), kFrameBytes); });
}

void BM_Opaque(benchmark::State& state) {
  Screen screen;
  const auto image = RandomImage(0, 0);
  Frames(state, [&] { BlitOpaque(screen.surface, image.get(), 0, 0, nullptr); });
}

// Argument 0: a plane of random bytes; 1: a plane of discs.
void BM_PlaneBlend(benchmark::State& state) {
  Screen screen;
  const auto image = RandomImage(2, 0, state.range(0) == 0 ? PlaneKind::Noise : PlaneKind::Discs);
  Frames(state, [&] { BlitPlane(screen.surface, image.get(), 0, 0, nullptr); });
}

// The game's sprites at half strength: bubbles fading, particles.
void BM_PlaneAlphaBlend(benchmark::State& state) {
  Screen screen;
  const auto image = RandomImage(2, 0, state.range(0) == 0 ? PlaneKind::Noise : PlaneKind::Discs);
  Frames(state, [&] { BlitPlaneAlpha(screen.surface, image.get(), 0, 0, 128, nullptr); });
}

void BM_AlphaBlend(benchmark::State& state) {
  Screen screen;
  const auto image = RandomImage(7, 0);
  Frames(state, [&] { BlitAlpha(screen.surface, image.get(), 0, 0, 128, nullptr); });
}

void BM_PlaneSubPixel(benchmark::State& state) {
  Screen screen;
  const auto image = RandomImage(2, 1, state.range(0) == 0 ? PlaneKind::Noise : PlaneKind::Discs);
  Frames(state, [&] { BlitPlaneSubPixel(screen.surface, image.get(), 0, 0, 100, 60, nullptr); });
}

void BM_PlaneAlphaSubPixel(benchmark::State& state) {
  Screen screen;
  const auto image = RandomImage(2, 1, state.range(0) == 0 ? PlaneKind::Noise : PlaneKind::Discs);
  Frames(state, [&] { BlitPlaneAlphaSubPixel(screen.surface, image.get(), 0, 0, 100, 60, 128, nullptr); });
}

void BM_FillRect(benchmark::State& state) {
  Screen screen;
  const GRect all(0, 0, kWidth - 1, kHeight - 1);
  Frames(state, [&] { FillRect24(screen.surface, 0x336699, &all); });
}

// The plane-alpha row blends of each build over a sprite-sized area: 40 x
// 40 pixels of discs at half strength, the size of a bubble or a particle,
// where the row's last pixels weigh as much as its vector blocks.
constexpr int kSprite = 40;

const BlendKernels* Build(int64_t index) { return index == 0 ? &kBlendPlainKernels : BlendVectorKernels(); }

// A square area of `size` pixels; `origin` is where it starts on the sheet,
// both ways: 0 cuts the disc at the area's right and bottom, 4 centres a
// whole disc of 40 in it, with transparent corners, as in a bubble's image,
// 20 lies inside a disc, as the small sparks of a trail do.
struct Area {
  int size, origin;
};

// Runs draw(build, target, image, area) over the area, on a target whose rows
// are the area's width apart.
template <class Draw>
void Sprite(benchmark::State& state, Draw draw, Area area) {
  const BlendKernels* build = Build(state.range(0));
  if (build == nullptr) {
    state.SkipWithError("no vector build here");
    return;
  }
  state.SetLabel(build->name);
  const auto image = RandomImage(2, 1, PlaneKind::Discs);
  std::vector<uint8_t> target(size_t{kSprite} * kSprite * 3, 90);
  for (auto _ : state) {
    draw(*build, target.data(), *image, area);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * area.size * area.size);
}

template <class Row>
void SpriteRows(benchmark::State& state, Row row, Area area = {kSprite, 0}) {
  Sprite(
      state,
      [&](const BlendKernels& b, uint8_t* d, const GImage& image, Area a) {
        for (int r = 0; r < a.size; ++r) row(b, d + r * a.size * 3, image, a.origin + r, a.origin, a.size);
      },
      area);
}

// Argument: 0 the plain build, 1 the vector one.
void PlaneAlphaRows(const BlendKernels& b, uint8_t* d, const GImage& image, int r, int col, int n) {
  b.planeAlphaRow(d, image.GetPixels() + r * image.GetPitch() + 3 * col,
                  image.GetPlane() + r * image.width + col, n, 128);
}

void PlaneAlphaSubPixelRows(const BlendKernels& b, uint8_t* d, const GImage& image, int r, int col, int n) {
  b.planeAlphaSubPixelRow(d, image.GetPixels() + r * image.GetPitch() + 3 * col,
                          image.GetPlane() + r * image.width + col, image.GetPitch(), image.width, n, 100, 60,
                          128);
}

// The same areas through the area entry, which filters each source row once.
void PlaneAlphaSubPixelArea(const BlendKernels& b, uint8_t* d, const GImage& image, Area a) {
  b.planeAlphaSubPixelArea(d, 3 * a.size, image.GetPixels() + a.origin * image.GetPitch() + 3 * a.origin,
                           image.GetPlane() + a.origin * image.width + a.origin, image.GetPitch(), image.width,
                           a.size, a.size, 100, 60, 128);
}

void BM_PlaneAlphaSubPixelArea(benchmark::State& state) {
  Sprite(state, PlaneAlphaSubPixelArea, {kSprite, 0});
}
void BM_PlaneAlphaSubPixelBubbleArea(benchmark::State& state) {
  Sprite(state, PlaneAlphaSubPixelArea, {kSprite, 4});
}
void BM_PlaneAlphaSubPixelSparkArea(benchmark::State& state) { Sprite(state, PlaneAlphaSubPixelArea, {9, 20}); }

void BM_PlaneAlphaRows(benchmark::State& state) { SpriteRows(state, PlaneAlphaRows); }
void BM_PlaneAlphaSubPixelRows(benchmark::State& state) { SpriteRows(state, PlaneAlphaSubPixelRows); }
void BM_PlaneAlphaBubbleRows(benchmark::State& state) { SpriteRows(state, PlaneAlphaRows, {kSprite, 4}); }
void BM_PlaneAlphaSubPixelBubbleRows(benchmark::State& state) {
  SpriteRows(state, PlaneAlphaSubPixelRows, {kSprite, 4});
}
void BM_PlaneAlphaSparkRows(benchmark::State& state) { SpriteRows(state, PlaneAlphaRows, {9, 20}); }
void BM_PlaneAlphaSubPixelSparkRows(benchmark::State& state) {
  SpriteRows(state, PlaneAlphaSubPixelRows, {9, 20});
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Opaque);
BENCHMARK(BM_PlaneBlend)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaBlend)->Arg(0)->Arg(1);
BENCHMARK(BM_AlphaBlend);
BENCHMARK(BM_PlaneSubPixel)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixel)->Arg(0)->Arg(1);
BENCHMARK(BM_FillRect);
BENCHMARK(BM_PlaneAlphaRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixelRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaBubbleRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixelBubbleRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSparkRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixelSparkRows)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixelArea)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixelBubbleArea)->Arg(0)->Arg(1);
BENCHMARK(BM_PlaneAlphaSubPixelSparkArea)->Arg(0)->Arg(1);

// Keeps the real time per iteration of every run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* what, const std::string& a, const std::string& b) const {
    const auto ta = times.find(a), tb = times.find(b);
    if (ta != times.end() && tb != times.end() && tb->second > 0) {
      std::printf("%-34s %.2f\n", what, ta->second / tb->second);
    }
  }

 private:
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("opaque copy / memcpy", "BM_Opaque", "BM_Memcpy");
  reporter.PrintRatio("plane blend (noise) / opaque copy", "BM_PlaneBlend/0", "BM_Opaque");
  reporter.PrintRatio("plane blend (discs) / opaque copy", "BM_PlaneBlend/1", "BM_Opaque");
  reporter.PrintRatio("plane alpha (discs) / opaque copy", "BM_PlaneAlphaBlend/1", "BM_Opaque");
  reporter.PrintRatio("alpha blend / opaque copy", "BM_AlphaBlend", "BM_Opaque");
  reporter.PrintRatio("sub-pixel (noise) / opaque copy", "BM_PlaneSubPixel/0", "BM_Opaque");
  reporter.PrintRatio("sub-pixel (discs) / opaque copy", "BM_PlaneSubPixel/1", "BM_Opaque");
  reporter.PrintRatio("sub-pixel alpha (discs) / opaque", "BM_PlaneAlphaSubPixel/1", "BM_Opaque");
  reporter.PrintRatio("rectangle fill / memcpy", "BM_FillRect", "BM_Memcpy");
  reporter.PrintRatio("sprite plane alpha, vector / plain", "BM_PlaneAlphaRows/1", "BM_PlaneAlphaRows/0");
  reporter.PrintRatio("sprite sub-pixel, vector / plain", "BM_PlaneAlphaSubPixelRows/1",
                      "BM_PlaneAlphaSubPixelRows/0");
  reporter.PrintRatio("sprite sub-pixel, area / rows", "BM_PlaneAlphaSubPixelArea/1",
                      "BM_PlaneAlphaSubPixelRows/1");
  benchmark::Shutdown();
  return 0;
}
