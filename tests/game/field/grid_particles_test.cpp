// Finished bubbles burst into particle effects, and a field waits for the
// bursts before it reports the end of a level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/GameFixtures.h"
#include "game/particles/GParticleEmitter.h"
#include "game/particles/GParticleSystem.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "tests/game/ParticleFixtures.h"
#include "tests/graphics/LayerSurfaces.h"

namespace {

using game_test::FieldRig;
using game_test::GridRig;
using game_test::Rows;
using game_test::StateText;

// Two particle systems on one layer with a script for every colour's burst
// (effects 0..5) and for the shadow burst (19): each emits one particle of a
// life of 100 updates.
struct Bursts {
  Bursts() {
    scripts.AddImage("SPARK", 3, 3, 0xFFFFFF);
    const std::string life = particletest::Strategy("ipAgeStrtg", "LINEALAGE", "64 192 100 100 100 100");
    for (int effect : {0, 1, 2, 3, 4, 5, 19})
      scripts.Write(effect, particletest::Script(life, "iTicPass=\"-1\"", "LabelRes=\"SPARK\""));
    layer.AttachSurface(surface.get(), scripts.store.get(), sprites.get(), dirty.get());
    for (GParticleSystem* system : {&a, &b}) {
      system->Init(scripts.store.get(), particletest::kFolder);
      system->AttachToLayer(&layer);
    }
  }
  ~Bursts() {
    a.DetachFromLayer(&layer);
    b.DetachFromLayer(&layer);
  }
  void Update() {
    a.Update();
    b.Update();
  }
  particletest::Scripts scripts;
  layertest::SurfacePtr surface = layertest::MakeSurface(320, 240, 0);
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(1000)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(1000)};
  GSpriteLayer layer;
  GParticleSystem a, b;
};

// Each popped bubble starts its colour's burst where it was drawn, and the
// shadow burst with the same jets 10 pixels right of and 30 below it.
TEST(GridParticles, PoppedBubblesBurstWhereTheyWereDrawn) {
  Bursts bursts;
  GridRig rig({"ccc.", "....", "....", "...."});
  rig.grid.Init(&rig.factory, &rig.bag, &rig.config, &rig.lattice, &bursts.a, &bursts.b, &rig.effects);
  rig.Load({"ccc.", "....", "....", "...."});
  rig.grid.SetLandingCell(0);
  rig.grid.SetState(gsPop);
  rig.grid.Update();
  ASSERT_EQ(bursts.a.EmitterCount(), 3);
  ASSERT_EQ(bursts.b.EmitterCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const GFixedPos centre = rig.grid.CellCentre(i);
    const GParticleEmitter* burst = bursts.a.EmitterAt(i);
    const GParticleEmitter* shadow = bursts.b.EmitterAt(i);
    EXPECT_EQ(burst->baseX, centre.x.ToInt());
    EXPECT_EQ(burst->baseY, centre.y.ToInt());
    EXPECT_EQ(shadow->baseX, centre.x.ToInt() + 10);
    EXPECT_EQ(shadow->baseY, centre.y.ToInt() + 30);
    EXPECT_EQ(shadow->GetJetSeed(), burst->GetJetSeed());
  }
}

// The bursts of an earlier shot still fly when the last shot clears the
// grid: the completion is reported once no particle is left, and the level
// is raised once.
TEST(GridParticles, CompletionWaitsForLiveParticles) {
  Bursts bursts;
  FieldRig rig(6, 8);
  rig.field.Init(nullptr, &rig.pool, &rig.config, &rig.reports, &bursts.a, &bursts.b, &rig.effects);
  rig.AddLevel(rig.config.soloLevels, {0, 1});
  const Rows empty(7, "......");
  Rows cells = {"aabb.."};
  cells.insert(cells.end(), empty.begin(), empty.end());
  rig.Start(0, 0, StateText(2, 3, 'b', 'a', cells));
  const auto frame = [&] {
    rig.Frame();
    bursts.Update();
  };
  rig.field.Shoot(94, 60, 0, 4);  // pops the three b's; a line of a's comes in
  for (int n = 0; n < 100 && rig.field.GetState() != fsReady; ++n) frame();
  ASSERT_EQ(rig.Grid()[0], "aaaaaa");
  rig.field.Shoot(94, 60, 1, 2);  // pops every a
  int framesWaiting = 0;
  for (int n = 0; n < 300 && rig.reports.lines.back().rfind("Complete", 0) != 0; ++n) {
    frame();
    if (rig.field.GetState() == fsComplete && rig.reports.lines.back().rfind("Complete", 0) != 0)
      ++framesWaiting;
  }
  EXPECT_EQ(rig.reports.lines.back(), "Complete 0");
  EXPECT_GT(framesWaiting, 10);
  EXPECT_EQ(bursts.a.ActiveCount(), 0);
  EXPECT_EQ(rig.field.GetLevel(), 1);
}

}  // namespace
