// Records the how-to-play demo: a scripted player plays the demo field (the
// default level the game deals without a level record, seed 0) on the game
// core, headless, and its shots are written as the shot log the how-to-play
// screen replays:
//
//   qhtp FIELD.xml OUT.dat
//
// The log is then replayed on a fresh field, as the screen replays it, and
// must meet what the screen's pages wait for: at least 10 shots; a score
// above 0 at the 5th, 7th and 11th score report (one at set-up, one after
// each shot); and at least 200 frames, with a margin, between the 7th and
// the 11th. Exit status: 0 written, 1 failed, 2 wrong arguments.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/GField.h"
#include "game/GFieldListener.h"
#include "game/GGameConfig.h"
#include "game/GShotLog.h"
#include "game/GSpritePool.h"
#include "host/test/w32test_clock.h"
#include "tools/lib/ScriptedPlayer.h"

namespace {

constexpr int kFrameMs = 30;       // the main loop's frame
constexpr int kShots = 12;         // shots recorded
constexpr int kThinkMs = 1400;     // from a ready gun to the shot
constexpr int kPageFrames = 260;   // 200 frames the third page needs, and a margin
constexpr int kFrameLimit = 5000;  // per shot, far beyond any flight and pop

// The score reports of a field and the frame of each.
class Reports : public GFieldListener {
 public:
  void OnShotsLeftChanged(int16_t) override {}
  void OnShotsPerLineChanged(int16_t) override {}
  void OnLevelChanged(int32_t) override {}
  void OnScoreChanged(int32_t score) override { reports.push_back({score, frame}); }
  void OnLevelComplete(int32_t) override {}
  void OnLevelFailed() override {}
  void OnLevelStarted() override {}
  void OnReplayShotReady(GShotRecord* record) override { exhausted = record == nullptr; }

  struct Report {
    int32_t score;
    int frame;
  };
  std::vector<Report> reports;
  int frame = 0;
  bool exhausted = false;
};

struct Demo {
  explicit Demo(const char* fieldFile) {
    config.SetDefaultConstants(nullptr);
    config.LoadConstants(fieldFile);
    const int16_t counts[2] = {400, 400};
    pool.Create(2, counts);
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

std::string Record(const char* fieldFile) {
  Demo demo(fieldFile);
  demo.field.SetState(fsSoloStart);
  play::ScriptedPlayer player(demo.field);
  for (int shot = 0; shot < kShots; ++shot) {
    if (!demo.RunUntilSettled() || demo.field.GetState() != fsReady) break;
    for (int waited = 0; waited < kThinkMs; waited += kFrameMs) demo.Frame();
    const GFixedPos aim = player.Choose();
    demo.field.Shoot(static_cast<int16_t>(aim.x.ToInt()), static_cast<int16_t>(aim.y.ToInt()), -1, -1);
  }
  std::unique_ptr<char[]> text(demo.log.Build());
  return text ? std::string(text.get()) : std::string();
}

// Replays the log as the how-to-play screen does; the problems found.
std::vector<std::string> Check(const char* fieldFile, const std::string& text) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qhtp FIELD.xml OUT.dat\n");
    return 2;
  }
  w32test::UseVirtualClock();
  const std::string text = Record(argv[1]);
  const std::vector<std::string> problems = Check(argv[1], text);
  for (const std::string& problem : problems) std::fprintf(stderr, "qhtp: %s\n", problem.c_str());
  if (!problems.empty()) return 1;
  FILE* out = std::fopen(argv[2], "wb");
  bool ok = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "qhtp: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("qhtp: %zu shots\n", text.size() / 10);
  return 0;
}
