#pragma once
// Small hand-made fields in text form for the game-core tests: one string per
// grid row, '.' for an empty cell and 'a'..'f' for the colours 0..5.

#include <string>
#include <vector>

#include "game/balls/GBall.h"
#include "game/field/GBallGrid.h"
#include "game/balls/GColorBag.h"
#include "game/field/GEffectPlayer.h"
#include "game/field/GFieldLattice.h"
#include "game/config/GGameConfig.h"

namespace game_test {

using Rows = std::vector<std::string>;

// A length in whole pixels, as the field's geometry is given.
inline GFixed Px(int value) { return GFixed::FromInt(value); }

// A configuration of the default geometry with W x H cells.
inline void SetUpConfig(GGameConfig& config, int width, int height) {
  config.SetDefaultConstants(nullptr);
  GFieldConstants file = config.Constants();
  file.fieldWidth = static_cast<int16_t>(width);
  file.fieldHeight = static_cast<int16_t>(height);
  config.ApplyFileConstants(file);
}

inline std::string CellText(const GBall* ball) {
  return ball == nullptr ? "." : std::string(1, static_cast<char>('a' + ball->GetColour()));
}

inline Rows GridRows(const GBallGrid& grid) {
  Rows rows;
  for (int r = 0; r < grid.GetHeight(); ++r) {
    std::string row;
    for (int c = 0; c < grid.GetWidth(); ++c) row += CellText(grid.CellAt(grid.CellIndex(r, c)));
    rows.push_back(row);
  }
  return rows;
}

// Records the effects played, in order.
class EffectLog : public GEffectPlayer {
 public:
  int Play(int eventId) override {
    events.push_back(eventId);
    return 1;
  }
  int CountOf(int eventId) const {
    int n = 0;
    for (int e : events) n += e == eventId;
    return n;
  }
  std::vector<int> events;
};

// A grid with its lattice, bag and factory, sized and filled from rows.
struct GridRig {
  explicit GridRig(const Rows& rows, bool withLattice = true) {
    SetUpConfig(config, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    const GFieldConstants& c = config.Constants();
    const GFixed radius = GFixed::FromInt(c.cellRadius);
    lattice.Build(c.fieldX + radius, c.fieldY + radius, c.cellWidth, c.cellHeight, c.fieldWidth,
                  c.fieldHeight, &config);
    factory.Init(nullptr, &config, nullptr);
    grid.Init(&factory, &bag, &config, withLattice ? &lattice : nullptr, nullptr, nullptr, &effects);
    grid.SetOrigin(c.fieldX, c.fieldY);
    Load(rows);
  }
  void Load(const Rows& rows) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
        if (rows[r][c] != '.')
          grid.Place(grid.CellIndex(r, c), factory.Create(static_cast<int16_t>(rows[r][c] - 'a')));
  }
  // Updates until the grid is idle again; the number of updates.
  int RunToIdle(int limit = 500) {
    int n = 0;
    do {
      grid.Update();
      ++n;
    } while (grid.GetState() != gsIdle && n < limit);
    return n;
  }
  // Deals only the given colour from now on.
  void DealOnly(int32_t colour) { bag.Fill(1, &colour); }

  GGameConfig config;
  GFieldLattice lattice;
  GColorBag bag;
  GBallFactory factory;
  GBallGrid grid;
  EffectLog effects;
};

}  // namespace game_test

#include "game/field/GField.h"
#include "game/field/GFieldListener.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "host/test/w32test.h"

