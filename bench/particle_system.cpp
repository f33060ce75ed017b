// A game screen's particles at 800x600: a pop burst that keeps the whole pool
// of 100 particles alive, stepped and drawn through the sprite layer every
// frame, and stepped alone to show what the drawing costs; and the pops of a
// busy game, turned, scaled and faded through their caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "base/data/Scrambling.h"
#include "game/particles/GParticleEmitter.h"
#include "game/particles/GParticleSystem.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Ten particles a tick that live 30 ticks: the pool stays full.
constexpr const char* kScript =
    "<ParticleFx><SyntaxUnits>"
    "<ipAlphaStrtg name=\"LINEALALPHA\" tune=\"64 192 255 255 200 40\"/>"
    "<ipAgeStrtg name=\"LINEALAGE\" tune=\"64 192 30 30 30 30\"/>"
    "<ipJtShStrtgBeg name=\"CIRCLE\" tune=\"6 4 1 0 0 0\"/>"
    "<ipJtShStrtgEnd name=\"CIRCLE\" tune=\"120 30 1 0 0 0\"/>"
    "<ipMainMvmntStrtg name=\"LINEMVMNT\" tune=\"0 0 0 0 0 0\"/>"
    "<ipFirstAdditionalMvmntStrtg name=\"GRAVITY\" tune=\"0 0 0 0 0 0\"/>"
    "<ipColorStrtg name=\"MONOCHROME\" tune=\"255 160 40 1 0 0\"/>"
    "</SyntaxUnits><Total iOnesJetNum=\"10\" iTicPass=\"0\" iBlendMode=\"0\"/>"
    "<AnimationStrtg LabelRes=\"SPARK\"/></ParticleFx>";

// The game's pop bursts: five spinning discs a burst that shrink through four
// frames and fade out; a burst every ten ticks.
constexpr const char* kPopScript =
    "<ParticleFx><SyntaxUnits>"
    "<ipAlphaStrtg name=\"LINEALALPHA\" tune=\"40 160 255 230 160 0\"/>"
    "<ipScaleStrtg name=\"LINEALSCALE\" tune=\"30 200 150 120 70 30\"/>"
    "<ipAgeStrtg name=\"LINEALAGE\" tune=\"64 192 16 20 24 18\"/>"
    "<ipJtShStrtgBeg name=\"CIRCLE\" tune=\"6 8 6 0 0 0\"/>"
    "<ipJtShStrtgEnd name=\"CIRCLE\" tune=\"42 24 6 30 0 0\"/>"
    "<ipMainMvmntStrtg name=\"LINEMVMNT\" tune=\"0 0 0 0 0 0\"/>"
    "</SyntaxUnits><Total iOnesJetNum=\"5\" iTicPass=\"9\" iLetRndRotation=\"1\" iBlendMode=\"0\"/>"
    "<AnimationStrtg LabelRes=\"SPARK\" NumOfFrames=\"4\" iClipType=\"15\"/></ParticleFx>";

struct Screen {
  // One emitter of the script at each of the places.
  explicit Screen(const char* script = kScript, int emitters = 1, int side = 24)
      : folder(std::filesystem::temp_directory_path() /
               ("bench_particles_" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(folder / "Particles/scrpt");
    std::string text = script;
    UnscrambleBytes(text.data(), nullptr, text.size(), 219);
    std::ofstream(folder / "Particles/scrpt/ptclfx_0.prt", std::ios::binary) << text;
    // Four frames, each a disc a little smaller than the last.
    const int r = side / 2;
    for (int f = 0; f < 4; ++f) {
      const int slot =
          store->PutImage(static_cast<int16_t>(side), static_cast<int16_t>(side), 0, 2, nullptr, nullptr, -1);
      GImage* spark = store->GetSlots()->GetImage(slot);
      if (f == 0) spark->SetName("SPARK");
      const int r2 = (r - f) * (r - f);
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          const int d = (x - r) * (x - r) + (y - r) * (y - r);
          spark->GetPlane()[y * side + x] = static_cast<uint8_t>(d >= r2 ? 255 : d * 255 / r2);
          std::fill_n(spark->GetPixels() + y * spark->GetPitch() + x * 3, 3,
                      static_cast<uint8_t>(230 - 20 * f));
        }
      }
    }
    layer.AttachSurface(surface.get(), store.get(), sprites.get(), dirty.get());
    layer.fill = 1;
    layer.fillColour = 0x102030;
    system.Init(store.get(), (folder.string() + "/").c_str());
    system.AttachToLayer(&layer);
    for (int i = 0; i < emitters; ++i) {
      GParticleEmitter* emitter = system.StartEffect(0, -1, -1);
      emitter->SetPosition(static_cast<int16_t>(kWidth / 2 - 280 + 560 * i / std::max(emitters - 1, 1)),
                           static_cast<int16_t>(kHeight / 2 - 60 + 120 * (i % 2)));
      emitter->Start(i, 2000000000);
    }
    GRect all(0, 0, kWidth - 1, kHeight - 1);
    layer.Render(all, 1, 0);
    for (int i = 0; i < 60; ++i) Frame(true);
  }
  ~Screen() { std::filesystem::remove_all(folder); }

  void Frame(bool draw) {
    system.Update();
    if (!draw) return;
    GRect rect;
    layer.Render(rect, 0, 0);
  }

  const std::filesystem::path folder;
  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(4)};
  std::unique_ptr<GDibSurface> surface{GDibSurface::Create(kWidth, kHeight, 24)};
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(200)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(2000)};
  GSpriteLayer layer;
  GParticleSystem system;
};

void FullPool(benchmark::State& state, bool draw) {
  Screen screen;
  for (auto _ : state) screen.Frame(draw);
  if (screen.system.ActiveCount() != GParticleSystem::kParticleCount)
    state.SkipWithError(("pool holds " + std::to_string(screen.system.ActiveCount())).c_str());
  state.SetItemsProcessed(state.iterations() * GParticleSystem::kParticleCount);
}

void BM_FullPoolSteppedAndDrawn(benchmark::State& state) { FullPool(state, true); }
void BM_FullPoolSteppedOnly(benchmark::State& state) { FullPool(state, false); }

BENCHMARK(BM_FullPoolSteppedAndDrawn);
BENCHMARK(BM_FullPoolSteppedOnly);

// Eight pops going on at once, about 80 particles, 32 x 32 discs.
void PopBursts(benchmark::State& state, bool draw) {
  Screen screen(kPopScript, 8, 32);
  int live = 0;
  for (auto _ : state) {
    screen.Frame(draw);
    live += screen.system.ActiveCount();
  }
  state.SetItemsProcessed(live);
}

void BM_PopBurstsSteppedAndDrawn(benchmark::State& state) { PopBursts(state, true); }
void BM_PopBurstsSteppedOnly(benchmark::State& state) { PopBursts(state, false); }

BENCHMARK(BM_PopBurstsSteppedAndDrawn);
BENCHMARK(BM_PopBurstsSteppedOnly);

}  // namespace

BENCHMARK_MAIN();
