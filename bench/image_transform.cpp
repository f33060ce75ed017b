// The cost of turning images: a 64 x 64 particle resampled into its cache,
// a small particle's cached update as it turns,
// the same particle drawn straight into an 800 x 600 back buffer each frame,
// and a 640 x 480 picture fitted into 110 x 110 as the profile editor does.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <type_traits>

#include "graphics/anim/GImageTransform.h"
#include "graphics/anim/GRotoSprite.h"
#include "graphics/anim/ResampleKernels.h"
#include "graphics/sprite/GRotatingSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"

namespace {

struct ImageDeleter {
  void operator()(GImage* image) const { delete image; }
};
using ImagePtr = std::unique_ptr<GImage, ImageDeleter>;

void FillRandom(GImage& image) {
  std::mt19937 rng(3);
  for (int i = 0; i < image.GetPitch() * image.height; ++i)
    image.GetPixels()[i] = static_cast<uint8_t>(rng());
  if (uint8_t* plane = image.GetPlane()) {
    for (int i = 0; i < image.width * image.height; ++i) plane[i] = static_cast<uint8_t>(rng());
  }
}

void BM_ResampleParticle(benchmark::State& state) {
  ImagePtr source(GImage::Create(64, 64, 0, 2, nullptr, nullptr));
  FillRandom(*source);
  ImagePtr cache(GImage::Create(140, 140, 0, 2, nullptr, nullptr));
  GImageTransform t;
  int angle = 0;
  for (auto _ : state) {
    RotateScaleTransform(t, 64, 64, static_cast<float>(angle++ % 360), 1.5f, 1, 1, nullptr);
    benchmark::DoNotOptimize(ResampleColourPlane(cache.get(), source.get(), t));
  }
}
BENCHMARK(BM_ResampleParticle);

// The colour-and-plane resampling of each build: a 32 x 32 disc, the size of
// the game's particles, turning a degree per frame. Arguments: the build (0
// plain, 1 SSSE3, 2 AVX2) and the scale in hundredths, that of a young
// particle (60) and of one late in its life (25).
void BM_ResampleParticleBuild(benchmark::State& state) {
  const ResampleKernels* builds[] = {&kResamplePlainKernels, ResampleSsse3Kernels(), ResampleAvx2Kernels()};
  const ResampleKernels* build = builds[state.range(0)];
  if (build == nullptr) {
    state.SkipWithError("no vector build here");
    return;
  }
  state.SetLabel(build->name);
  ImagePtr source(GImage::Create(32, 32, 0, 2, nullptr, nullptr));
  FillRandom(*source);
  ImagePtr cache(GImage::Create(48, 48, 0, 2, nullptr, nullptr));
  const ResampleJob job{cache->GetPixels(), cache->GetPlane(),   cache->GetPitch(),
                        cache->width,       source->GetPixels(), source->GetPlane(),
                        source->GetPitch(), source->width,       source->height};
  GImageTransform t;
  int angle = 0;
  for (auto _ : state) {
    RotateScaleTransform(t, 32, 32, static_cast<float>(angle++ % 360),
                         static_cast<float>(state.range(1)) / 100, 1, 1, nullptr);
    build->colourPlane(job, walk::Start(t, t.bounds.left, t.bounds.top), t.GetWidth() - 1, t.GetHeight() - 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ResampleParticleBuild)->ArgsProduct({{0, 1, 2}, {60, 25}});

// A particle's update with its cache on and the cache made ready for the
// draw: a 32 x 32 frame at the scale of a particle halfway through its life,
// turning by the argument's tenths of a degree each frame. At 10 each
// update blanks and resamples the cache; at 1 nine updates in ten keep it,
// the walk being that of the last whole degree.
void BM_CachedParticleTurn(benchmark::State& state) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  const int frame = store->PutImage(32, 32, 0, 2, nullptr, nullptr, -1);
  FillRandom(*store->GetImage(frame));
  GRotoSprite sprite;
  sprite.SetBitmapStore(store.get());
  sprite.scale = 0.6f;
  sprite.frame = GFixed::FromInt(frame);
  sprite.visible = 1;
  int tenths = 0;
  for (auto _ : state) {
    tenths += static_cast<int>(state.range(0));
    sprite.angle = static_cast<float>(tenths % 3600) / 10;
    sprite.Update();
    benchmark::DoNotOptimize(sprite.Cache());
    sprite.drawnFrame = sprite.frame;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CachedParticleTurn)->Arg(10)->Arg(1);

// Both sprites with their cache off, turning a degree per frame.
template <typename Sprite>
void BM_DrawDirect(benchmark::State& state) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  const int frame = store->PutImage(64, 64, 0, 2, nullptr, nullptr, -1);
  FillRandom(*store->GetImage(frame));
  std::unique_ptr<GDibSurface> surface(GDibSurface::Create(800, 600, 24));
  Sprite sprite;
  if constexpr (std::is_same_v<Sprite, GRotoSprite>) {
    sprite.SetBitmapStore(store.get());
    sprite.cacheEnabled = 0;
    sprite.scale = 1.5f;
  } else {
    sprite.SetSource(store.get());
    sprite.scale = 384;
  }
  sprite.frame = GFixed::FromInt(frame);
  sprite.visible = 1;
  sprite.SetPosition(GFixed::FromInt(400), GFixed::FromInt(300));
  surface->Lock();
  for (auto _ : state) {
    sprite.angle += 1;
    sprite.Update();
    sprite.Draw(surface.get(), nullptr);
    sprite.drawnFrame = sprite.frame;
  }
  surface->Unlock();
}
BENCHMARK(BM_DrawDirect<GRotoSprite>);
BENCHMARK(BM_DrawDirect<GRotatingSprite>);

void BM_FitPicture(benchmark::State& state) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  const int picture = store->PutImage(640, 480, 0, 0, nullptr, nullptr, 0);
  FillRandom(*store->GetImage(picture));
  GImageTransform t;
  FitTransform(t, 640, 480, 110, 82);
  for (auto _ : state) {
    int16_t index = -1;
    TransformIntoStore(store.get(), picture, &index, nullptr, t);
    store->FreeSlot(index - store->GetFixedCount());
  }
}
BENCHMARK(BM_FitPicture);

}  // namespace

BENCHMARK_MAIN();
