// A game screen's particles at 800x600: a pop burst that keeps the whole pool
// of 100 particles alive, stepped and drawn through the sprite layer every
// frame, and stepped alone to show what the drawing costs.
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

struct Screen {
  Screen()
      : folder(std::filesystem::temp_directory_path() /
               ("bench_particles_" + std::to_string(std::random_device()()))) {
    std::filesystem::create_directories(folder / "Particles/scrpt");
    std::string text = kScript;
    UnscrambleBytes(text.data(), nullptr, text.size(), 219);
    std::ofstream(folder / "Particles/scrpt/ptclfx_0.prt", std::ios::binary) << text;
    const int slot = store->PutImage(24, 24, 0, 2, nullptr, nullptr, -1);
    GImage* spark = store->GetSlots()->GetImage(slot);
    spark->SetName("SPARK");
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const int d = (x - 12) * (x - 12) + (y - 12) * (y - 12);
        spark->GetPlane()[y * 24 + x] = static_cast<uint8_t>(d >= 144 ? 255 : d * 255 / 144);
        std::fill_n(spark->GetPixels() + y * spark->GetPitch() + x * 3, 3, uint8_t{230});
      }
    }
    layer.AttachSurface(surface.get(), store.get(), sprites.get(), dirty.get());
    layer.fill = 1;
    layer.fillColour = 0x102030;
    system.Init(store.get(), (folder.string() + "/").c_str());
    system.AttachToLayer(&layer);
    GParticleEmitter* emitter = system.StartEffect(0, -1, -1);
    emitter->SetPosition(kWidth / 2, kHeight / 2);
    emitter->Start(0, 2000000000);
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

}  // namespace

BENCHMARK_MAIN();
