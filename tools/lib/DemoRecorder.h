#pragma once
// The how-to-play demo as the game core plays it, headless: a scripted player
// plays the demo field (the default level the game deals without a level
// record, seed 0) and the field records its shots into a shot log; a recorded
// log can be replayed on a fresh field the way the how-to-play screen replays
// it and checked against what the screen's pages wait for. Needs the virtual
// clock (w32test::UseVirtualClock): every frame moves it on by kFrameMs.

#include <memory>
#include <string>
#include <vector>

#include "base/text/GWideString.h"
#include "game/field/GField.h"
#include "game/field/GFieldListener.h"
#include "game/config/GGameConfig.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "host/test/w32test_clock.h"
#include "tools/lib/ScriptedPlayer.h"

namespace demo {

constexpr int kFrameMs = 30;       // the main loop's frame
constexpr int kShots = 12;         // shots recorded
constexpr int kThinkMs = 1400;     // from a ready gun to the shot
constexpr int kPageFrames = 260;   // 200 frames the third page needs, and a margin
constexpr int kFrameLimit = 5000;  // per shot, far beyond any flight and pop

// The score reports of a field: the score, the frame and the field as the
// report left it.
class Reports : public GFieldListener {
 public:
  void OnShotsLeftChanged(int16_t) override {}
  void OnShotsPerLineChanged(int16_t) override {}
  void OnLevelChanged(int32_t) override {}
  void OnScoreChanged(int32_t score) override {
    reports.push_back({score, frame, field != nullptr ? field->SaveState() : GWideString()});
  }
  void OnLevelComplete(int32_t) override {}
  void OnLevelFailed() override {}
  void OnLevelStarted() override {}
  void OnReplayShotReady(GShotRecord* record) override { exhausted = record == nullptr; }

  struct Report {
    int32_t score;
    int frame;
    GWideString state;
  };
  std::vector<Report> reports;
  const GField* field = nullptr;
  int frame = 0;
  bool exhausted = false;
};

// One demo field on the constants of FIELD.xml.
struct Demo {
  explicit Demo(const char* fieldFile) {
    config.SetDefaultConstants(nullptr);
    config.LoadConstants(fieldFile);
    const int16_t counts[2] = {400, 400};
    pool.Create(2, counts);
    reports.field = &field;
    field.Init(nullptr, &pool, &config, &reports, nullptr, nullptr, nullptr);
    field.SetShotLog(&log);
    field.SetLevel(-1);
    field.SetSeed(0);
  }
  void Frame() {
    w32test::Advance(kFrameMs);
    ++reports.frame;
    field.Update();
  }
  bool Settled() const {
    const uint8_t s = field.GetState();
    return s == fsReady || s == fsComplete || s == fsFailed;
  }
  bool RunUntilSettled() {
    for (int n = 0; n < kFrameLimit; ++n) {
      if (Settled()) return true;
      Frame();
    }
    return false;
  }

  GGameConfig config;
  GSpritePool pool;
  Reports reports;
  GShotLog log;
  GField field;
};

// A recorded demo: the log's text and the score reports of the game.
struct Recording {
  std::string text;
  std::vector<Reports::Report> reports;
};

inline Recording Record(const char* fieldFile) {
  Demo demo(fieldFile);
  demo.field.SetState(fsSoloStart);
  play::ScriptedPlayer player(demo.field);
  for (int shot = 0; shot < kShots; ++shot) {
    if (!demo.RunUntilSettled() || demo.field.GetState() != fsReady) break;
    for (int waited = 0; waited < kThinkMs; waited += kFrameMs) demo.Frame();
    const GFixedPos aim = player.Choose();
    demo.field.Shoot(static_cast<int16_t>(aim.x.ToInt()), static_cast<int16_t>(aim.y.ToInt()), -1, -1);
  }
  demo.RunUntilSettled();
  Recording out;
  std::unique_ptr<char[]> text(demo.log.Build());
  if (text) out.text = text.get();
  out.reports = demo.reports.reports;
  return out;
}

// Replays the log as the how-to-play screen does; the problems found.
inline std::vector<std::string> Check(const char* fieldFile, const std::string& text) {
  std::vector<std::string> problems;
  if (text.size() < 100 || text.size() % 10 != 0 || text.find('\n') != std::string::npos)
    problems.push_back("the log holds " + std::to_string(text.size() / 10) + " shots, not 10 or more");
  Demo demo(fieldFile);
  demo.log.Parse(text.c_str());
  demo.field.SetReplay(1);
  demo.field.SetState(fsSoloStart);
  for (int n = 0; n < kFrameLimit * kShots && !demo.reports.exhausted; ++n) demo.Frame();
  demo.RunUntilSettled();
  const auto& r = demo.reports.reports;
  if (r.size() < 11) {
    problems.push_back("the replay gave " + std::to_string(r.size()) + " score reports, not 11");
    return problems;
  }
  for (size_t report : {5u, 7u, 11u}) {
    if (r[report - 1].score == 0) problems.push_back("score report " + std::to_string(report) + " is 0");
  }
  const int frames = r[10].frame - r[6].frame;
  if (frames < kPageFrames)
    problems.push_back("only " + std::to_string(frames) + " frames between score reports 7 and 11");
  return problems;
}

}  // namespace demo
