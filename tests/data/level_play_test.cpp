// The solo levels of the built data set played by a scripted player on the
// game core, headless: the hardest level of every band of ten can be won,
// and the colour bag never runs dry while the gun waits for a shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "game/balls/GBall.h"
#include "game/field/GField.h"
#include "game/config/GGameConfig.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "host/test/w32test_clock.h"
#include "tests/data/DataTree.h"
#include "tests/game/GameFixtures.h"
#include "tools/lib/ScriptedPlayer.h"

namespace {

using data_test::GameDir;

struct Outcome {
  bool won = false;
  int shots = 0;
  bool bagRanDry = false;
};

class SoloGame {
 public:
  SoloGame() {
    w32test::UseVirtualClock();
    config.SetDefaultConstants(nullptr);
    config.LoadConstants((GameDir() / "800x600/Game/field1.xml").c_str());
    config.LoadLevels((GameDir() / "800x600/Game/levels.xml").c_str());
    const int16_t counts[2] = {400, 400};
    pool.Create(2, counts);
    field.Init(nullptr, &pool, &config, &reports, nullptr, nullptr, &effects);
  }
  ~SoloGame() { w32test::UseRealClock(); }

  bool RunUntilSettled() {
    for (int n = 0; n < 5000; ++n) {
      const uint8_t s = field.GetState();
      if (s == fsReady || s == fsComplete || s == fsFailed) return true;
      w32test::Advance(30);
      field.Update();
    }
    return false;
  }

  Outcome Play(int level, uint32_t seed) {
    Outcome outcome;
    field.SetLevel(static_cast<int16_t>(level));
    field.SetSeed(seed);
    field.ClearSavedState();
    field.SetState(fsSoloStart);
    play::ScriptedPlayer player(field);
    while (RunUntilSettled() && field.GetState() == fsReady && outcome.shots < 400) {
      if (field.bag.GetCount() == 0 || field.gun.GetCurrent() == nullptr) {
        outcome.bagRanDry = true;
        break;
      }
      const GFixedPos aim = player.Choose();
      field.Shoot(static_cast<int16_t>(aim.x.ToInt()), static_cast<int16_t>(aim.y.ToInt()), -1, -1);
      ++outcome.shots;
    }
    outcome.won = field.GetState() == fsComplete;
    return outcome;
  }

  GGameConfig config;
  GSpritePool pool;
  game_test::ReportLog reports;
  game_test::EffectLog effects;
  GField field;
};

TEST(DataLevels, HardestLevelOfEveryBandCanBeWon) {
  SoloGame probe;
  const int levels = probe.config.soloLevels.Count();
  ASSERT_GE(levels, 50);
  for (int level = 9; level < levels; level += 10) {
    SCOPED_TRACE(level + 1);
    int wins = 0, games = 0, firstWin = -1;
    for (uint32_t seed = 1; seed <= 12 && wins < 2; ++seed) {
      SoloGame game;
      const Outcome outcome = game.Play(level, seed * 7919);
      ++games;
      EXPECT_FALSE(outcome.bagRanDry) << "seed " << seed << ": the gun found the colour bag empty";
      if (outcome.won) {
        ++wins;
        if (firstWin < 0) firstWin = outcome.shots;
      }
    }
    std::printf("level %d: %d of %d games won, the first in %d shots\n", level + 1, wins, games, firstWin);
    EXPECT_GE(wins, 1) << "the scripted player never won level " << level + 1;
  }
}

// The how-to-play demo, read by the shot log's own file reader and replayed
// on the demo field as the how-to-play screen replays it (seed 0, no level
// record): the pages move on at the 5th, 7th and 11th score report when the
// score is above 0, the last only 200 frames after the page before began.
TEST(DataLevels, HowToPlayDemoMeetsItsPages) {
  class Scores : public game_test::ReportLog {
   public:
    void OnScoreChanged(int32_t n) override { reports.push_back({n, frame}); }
    void OnReplayShotReady(GShotRecord* r) override { exhausted = r == nullptr; }
    std::vector<std::pair<int32_t, int>> reports;
    int frame = 0;
    bool exhausted = false;
  } scores;
  w32test::UseVirtualClock();
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.LoadConstants((GameDir() / "800x600/Game/field3.xml").c_str());
  GShotLog log;
  ASSERT_EQ(log.LoadFromFile((GameDir() / "800x600/Interface/common_skin/htp.dat").c_str()), 1);
  EXPECT_GE(log.Count(), 10);
  GSpritePool pool;
  const int16_t counts[2] = {400, 400};
  pool.Create(2, counts);
  game_test::EffectLog effects;
  GField field;
  field.Init(nullptr, &pool, &config, &scores, nullptr, nullptr, &effects);
  field.SetShotLog(&log);
  field.SetReplay(1);
  field.SetLevel(-1);
  field.SetSeed(0);
  field.SetState(fsSoloStart);
  for (int n = 0; n < 20000 && !scores.exhausted; ++n) {
    w32test::Advance(30);
    ++scores.frame;
    field.Update();
  }
  w32test::UseRealClock();
  ASSERT_GE(scores.reports.size(), 11u);
  for (size_t report : {5u, 7u, 11u}) EXPECT_GT(scores.reports[report - 1].first, 0) << "report " << report;
  EXPECT_GE(scores.reports[10].second - scores.reports[6].second, 200);
  EXPECT_NE(field.GetState(), fsFailed);
}

}  // namespace
