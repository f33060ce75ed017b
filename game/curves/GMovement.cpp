/*
 * Computes a particle's position at progress t along its path. The line and reverse movements
 * overwrite x and y from the path's ends alone. The gravity, vortex and turbulent movements read
 * the x and y passed in and displace them, so the caller must set both first.
 */
#include "game/curves/GMovement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 3.1415926535f / 180.0f;

// Truncated toward zero, held within the int range however far a script's
// numbers throw the particle.
int Truncate(float value) {
  // Only NaN differs from itself; converting it to int would be undefined.
  if (!(value == value)) return 0;
  // The limit is the largest float below 2^31.
  return static_cast<int>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

float SwirlRadians(const GParticlePath& path, float t) {
  return path.swirlTurns * 360.0f * t * kRadiansPerDegree;
}

}  // namespace

void GLineMovement::Move(const GParticlePath& path, int& x, int& y, float t) const {
  x = Truncate(path.beginX + static_cast<float>(path.endX - path.beginX) * t);
  y = Truncate(path.beginY + static_cast<float>(path.endY - path.beginY) * t);
}

// Runs from end to begin: from 100 to 200, t = 0.25 gives 175.
void GReverseMovement::Move(const GParticlePath& path, int& x, int& y, float t) const {
  x = Truncate(path.endX - static_cast<float>(path.endX - path.beginX) * t);
  y = Truncate(path.endY - static_cast<float>(path.endY - path.beginY) * t);
}

void GGravityMovement::Move(const GParticlePath& path, int& x, int& y, float t) const {
  const float d = path.gravityDistance * t;
  const float a = path.gravityAngle * kRadiansPerDegree;
  x = Truncate(x + std::cos(a) * d);
  y = Truncate(y + std::sin(a) * d);
}

// Turns the incoming point about the origin, keeping its distance apart from truncation.
void GVortexMovement::Move(const GParticlePath& path, int& x, int& y, float t) const {
  const float dx = static_cast<float>(x - path.originX);
  const float dy = static_cast<float>(y - path.originY);
  const float a = SwirlRadians(path, t);
  x = Truncate(path.originX + (dx * std::cos(a) + dy * std::sin(a)));
  y = Truncate(path.originY + (-dx * std::sin(a) + dy * std::cos(a)));
}

// Keeps only the distance from the begin point; the swirl alone sets the direction.
void GTurbulentMovement::Move(const GParticlePath& path, int& x, int& y, float t) const {
  const float r = std::hypot(static_cast<float>(x - path.beginX), static_cast<float>(y - path.beginY));
  const float a = SwirlRadians(path, t);
  x = Truncate(path.beginX + std::cos(a) * r);
  y = Truncate(path.beginY + std::sin(a) * r);
}
