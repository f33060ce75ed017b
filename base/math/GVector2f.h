/*
 * Does component arithmetic on two floats, with the named functions holding most of the work and
 * the operators forwarding to them. The compound forms change the vector and return it for
 * chaining, while the others return a new value.
 */
#pragma once
// GVector2f: a 2D vector of two floats, x then y, for the image transform and
// the particle effects. Starts at (0, 0).

struct GVector2f {
  GVector2f() = default;
  GVector2f(float x_, float y_) : x(x_), y(y_) {}

  GVector2f& Set(float x_, float y_) {
    x = x_;
    y = y_;
    return *this;
  }
  GVector2f& AddAssign(const GVector2f& other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  GVector2f& SubAssign(const GVector2f& other) {
    x -= other.x;
    y -= other.y;
    return *this;
  }
  static GVector2f Add(const GVector2f& a, const GVector2f& b) { return {a.x + b.x, a.y + b.y}; }
  static GVector2f Sub(const GVector2f& a, const GVector2f& b) { return {a.x - b.x, a.y - b.y}; }
  static GVector2f Div(const GVector2f& v, float s) { return {v.x / s, v.y / s}; }
  float Length() const;

  GVector2f operator+(const GVector2f& b) const { return Add(*this, b); }
  GVector2f operator-(const GVector2f& b) const { return Sub(*this, b); }
  GVector2f operator*(float s) const { return {x * s, y * s}; }
  GVector2f operator/(float s) const { return Div(*this, s); }
  GVector2f& operator+=(const GVector2f& b) { return AddAssign(b); }
  GVector2f& operator-=(const GVector2f& b) { return SubAssign(b); }
  // Exact comparison without a tolerance: 0.0f equals -0.0f, and a vector holding a NaN is unequal
  // even to itself.
  bool operator==(const GVector2f& b) const { return x == b.x && y == b.y; }
  bool operator!=(const GVector2f& b) const { return !(*this == b); }

  float x = 0.0f;
  float y = 0.0f;
};

// Allows the factor on the left; it forwards to the member, so both orders give the same result.
inline GVector2f operator*(float s, const GVector2f& v) { return v * s; }
