#pragma once
// Ogg files decoded back through the engine's own sources, and the measures
// the sound tests apply to them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/GOggFile.h"
#include "platform/sound/GOggStream.h"

namespace quorvel_test {

struct DecodedSound {
  bool opened = false;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  uint32_t length = 0;           // bytes, as the file says
  std::vector<int16_t> samples;  // interleaved

  size_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
  double Seconds() const { return rate == 0 ? 0 : static_cast<double>(Frames()) / rate; }
  int16_t At(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// Decoded whole, as the effect bank loads an effect.
inline DecodedSound DecodeEffect(const std::string& path) {
  DecodedSound sound;
  GOggFile file;
  if (file.Open(path.c_str()) != S_OK) return sound;
  const WAVEFORMATEX* format = file.GetFormat();
  sound.opened = true;
  sound.channels = format->nChannels;
  sound.rate = static_cast<int>(format->nSamplesPerSec);
  sound.bits = format->wBitsPerSample;
  sound.length = file.GetLength();
  sound.samples.resize(sound.length / 2);
  DWORD read = 0;
  file.ReadAll(reinterpret_cast<uint8_t*>(sound.samples.data()), sound.length, &read);
  sound.samples.resize(read / 2);
  return sound;
}

// Decoded piece by piece, as the music player streams a track.
inline DecodedSound DecodeTrack(const std::string& path) {
  DecodedSound sound;
  GOggStream stream;
  if (stream.Open(path.c_str()) != S_OK) return sound;
  const WAVEFORMATEX* format = stream.GetFormat();
  sound.opened = true;
  sound.channels = format->nChannels;
  sound.rate = static_cast<int>(format->nSamplesPerSec);
  sound.bits = format->wBitsPerSample;
  constexpr DWORD kSegment = 0x8000;
  for (;;) {
    const size_t at = sound.samples.size();
    sound.samples.resize(at + kSegment / 2);
    DWORD written = 0;
    stream.Read(reinterpret_cast<uint8_t*>(sound.samples.data() + at), kSegment, &written);
    sound.samples.resize(at + written / 2);
    if (written < kSegment) break;
  }
  sound.length = static_cast<uint32_t>(sound.samples.size() * 2);
  return sound;
}

inline int Peak(const DecodedSound& sound) {
  int peak = 0;
  for (int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// dB relative to full scale.
inline double RmsDb(const DecodedSound& sound) {
  double sum = 0;
  for (int16_t s : sound.samples) sum += static_cast<double>(s) * s;
  const double rms = std::sqrt(sum / std::max<size_t>(1, sound.samples.size())) / 32768.0;
  return 20 * std::log10(std::max(rms, 1e-9));
}

// How much larger the step from the last frame to the first is than the
// largest step among the `window` frames on either side of that seam, over
// the channels: a repeated track that clicks shows a ratio well above 1.
inline double SeamJumpRatio(const DecodedSound& sound, size_t window = 64) {
  const size_t frames = sound.Frames();
  double worst = 0;
  for (int c = 0; c < sound.channels; ++c) {
    auto at = [&](size_t i) { return static_cast<double>(sound.At(i % frames, c)); };
    double local = 1;  // a step of one unit is never a click
    for (size_t i = frames - window; i < frames + window; ++i) {
      if (i == frames - 1) continue;  // the seam itself
      local = std::max(local, std::fabs(at(i + 1) - at(i)));
    }
    worst = std::max(worst, std::fabs(at(0) - at(frames - 1)) / local);
  }
  return worst;
}

}  // namespace quorvel_test
