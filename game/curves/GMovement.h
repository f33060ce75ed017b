#pragma once
// Movements: where a particle stands at t (0 at birth, 1 at the end of its
// life) on its path. The main movement places it between the path's begin
// and end; an additional movement then bends that place.

#include "game/curves/GJetShape.h"

// One particle's path, fixed when the particle is born.
struct GParticlePath {
  const GJetState* jet = nullptr;  // the emitter's, for its whole life
  int endX = 0;
  int beginX = 0;
  int endY = 0;
  int beginY = 0;
  int originX = 0;  // the emitter's jet position at the particle's birth
  int originY = 0;
  float gravityAngle = 270.0f;     // degrees
  float gravityDistance = 200.0f;  // pixels over the whole life
  float swirlTurns = 0.3f;
};

class GMovement {
 public:
  virtual ~GMovement() = default;
  // Reworks (x, y) for the path at t; the results are truncated toward zero.
  virtual void Move(const GParticlePath& /*path*/, int& /*x*/, int& /*y*/, float /*t*/) const {}
};

// From the begin point to the end point.
class GLineMovement : public GMovement {
 public:
  void Move(const GParticlePath& path, int& x, int& y, float t) const override;
};

// From the end point back to the begin point.
class GReverseMovement : public GMovement {
 public:
  void Move(const GParticlePath& path, int& x, int& y, float t) const override;
};

// Drifts by the path's gravity distance, in the direction of its angle,
// over the life.
class GGravityMovement : public GMovement {
 public:
  void Move(const GParticlePath& path, int& x, int& y, float t) const override;
};

// Turns the point about the path's origin by up to the path's swirl.
class GVortexMovement : public GMovement {
 public:
  void Move(const GParticlePath& path, int& x, int& y, float t) const override;
};

// Places the point at its distance from the begin point, in the direction
// of the swirl angle.
class GTurbulentMovement : public GMovement {
 public:
  void Move(const GParticlePath& path, int& x, int& y, float t) const override;
};
