// The game core's per-frame work on the default 10 x 10 field: a frame of a
// field waiting for a shot (the whole lattice stepped), the lattice while
// every node wobbles, and tracing one shot's path with wall bounces.
#include <benchmark/benchmark.h>

#include "game/GField.h"
#include "game/GGameConfig.h"
#include "game/GSpritePool.h"
#include "host/test/w32test.h"

namespace {

struct Game {
  Game() {
    w32test::UseVirtualClock();
    config.SetDefaultConstants(nullptr);
    config.ApplyFileConstants(config.Constants());
    GLevelInfo* level = new GLevelInfo;
    for (int32_t colour : {0, 1, 2, 3, 4}) level->colors.Append(colour);
    level->lines = 8;
    config.soloLevels.Append(level);
    field.Init(nullptr, &pool, &config, nullptr, nullptr, nullptr, nullptr);
    field.SetLevel(0);
    field.SetState(fsSoloStart);
    for (int n = 0; n < 100 && field.GetState() != fsReady; ++n) field.Update();
  }
  GGameConfig config;
  GSpritePool pool;
  GField field;
};

void BM_ReadyFrame(benchmark::State& state) {
  Game game;
  for (auto _ : state) game.field.Update();
}
BENCHMARK(BM_ReadyFrame);

void BM_WobblingLattice(benchmark::State& state) {
  Game game;
  GFieldLattice& lattice = game.field.lattice;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= 8; ++i)
      for (int j = 1; j <= 10; ++j)
        lattice.Node(i, j)->velocity = {GFixed::FromRaw(300), GFixed::FromRaw(-200)};
    state.ResumeTiming();
    lattice.Step(nullptr, GFixed::FromInt(4), 0);
  }
}
BENCHMARK(BM_WobblingLattice);

void BM_TraceShot(benchmark::State& state) {
  Game game;
  GGun& gun = game.field.gun;
  for (auto _ : state) {
    gun.SetAim(GFixed::FromInt(-400), GFixed::FromInt(420));
    gun.SetState(gnFlying);
    benchmark::DoNotOptimize(gun.GetLandingCell());
  }
}
BENCHMARK(BM_TraceShot);

}  // namespace

BENCHMARK_MAIN();
