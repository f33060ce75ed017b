// Particle scripts as a user could edit them: any text (scrambled as the game
// stores it) is either refused or read into an effect, which then plays for a
// while in a particle system drawn on a small screen, whatever numbers it
// holds.
#include <cstdint>
#include <cstdlib>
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
#include "host/test/w32test.h"

namespace {

constexpr int kTicks = 40;

// A particles folder of its own, removed when the process ends, with the
// images a script may name: SPARK and SPARK2 (particles), SHAPE (a shape),
// INDEXED (8-bit values drawn through a palette).
struct World {
  World()
      : folder(std::filesystem::temp_directory_path() /
               ("fuzz_particle_" + std::to_string(std::random_device()()))) {
    setenv("QUORVEL_HEADLESS", "1", 1);
    std::filesystem::create_directories(folder / "Particles/scrpt");
    store.reset(GBitmapStore::CreateEmpty(8));
    const struct {
      const char* name;
      uint8_t type;
    } images[] = {{"SPARK", 2}, {"SPARK2", 2}, {"SHAPE", 2}, {"INDEXED", 12}};
    for (const auto& [name, type] : images) {
      const int slot = store->PutImage(5, 5, 0, type, nullptr, nullptr, -1);
      GImage* image = store->GetSlots()->GetImage(slot);
      image->SetName(name);
      for (int i = 0; i < 25 && image->GetPlane() != nullptr; ++i)
        image->GetPlane()[i] = static_cast<uint8_t>(i * 11);
    }
    surface.reset(GDibSurface::Create(64, 48, 24));
  }
  ~World() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  const std::filesystem::path folder;
  std::unique_ptr<GBitmapStore> store;
  std::unique_ptr<GDibSurface> surface;
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer scripts only repeat what short ones reach, more slowly.
  if (size > 8192) return 0;
  World& world = TheWorld();
  w32test::ResetMessageBoxes();
  std::string text(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(text.data(), nullptr, text.size(), 219);
  std::ofstream(world.folder / "Particles/scrpt/ptclfx_1.prt", std::ios::binary | std::ios::trunc) << text;

  std::unique_ptr<GSpriteList> sprites(GSpriteList::Create(200));
  std::unique_ptr<GDirtyRectList> dirty(GDirtyRectList::Create(200));
  GSpriteLayer layer;
  layer.AttachSurface(world.surface.get(), world.store.get(), sprites.get(), dirty.get());
  GParticleSystem system;
  system.Init(world.store.get(), (world.folder.string() + "/").c_str());
  system.AttachToLayer(&layer);
  GParticleEmitter* emitter = system.StartEffect(1, -1, 1);
  if (emitter == nullptr) return 0;
  emitter->SeedJets(static_cast<int>(size));
  emitter->SetPosition(32, 24);
  emitter->Start(1, kTicks / 2);
  GRect rect(0, 0, 63, 47);
  layer.Render(rect, 1, 0);
  for (int tick = 0; tick < kTicks; ++tick) {
    system.Update();
    if (system.ActiveCount() + system.FreeCount() != GParticleSystem::kParticleCount) std::abort();
    layer.Render(rect, 0, 0);
  }
  return 0;
}
