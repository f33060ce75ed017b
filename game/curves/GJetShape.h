#pragma once
// Jet shapes: where on the screen a particle's path begins or ends. The
// particles of one burst are spread over the shape by their jet index.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/math/GRandom.h"

// What an emitter tells its jet shapes about the burst in hand.
struct GJetState {
  int x = -1000;  // the emitter's position at this burst
  int y = -1000;
  float trackProgress = 0.0f;  // 0..1 along the emitter's track
  float trackStep = 0.0f;
  int index = 0;  // counts down from count - 1 over the burst
  int count = 0;
};

// A set of points dealt out at random, each once before any comes again.
class GShapePointSet {
 public:
  struct Point {
    int x;
    int y;
  };

  void Add(int x, int y);
  // The next point drawn from the shared particle random source; (-1, -1)
  // when the set is empty.
  Point Pick();
  int Count() const { return points.Count(); }
  const Point& At(int i) const { return *points.At(i); }

 private:
  GArray<int> remaining;
  GArray<Point> points;
};

class GJetShape {
 public:
  // Re-seeds the shared particle random source, differently for every new
  // shape, so that effects loaded one after another do not scatter alike.
  GJetShape();
  virtual ~GJetShape() = default;
  GJetShape(const GJetShape&) = delete;
  GJetShape& operator=(const GJetShape&) = delete;

  virtual void Tune(const int32_t (&/*values*/)[6]) {}
  // The point for the particle the jet state stands at; the base leaves
  // x and y as they are.
  virtual void Position(int& /*x*/, int& /*y*/, const GJetState& /*jet*/) {}

  GShapePointSet shape;
};

// Particles leave evenly spaced around a circle about the emitter, each
// scattered within a small disc; or, when the shape has points, from those.
class GCircleJetShape : public GJetShape {
 public:
  // radius, scatter, count (at least 1), start angle in whole degrees (not
  // below 0); the last two values are not used.
  void Tune(const int32_t (&values)[6]) override;
  void Position(int& x, int& y, const GJetState& jet) override;

  // The seed of this shape's own random source, which draws the scatter.
  void SetSeed(int value);
  int GetSeed() const { return seed; }

  int count = 1;
  int radius = 0;
  int scatter = 0;
  float startAngle = 0.0f;  // radians

 private:
  // A point of the disc of radius r about (0, 0), (0, 0) for r of 0.
  void DiscPoint(int r, int& x, int& y);

  GRandom random;
  int seed = 0;
};
