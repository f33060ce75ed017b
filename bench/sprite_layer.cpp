// A game screen's frame through the sprite layer at 800x600: 300 sprites of
// 48x48 blended by their plane over an opaque backdrop, with nothing, a few
// or everything changing. The full redraw is the cost that the dirty
// rectangles save. A game screen also holds thousands of hidden sprites
// (particles waiting, pieces of other views), which every pass walks past.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "base/math/GFixed.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprites = 300;
constexpr int kHidden = 5000;

struct Screen {
  explicit Screen(int hidden = 0) {
    const int backdrop = store->PutImage(kWidth, kHeight, 0, 0, nullptr, nullptr, -1);
    const int ball = store->PutImage(48, 48, 0, 2, nullptr, nullptr, -1);
    std::mt19937 rng(7);
    GImage* image = store->GetImage(ball);
    for (int i = 0; i < 48 * 48; ++i) image->GetPlane()[i] = static_cast<uint8_t>(rng());
    layer.AttachSurface(surface.get(), store.get(), sprites.get(), dirty.get());
    Add(backdrop, 0, 0);
    for (int i = 0; i < kSprites; ++i) Add(ball, rng() % kWidth, rng() % kHeight);
    for (int i = 0; i < hidden; ++i) {
      Add(ball, rng() % kWidth, rng() % kHeight);
      owned.back()->visible = 0;
      // Other objects live between the sprites, as in the game's heap.
      filler.push_back(std::make_unique<uint8_t[]>(200));
    }
    Frame();
  }

  void Add(int frame, int x, int y) {
    owned.push_back(std::make_unique<GSprite>());
    GSprite& s = *owned.back();
    s.frame = GFixed::FromInt(frame);
    s.x = GFixed::FromInt(x);
    s.y = GFixed::FromInt(y);
    s.visible = 1;
    layer.AddSprite(&s);
  }
  bool Frame() {
    GRect rect;
    return layer.Render(rect, 0, 0);
  }

  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(4)};
  std::unique_ptr<GDibSurface> surface{GDibSurface::Create(kWidth, kHeight, 24)};
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(kSprites + 1 + kHidden)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(10000)};
  GSpriteLayer layer;
  std::vector<std::unique_ptr<GSprite>> owned;
  std::vector<std::unique_ptr<uint8_t[]>> filler;
};

void NothingChanged(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) benchmark::DoNotOptimize(screen.Frame());
}
BENCHMARK(NothingChanged);

// `range(0)` sprites move by one pixel each frame.
void SomeMove(benchmark::State& state) {
  Screen screen;
  int step = 1;
  for (auto _ : state) {
    for (int i = 1; i <= state.range(0); ++i) screen.owned[i]->x.raw += step * 256;
    step = -step;
    benchmark::DoNotOptimize(screen.Frame());
  }
}
BENCHMARK(SomeMove)->Arg(1)->Arg(10)->Arg(50);

void FullRedraw(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    for (auto& s : screen.owned) s->drawnFrame = GFixed::FromInt(-10);
    benchmark::DoNotOptimize(screen.Frame());
  }
}
BENCHMARK(FullRedraw);

// Ten sprites move among 5000 hidden ones, and between the frames the rest
// of the game's work (16 MB of other memory) pushes the sprites out of the
// caches, so that the walk waits for memory.
void HiddenSpritesAfterOtherWork(benchmark::State& state) {
  Screen screen(kHidden);
  std::vector<uint8_t> other(16 << 20);
  int step = 1;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(other[i] + 1);
    benchmark::ClobberMemory();
    for (int i = 1; i <= 10; ++i) screen.owned[i]->x.raw += step * 256;
    step = -step;
    state.ResumeTiming();
    benchmark::DoNotOptimize(screen.Frame());
  }
}
BENCHMARK(HiddenSpritesAfterOtherWork);

}  // namespace

BENCHMARK_MAIN();
