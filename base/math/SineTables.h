#pragma once
// The two sine tables of whole degrees 0..359, constant data generated once
// by tools/gen_sine_tables.
//  FloatSineTable[d]: the float nearest to sin(d degrees); entry 180 is
//    exactly 0.
//  SineTable[d]: 65536 * sin(d degrees) in double precision, truncated
//    toward zero, with entry 210 taken as -32767.

#include <cstdint>

extern const float FloatSineTable[360];
extern const int32_t SineTable[360];
