#pragma once
// GFixed: a 24.8 fixed-point number in a signed 32-bit integer (value =
// raw / 256, from -8388608 to 8388607.996). Sums and differences wrap in 32
// bits and never saturate. Products and quotients are formed in 64 bits and
// then kept to 32, so they are exact wherever the result fits. Integer parts
// are floors: the screen position of a sprite is ToInt of its position.
//
// GFixedPos: a position or speed of two GFixed, x then y.

#include <cstdint>

struct GFixed {
  // Leaves raw unset, like the integer it stands for.
  GFixed() = default;

  static GFixed FromRaw(int32_t raw) {
    GFixed f;
    f.raw = raw;
    return f;
  }
  static GFixed FromInt(int32_t i) { return FromRaw(Wrap(static_cast<int64_t>(i) * 256)); }
  static GFixed Copy(GFixed a) { return a; }

  static GFixed Add(GFixed a, GFixed b) { return FromRaw(Wrap(int64_t{a.raw} + b.raw)); }
  static GFixed Sub(GFixed a, GFixed b) { return FromRaw(Wrap(int64_t{a.raw} - b.raw)); }
  static GFixed Mul(GFixed a, GFixed b) { return FromRaw(Wrap((int64_t{a.raw} * b.raw) >> 8)); }
  // Truncates toward zero; a divisor of 0 gives 0.
  static GFixed Div(GFixed a, GFixed b) {
    return FromRaw(b.raw == 0 ? 0 : Wrap(int64_t{a.raw} * 256 / b.raw));
  }
  static GFixed Negate(GFixed a) { return FromRaw(Wrap(-int64_t{a.raw})); }
  static GFixed Abs(GFixed a) { return a.raw < 0 ? Negate(a) : a; }

  // Halves go up, toward positive infinity: 1.5 gives 2, -1.5 gives -1.
  static int32_t Round(GFixed a) { return static_cast<int32_t>((int64_t{a.raw} + 128) >> 8); }
  // The floor: -0.5 gives -1.
  static int32_t ToInt(GFixed a) { return a.raw >> 8; }
  int32_t Round() const { return Round(*this); }
  int32_t ToInt() const { return ToInt(*this); }
  // The sub-pixel part, 0..255 also for negative values.
  int32_t Fraction() const { return raw & 0xFF; }
  bool IsZero() const { return raw == 0; }

  static bool Less(GFixed a, GFixed b) { return a.raw < b.raw; }
  static bool LessOrEqual(GFixed a, GFixed b) { return a.raw <= b.raw; }
  static bool Greater(GFixed a, GFixed b) { return a.raw > b.raw; }
  static bool GreaterOrEqual(GFixed a, GFixed b) { return a.raw >= b.raw; }
  static bool Equal(GFixed a, GFixed b) { return a.raw == b.raw; }
  static bool NotEqual(GFixed a, GFixed b) { return a.raw != b.raw; }

  GFixed& AddAssign(GFixed other) { return *this = Add(*this, other); }
  GFixed& SubAssign(GFixed other) { return *this = Sub(*this, other); }
  GFixed& MulAssign(GFixed other) { return *this = Mul(*this, other); }
  GFixed& DivAssign(GFixed other) { return *this = Div(*this, other); }

  GFixed operator+(GFixed b) const { return Add(*this, b); }
  GFixed operator-(GFixed b) const { return Sub(*this, b); }
  GFixed operator*(GFixed b) const { return Mul(*this, b); }
  GFixed operator/(GFixed b) const { return Div(*this, b); }
  GFixed operator-() const { return Negate(*this); }
  GFixed& operator+=(GFixed b) { return AddAssign(b); }
  GFixed& operator-=(GFixed b) { return SubAssign(b); }
  GFixed& operator*=(GFixed b) { return MulAssign(b); }
  GFixed& operator/=(GFixed b) { return DivAssign(b); }
  bool operator<(GFixed b) const { return Less(*this, b); }
  bool operator<=(GFixed b) const { return LessOrEqual(*this, b); }
  bool operator>(GFixed b) const { return Greater(*this, b); }
  bool operator>=(GFixed b) const { return GreaterOrEqual(*this, b); }
  bool operator==(GFixed b) const { return Equal(*this, b); }
  bool operator!=(GFixed b) const { return NotEqual(*this, b); }

  int32_t raw;

 private:
  static int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
};

struct GFixedPos {
  // Leaves both coordinates unset.
  GFixedPos() = default;
  GFixedPos(GFixed x_, GFixed y_) : x(x_), y(y_) {}

  GFixedPos& Assign(const GFixedPos& other) { return *this = other; }
  GFixedPos& CopyFrom(const GFixedPos& other) { return *this = other; }
  GFixedPos& Set(GFixed x_, GFixed y_) {
    x = x_;
    y = y_;
    return *this;
  }
  // x·x + y·y with the fixed-point product.
  GFixed LengthSq() const { return x * x + y * y; }

  GFixedPos operator+(const GFixedPos& b) const { return {x + b.x, y + b.y}; }
  GFixedPos operator-(const GFixedPos& b) const { return {x - b.x, y - b.y}; }
  GFixedPos operator-() const { return {-x, -y}; }
  GFixedPos operator*(GFixed f) const { return {x * f, y * f}; }
  GFixedPos operator/(GFixed f) const { return {x / f, y / f}; }
  GFixedPos& operator+=(const GFixedPos& b) { return *this = *this + b; }
  GFixedPos& operator-=(const GFixedPos& b) { return *this = *this - b; }
  GFixedPos& operator*=(GFixed f) { return *this = *this * f; }
  GFixedPos& operator/=(GFixed f) { return *this = *this / f; }
  bool operator==(const GFixedPos& b) const { return x == b.x && y == b.y; }
  bool operator!=(const GFixedPos& b) const { return !(*this == b); }

  GFixed x;
  GFixed y;
};

// The position with both coordinates multiplied by the factor.
inline GFixedPos ScaleFixedPos(GFixed factor, const GFixedPos& p) { return {factor * p.x, factor * p.y}; }
inline GFixedPos operator*(GFixed f, const GFixedPos& p) { return ScaleFixedPos(f, p); }
