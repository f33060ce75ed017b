#pragma once
// A scripted player of the game core for the data tools and tests: it plays
// a solo field the way a careful beginner would.

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/balls/GBall.h"
#include "game/field/GField.h"
#include "game/config/GGameConfig.h"

namespace play {

inline double Real(GFixed value) { return value.raw / 256.0; }

// A player that sees the grid and aims at the free cell where the gun's
// bubble does most: the most bubbles popped and dropped, else the largest
// group of its colour built, among the cells that a straight shot or one off
// a side wall reaches. It only chooses the aim point; the caller clicks there
// (not a forced landing), so the flight decides where the bubble sticks.
class ScriptedPlayer {
 public:
  explicit ScriptedPlayer(GField& field) : field_(field), grid_(field.grid) {}

  // The aim point of the next shot.
  GFixedPos Choose() const {
    const int colour = field_.gun.GetCurrent()->GetColour();
    int bestScore = -1;
    Point bestAim{Real(field_.gun.gunX), Real(field_.config->Constants().fieldY)};
    for (int cell = 0; cell < grid_.GetCellCount(); ++cell) {
      Point aim;
      if (!grid_.IsCellEmpty(cell) || !Attachable(cell) || !Reachable(cell, &aim)) continue;
      const int score = Value(cell, colour);
      if (score > bestScore) {
        bestScore = score;
        bestAim = aim;
      }
    }
    return {GFixed::FromRaw(static_cast<int32_t>(bestAim.x * 256)),
            GFixed::FromRaw(static_cast<int32_t>(bestAim.y * 256))};
  }

 private:
  bool Adjacent(int a, int b) const {
    const GFixedPos p = grid_.CellCentre(a), q = grid_.CellCentre(b);
    const double dx = Real(p.x - q.x), dy = Real(p.y - q.y);
    const double reach = 3.0 * field_.config->Constants().cellRadius;
    return a != b && dx * dx + dy * dy < reach * reach;
  }
  std::vector<int> Neighbours(int cell) const {
    std::vector<int> out;
    const int w = grid_.GetWidth();
    for (int r = grid_.Row(cell) - 1; r <= grid_.Row(cell) + 1; ++r) {
      for (int c = grid_.Column(cell) - 2; c <= grid_.Column(cell) + 2; ++c) {
        if (r < 0 || r >= grid_.GetHeight() || c < 0 || c >= w) continue;
        if (Adjacent(cell, r * w + c)) out.push_back(r * w + c);
      }
    }
    return out;
  }
  bool Attachable(int cell) const {
    if (grid_.Row(cell) == 0) return true;
    for (int n : Neighbours(cell))
      if (!grid_.IsCellEmpty(n)) return true;
    return false;
  }
  struct Point {
    double x = 0, y = 0;
  };
  Point Centre(int cell) const {
    const GFixedPos p = grid_.CellCentre(cell);
    return {Real(p.x), Real(p.y)};
  }
  // No bubble lies across the straight line from a to b.
  bool Clear(Point a, Point b) const {
    const double clearance = 1.6 * Real(field_.config->Constants().ballRadius);
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (int other = 0; other < grid_.GetCellCount(); ++other) {
      if (grid_.IsCellEmpty(other)) continue;
      const Point p = Centre(other);
      const double px = p.x - a.x, py = p.y - a.y;
      const double t = std::max(0.0, std::min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)));
      const double ex = px - t * dx, ey = py - t * dy;
      if (ex * ex + ey * ey < clearance * clearance) return false;
    }
    return true;
  }
  // A straight shot at the cell, or one off a side wall: the aim point of
  // the first that no bubble blocks.
  bool Reachable(int cell, Point* aim) const {
    const Point gun{Real(field_.gun.gunX), Real(field_.gun.gunY)}, target = Centre(cell);
    if (Clear(gun, target)) {
      *aim = target;
      return true;
    }
    const GFieldConstants& c = field_.config->Constants();
    const double ball = Real(c.ballRadius), left = Real(c.fieldX) + ball,
                 right = Real(c.fieldX) + Real(c.fieldPixelWidth) - ball;
    for (double wall : {left, right}) {
      const double mirrored = 2 * wall - target.x;
      if (std::abs(mirrored - gun.x) < 1) continue;
      const double t = (wall - gun.x) / (mirrored - gun.x);
      if (t <= 0 || t >= 1) continue;
      const Point bounce{wall, gun.y + t * (target.y - gun.y)};
      if (bounce.y < gun.y - 2 * ball && Clear(gun, bounce) && Clear(bounce, target)) {
        *aim = bounce;
        return true;
      }
    }
    return false;
  }

  // A shot that pops is worth the bubbles it removes, those that drop with
  // them included, and the deeper the better; one that does not pop is
  // worth the group it builds, and the higher up the better, since every
  // bubble left low brings the lost line nearer.
  int Value(int cell, int colour) const {
    const std::set<int> group = GroupWith(cell, colour);
    const int rows = grid_.GetHeight(), row = grid_.Row(cell);
    if (group.size() < 3) return static_cast<int>(group.size()) * 100 + (rows - row);
    std::set<int> anchored;
    std::vector<int> todo;
    for (int c = 0; c < grid_.GetWidth(); ++c) {
      if (!grid_.IsCellEmpty(c) && group.count(c) == 0 && anchored.insert(c).second) todo.push_back(c);
    }
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      for (int n : Neighbours(at)) {
        if (grid_.IsCellEmpty(n) || group.count(n) != 0 || !anchored.insert(n).second) continue;
        todo.push_back(n);
      }
    }
    int occupied = 0;
    for (int c = 0; c < grid_.GetCellCount(); ++c) occupied += grid_.IsCellEmpty(c) ? 0 : 1;
    const int removed = occupied + 1 - static_cast<int>(anchored.size());
    return 10000 + removed * 100 + row;
  }

  // The bubbles of `colour` that a bubble of it in `cell` would join, itself
  // included.
  std::set<int> GroupWith(int cell, int colour) const {
    std::set<int> seen = {cell};
    std::vector<int> todo = {cell};
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      for (int n : Neighbours(at)) {
        const GBall* ball = grid_.CellAt(n);
        if (ball == nullptr || ball->GetColour() != colour || !seen.insert(n).second) continue;
        todo.push_back(n);
      }
    }
    return seen;
  }

  GField& field_;
  GBallGrid& grid_;
};

}  // namespace play
