#pragma once
// Sine and cosine of whole degrees from the two constant tables, and square
// roots. Any angle is taken modulo 360, negative ones included; cosine is the
// sine 90 degrees ahead. There is no interpolation.

#include <cstdint>

float SinDeg(int angle);
float CosDeg(int angle);
// 16.16 fixed point: 65536 is 1.0.
int32_t Sin16(int angle);
int32_t Cos16(int angle);
// The float square root, computed in double precision.
float SqrtF(float x);
// An integer square root by three fixed Newton steps: exact for most inputs,
// one too many for some (712 * 712 - 1 gives 712). Rotated sprites size
// themselves with it, so the steps stay as they are.
uint32_t ISqrt(uint32_t a);
