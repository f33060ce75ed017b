// The game core's per-frame work on the default 10 x 10 field: a frame of a
// field waiting for a shot (the whole lattice stepped), the lattice while
// every node wobbles, and tracing one shot's path with wall bounces; and
// making a new bubble with its two animations, which every new line and
// every reload does.
#include <benchmark/benchmark.h>

#include <string>

#include "base/data/GXmlDataset.h"
#include "game/field/GField.h"
#include "game/config/GGameConfig.h"
#include "game/balls/GSpritePool.h"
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

// An animation the size of a skin's: four clips of twelve frames, each with
// its start and end labels and the loops of the holding clips.
std::string BubbleAnimationText() {
  std::string text = "<Frames Speed=\"100\">";
  const char* clips[] = {"stAppear", "stDefault", "stHighlight", "stDropDown"};
  for (const char* clip : clips) {
    for (int f = 0; f < 12; ++f) {
      text += "<Frame Bitmap=\"" + std::to_string(f) + "\" Alpha=\"" + std::to_string(255 - f) + "\" Y=\"" +
              std::to_string(f) + "\"";
      if (f == 0) text += std::string(" KeyFrame=\"") + clip + "\" Action=\"acNone\"";
      if (f == 11)
        text +=
            std::string(" KeyFrame=\"") + clip + "End\" Action=\"acMoveToKeyFrame\" Param1=\"" + clip + "\"";
      text += "/>";
    }
  }
  return text + "</Frames>";
}

void BM_NewBubble(benchmark::State& state) {
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  const GWideString text(BubbleAnimationText().c_str());
  for (auto*& animation : config.bubbleAnimations) {
    animation = new GXmlDataset;
    animation->LoadFromText(text);
  }
  config.shadowAnimation = new GXmlDataset;
  config.shadowAnimation->LoadFromText(text);
  GSpritePool pool;
  const int16_t counts[2] = {4, 4};
  pool.Create(2, counts);
  GBallFactory factory;
  factory.Init(nullptr, &config, &pool);
  int16_t colour = 0;
  for (auto _ : state) {
    GBall* ball = factory.Create(colour);
    benchmark::DoNotOptimize(ball);
    delete ball;
    colour = static_cast<int16_t>((colour + 1) % 6);
  }
}
BENCHMARK(BM_NewBubble);

}  // namespace

BENCHMARK_MAIN();
