// A recorded game replayed from its shot log ends with the same field, score
// and level as the game that was recorded, bit for bit.
//
// The expectation is a fixture made by our own code: the scripted game below
// is played with recording on, and its shot log and its end (the field state
// string, the score, the level) are written to fixtures/replay_solo.txt. To
// make it again after a deliberate change of the rules, run this suite with
// QUORVEL_UPDATE_FIXTURES=1 in the environment and commit the new file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/GameFixtures.h"

namespace {

using game_test::FieldRig;

const std::string kFixture = std::string(QUORVEL_SOURCE_DIR) + "/tests/game/fixtures/replay_solo.txt";

struct GameEnd {
  std::string state;
  int score;
  int level;
};

// Ten rows of ten cells, four full rows of four colours to begin with.
void SetUpLevels(FieldRig& rig) {
  rig.AddLevel(rig.config.soloLevels, {0, 1, 2, 3}, /*addCoef=*/4, /*lines=*/4);
  rig.AddLevel(rig.config.soloLevels, {0, 1, 2, 3, 4}, 4, 5);
}

void StartLevel(FieldRig& rig, GShotLog* log, int replay) {
  rig.field.SetShotLog(log);
  rig.field.SetReplay(replay);
  rig.field.SetLevel(0);
  rig.field.SetSeed(12345);
  rig.field.SetState(fsSoloStart);
}

bool Finished(const GField& field) { return field.GetState() == fsComplete || field.GetState() == fsFailed; }

GameEnd EndOf(FieldRig& rig) {
  EXPECT_TRUE(rig.RunUntilSettled());
  rig.Frame();  // the frame in which a complete level raises its index
  return {rig.field.SaveState().Narrow(), rig.field.GetScore(), rig.field.GetLevel()};
}

// The player of the scripted game waits 15 frames once the field is ready,
// then aims at the lowest bubble of the gun's colour (straight up when there
// is none), kShots times or until the level ends.
GFixedPos ChooseAim(const GField& field) {
  const int colour = field.gun.GetCurrent()->GetColour();
  for (int cell = field.grid.GetCellCount() - 1; cell >= 0; --cell) {
    const GBall* ball = field.grid.CellAt(cell);
    if (ball != nullptr && ball->GetColour() == colour) return field.grid.CellCentre(cell);
  }
  return {field.gun.gunX, GFixed::FromInt(40)};
}

constexpr int kShots = 12;

GameEnd PlayScriptedGame(GShotLog* log) {
  FieldRig rig(10, 10);
  SetUpLevels(rig);
  StartLevel(rig, log, 0);
  for (int shot = 0; shot < kShots && !Finished(rig.field); ++shot) {
    EXPECT_TRUE(rig.RunUntilSettled());
    if (Finished(rig.field)) break;
    for (int frame = 0; frame < 15; ++frame) rig.Frame();
    const GFixedPos aim = ChooseAim(rig.field);
    rig.field.Shoot(static_cast<int16_t>(aim.x.ToInt()), static_cast<int16_t>(aim.y.ToInt()), -1, -1);
    rig.Frame();
  }
  return EndOf(rig);
}

GameEnd Replay(const std::string& text) {
  GShotLog log;
  log.Parse(text.c_str());
  FieldRig rig(10, 10);
  SetUpLevels(rig);
  StartLevel(rig, &log, 1);
  for (int n = 0; n < 20000; ++n) {
    if (Finished(rig.field) || (rig.field.GetState() == fsReady && rig.field.replayRecord == nullptr)) break;
    rig.Frame();
  }
  return EndOf(rig);
}

std::map<std::string, std::string> ReadFixture() {
  std::map<std::string, std::string> values;
  std::ifstream in(kFixture);
  std::string line;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

void WriteFixture(const std::string& logText, const GameEnd& end) {
  std::ofstream out(kFixture);
  out << "# Made by tests/game/field/replay_test.cpp (QUORVEL_UPDATE_FIXTURES=1): a scripted solo game.\n"
      << "log=" << logText << "\nstate=" << end.state << "\nscore=" << end.score << "\nlevel=" << end.level
      << "\n";
}

std::string BuildText(const GShotLog& log) {
  std::unique_ptr<char[]> text(log.Build());
  return text.get();
}

TEST(Replay, RecordedGameMatchesTheStoredLogAndEnd) {
  GShotLog log;
  const GameEnd end = PlayScriptedGame(&log);
  const std::string text = BuildText(log);
  if (std::getenv("QUORVEL_UPDATE_FIXTURES") != nullptr) WriteFixture(text, end);
  auto stored = ReadFixture();
  ASSERT_FALSE(stored["log"].empty()) << kFixture;
  EXPECT_GE(log.Count(), 8);
  EXPECT_EQ(text, stored["log"]);
  EXPECT_EQ(end.state, stored["state"]);
  EXPECT_EQ(std::to_string(end.score), stored["score"]);
  EXPECT_EQ(std::to_string(end.level), stored["level"]);
}

TEST(Replay, StoredLogReplaysToTheStoredEnd) {
  auto stored = ReadFixture();
  ASSERT_FALSE(stored["log"].empty()) << kFixture;
  const GameEnd end = Replay(stored["log"]);
  EXPECT_EQ(end.state, stored["state"]);
  EXPECT_EQ(std::to_string(end.score), stored["score"]);
  EXPECT_EQ(std::to_string(end.level), stored["level"]);
  EXPECT_GT(end.score, 0);
}

// On a field placed at (100, 30) with two log units per pixel, each shot is
// logged at (x - 100) * 2, (y - 30) * 2, and the replay on such a field aims
// every shot at the very pixel that was clicked, no earlier than its logged
// time after the field became ready (and in the first frame at that time),
// and ends where the recorded game ended.
TEST(Replay, ShiftedAndScaledFieldLogsAndReplaysInLogCoordinates) {
  constexpr int kX = 100, kY = 30, kScale = 2;
  struct Click {
    int x, y;
  };
  std::vector<Click> clicks;
  GShotLog recorded;
  GameEnd recordedEnd;
  {
    FieldRig rig(10, 10, kX, kY, kScale);
    SetUpLevels(rig);
    StartLevel(rig, &recorded, 0);
    for (int shot = 0; shot < kShots && !Finished(rig.field); ++shot) {
      ASSERT_TRUE(rig.RunUntilSettled());
      if (Finished(rig.field)) break;
      for (int frame = 0; frame < 15 + 7 * shot; ++frame) rig.Frame();
      const GFixedPos aim = ChooseAim(rig.field);
      clicks.push_back({aim.x.ToInt(), aim.y.ToInt()});
      rig.field.Shoot(static_cast<int16_t>(clicks.back().x), static_cast<int16_t>(clicks.back().y), -1, -1);
      rig.Frame();
    }
    recordedEnd = EndOf(rig);
  }
  ASSERT_GE(recorded.Count(), 6);
  ASSERT_EQ(recorded.Count(), static_cast<int>(clicks.size()));
  for (int i = 0; i < recorded.Count(); ++i) {
    SCOPED_TRACE(testing::Message() << "shot " << i);
    EXPECT_EQ(recorded.At(i)->x, (clicks[i].x - kX) * kScale);
    EXPECT_EQ(recorded.At(i)->y, (clicks[i].y - kY) * kScale);
  }

  GShotLog log;
  log.Parse(BuildText(recorded).c_str());
  FieldRig rig(10, 10, kX, kY, kScale);
  SetUpLevels(rig);
  StartLevel(rig, &log, 1);
  int now = 0, readyAt = 0, fired = 0;
  size_t reportsSeen = 0;
  for (int n = 0; n < 20000; ++n) {
    if (Finished(rig.field) || (rig.field.GetState() == fsReady && rig.field.replayRecord == nullptr)) break;
    const uint8_t before = rig.field.GetState();
    rig.Frame();
    now += 30;
    for (; reportsSeen < rig.reports.lines.size(); ++reportsSeen)
      if (rig.reports.lines[reportsSeen].rfind("Replay", 0) == 0) readyAt = now;
    if (before == fsFlying || rig.field.GetState() != fsFlying) continue;
    SCOPED_TRACE(testing::Message() << "replayed shot " << fired);
    ASSERT_LT(fired, log.Count());
    const int due = log.At(fired)->time;
    EXPECT_GE(now - readyAt, due);
    EXPECT_LT(now - readyAt, due + 30);
    EXPECT_EQ(rig.field.gun.aimX, GFixed::FromInt(clicks[fired].x));
    EXPECT_EQ(rig.field.gun.aimY, GFixed::FromInt(clicks[fired].y));
    ++fired;
  }
  EXPECT_EQ(fired, log.Count());
  const GameEnd end = EndOf(rig);
  EXPECT_EQ(end.state, recordedEnd.state);
  EXPECT_EQ(end.score, recordedEnd.score);
  EXPECT_EQ(end.level, recordedEnd.level);
}

}  // namespace
