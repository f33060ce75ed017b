// The full-screen present's own work: the 800x600 picture scaled to the
// screen's height, as a whole frame (a new screen) and as a typical frame's
// changed rectangle of a busy game (the field, 340x440), at the usual screen
// sizes. The window system's copy to the screen comes on top.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/draw/PictureScaler.h"
#include "host/draw/Viewport.h"

namespace {

void Scale(benchmark::State& state) {
  const int screen_w = static_cast<int>(state.range(0)), screen_h = static_cast<int>(state.range(1));
  const bool whole = state.range(2) != 0;
  const host::Viewport viewport = host::Viewport::Fit(screen_w, screen_h, 800, 600);
  std::vector<uint32_t> source(800 * 600);
  std::mt19937 rng(3);
  for (uint32_t& p : source) p = rng();
  std::vector<uint32_t> target(static_cast<size_t>(viewport.width) * viewport.height);
  host::PictureScaler scaler;
  scaler.Configure(800, 600, viewport.width, viewport.height);
  const RECT changed = whole ? RECT{0, 0, 800, 600} : RECT{230, 40, 570, 480};
  const RECT region = viewport.Affected(changed);
  for (auto _ : state) {
    scaler.Scale(source.data(), 800, target.data(), viewport.width, region);
    benchmark::DoNotOptimize(target.data());
  }
  const int64_t pixels = int64_t{region.right - region.left} * (region.bottom - region.top);
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["target_pixels"] = static_cast<double>(pixels);
}

BENCHMARK(Scale)
    ->ArgNames({"w", "h", "whole"})
    ->Args({1024, 768, 1})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Args({1600, 1200, 1})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
