#pragma once
// Small hand-made fields in text form for the game-core tests: one string per
// grid row, '.' for an empty cell and 'a'..'f' for the colours 0..5.

#include <string>
#include <vector>

#include "game/GBall.h"
#include "game/GBallGrid.h"
#include "game/GColorBag.h"
#include "game/GEffectPlayer.h"
#include "game/GFieldLattice.h"
#include "game/GGameConfig.h"

namespace game_test {

using Rows = std::vector<std::string>;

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
        if (rows[r][c] != '.') grid.Place(grid.CellIndex(r, c), factory.Create(static_cast<int16_t>(rows[r][c] - 'a')));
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