namespace game_test {

// Writes every report of a field as one line of text, in order.
class ReportLog : public GFieldListener {
 public:
  void OnShotsLeftChanged(int16_t n) override { Add("ShotsLeft " + std::to_string(n)); }
  void OnShotsPerLineChanged(int16_t n) override { Add("ShotsPerLine " + std::to_string(n)); }
  void OnLevelChanged(int32_t n) override { Add("Level " + std::to_string(n)); }
  void OnScoreChanged(int32_t n) override { Add("Score " + std::to_string(n)); }
  void OnLevelComplete(int32_t n) override { Add("Complete " + std::to_string(n)); }
  void OnLevelFailed() override { Add("Failed"); }
  void OnLevelStarted() override { Add("Started"); }
  void OnReplayShotReady(GShotRecord* r) override {
    Add(r == nullptr ? "Replay none" : "Replay " + std::to_string(r->time));
  }
  void Add(const std::string& line) { lines.push_back(line); }
  std::vector<std::string> lines;
};

// A resumable field state: the two shot counters, the gun's two colours
// ('.' for none) and the cells row by row.
inline GWideString StateText(int shotsLeft, int shotsPerLine, char gun1, char gun2, const Rows& rows) {
  std::string s;
  s += static_cast<char>('a' + shotsLeft);
  s += static_cast<char>('a' + shotsPerLine);
  s += gun1 == '.' ? '`' : gun1;
  s += gun2 == '.' ? '`' : gun2;
  for (const std::string& row : rows)
    for (char c : row) s += c == '.' ? '`' : c;
  return GWideString(s.c_str());
}

// A field of W x H cells with its pool, listener and effect log, on the
// virtual clock: every frame is 30 ms.
struct FieldRig {
  FieldRig(int width, int height) : FieldRig(width, height, 0, 0, 1) {}
  // A field placed at (fieldX, fieldY) whose shot log counts `scale` log
  // units per pixel.
  FieldRig(int width, int height, int fieldX, int fieldY, int scale) {
    w32test::UseVirtualClock();
    SetUpConfig(config, width, height);
    GFieldConstants placed = config.Constants();
    placed.fieldX = GFixed::FromInt(fieldX);
    placed.fieldY = GFixed::FromInt(fieldY);
    placed.scale = GFixed::FromInt(scale);
    config.ApplyFileConstants(placed);
    const int16_t counts[2] = {8, 8};
    pool.Create(2, counts);
    field.Init(nullptr, &pool, &config, &reports, nullptr, nullptr, &effects);
  }
  ~FieldRig() { w32test::UseRealClock(); }

  GLevelInfo* AddLevel(GArray<GLevelInfo*>& list, std::vector<int32_t> colours, int addCoef = 5,
                       int lines = 0, std::vector<int32_t> layout = {}) {
    GLevelInfo* info = new GLevelInfo;
    for (int32_t c : colours) info->colors.Append(c);
    for (int32_t v : layout) info->layout.Append(v);
    info->addCoef = static_cast<int16_t>(addCoef);
    info->lines = static_cast<int16_t>(lines);
    list.Append(info);
    return info;
  }
  // Starts a level (solo mode 0, duel mode 1), resumed from the state text
  // when one is given, and runs it until it is ready.
  void Start(int mode, int level, const GWideString& state = GWideString(), uint32_t seed = 1) {
    field.SetLevel(static_cast<int16_t>(level));
    field.SetSeed(seed);
    field.SetSavedState(state);
    field.SetState(mode == 0 ? fsSoloStart : fsDuelStart);
    RunUntilSettled();
  }
  void Frame() {
    w32test::Advance(30);
    field.Update();
  }
  // Frames until the field waits for a shot, or has completed or lost the
  // level (and the grid has settled); false when it never does.
  bool RunUntilSettled(int limit = 2000) {
    for (int n = 0; n < limit; ++n) {
      const uint8_t s = field.GetState();
      if (s == fsReady || ((s == fsComplete || s == fsFailed) && field.grid.GetState() != gsBurstAll))
        return true;
      Frame();
    }
    return false;
  }
  // A shot straight up whose landing cell is forced, as a replay forces it.
  void ShootInto(int row, int column) {
    field.Shoot(static_cast<int16_t>(config.Constants().gunX.ToInt()), 60, static_cast<int16_t>(row),
                static_cast<int16_t>(column));
    RunUntilSettled();
  }
  Rows Grid() const { return GridRows(field.grid); }

  GGameConfig config;
  GSpritePool pool;
  ReportLog reports;
  EffectLog effects;
  GField field;
};

}  // namespace game_test
