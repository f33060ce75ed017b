#pragma once
// Sound volumes are 0..10000 (10000 full); DirectSound takes attenuations.

#include <cmath>

#include "host/sound/w32dsound.h"

constexpr int kFullVolume = 10000;

// 2000 x log10(volume / 10000) hundredths of a decibel, truncated toward zero
// (5000 gives -602, 1 gives -8000), and silence for 0. Worked out as
// 2000 x (log10(volume) - 4) so that the powers of ten come out exact.
inline LONG VolumeToAttenuation(int volume) {
  if (volume <= 0) return DSBVOLUME_MIN;
  return static_cast<LONG>(2000.0 * (std::log10(static_cast<double>(volume)) - 4.0));
}
