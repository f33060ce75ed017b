/*
 * Computes particle positions, either picked from a point set or spaced around a circle, with
 * random scatter added. Picks draw from the shared particle source, which each new shape re-seeds,
 * while scatter draws from the shape's own source. Tune bounds the numbers that Position later
 * uses.
 */
#include "game/curves/GJetShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;
// Radius and scatter are kept within a screen's reach, so that positions
// stay in range and every scatter disc can actually be drawn from.
constexpr int kMaxReach = 16383;

int Reach(int32_t value) { return std::clamp<int32_t>(value, -kMaxReach, kMaxReach); }

}  // namespace

void GShapePointSet::Add(int x, int y) {
  // Takes the count before the point is appended, which is the new point's index. The point joins
  // the round in progress.
  remaining.Append(points.Count());
  points.Append(Point{x, y});
}

GShapePointSet::Point GShapePointSet::Pick() {
  if (points.Count() == 0) return Point{-1, -1};
  // A new round begins with all points, so the last point of one round may come first in the next.
  if (remaining.Count() == 0) {
    for (int i = 0; i < points.Count(); ++i) remaining.Append(i);
  }
  const int k = RandomInRange(ParticleRandom(), 1, remaining.Count()) - 1;
  const Point picked = *points.At(*remaining.At(k));
  remaining.RemoveRange(k, 1);
  return picked;
}

GJetShape::GJetShape() {
  static uint32_t made = 0;
  ParticleRandom().SetSeed(0x9E3779B9u * ++made);
}

void GCircleJetShape::Tune(const int32_t (&values)[6]) {
  radius = Reach(values[0]);
  scatter = std::clamp(values[1], 0, kMaxReach);
  count = std::max(values[2], 1);
  startAngle = static_cast<float>(std::max(values[3], 0) * kPi / 180.0);
}

void GCircleJetShape::SetSeed(int value) {
  seed = value;
  random.SetSeed(static_cast<uint32_t>(value));
}

void GCircleJetShape::DiscPoint(int r, int& x, int& y) {
  x = y = 0;
  if (r <= 0) return;
  // Draws from the enclosing square until the point falls inside the disc, so the number of draws
  // varies.
  do {
    x = RandomInRange(random, -r, r);
    y = RandomInRange(random, -r, r);
  } while (x * x + y * y > r * r);
}

void GCircleJetShape::Position(int& x, int& y, const GJetState& jet) {
  // Leaves x and y unchanged and avoids dividing by zero below.
  if (jet.count == 0) return;
  int dx = 0;
  int dy = 0;
  if (shape.Count() > 0) {
    DiscPoint(scatter / 2, dx, dy);
    const GShapePointSet::Point point = shape.Pick();
    x = point.x + jet.x + dx;
    y = point.y + jet.y + dy;
    return;
  }
  x = jet.x;
  y = jet.y;
  if (radius == 0 && scatter == 0) return;
  // With a burst of 4, indexes 3, 2, 1, 0 give 270, 180, 90 and 0 degrees past the start angle.
  const float angle = static_cast<float>(jet.index * (kTwoPi / jet.count)) + startAngle;
  if (scatter > 3) DiscPoint(scatter / 2, dx, dy);
  x += static_cast<int>(std::cos(angle) * radius) + dx;
  y += static_cast<int>(std::sin(angle) * radius) + dy;
}
