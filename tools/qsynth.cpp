// qsynth: synthesises a sound effect from a text recipe into a mono 44100 Hz
// Ogg Vorbis file.
//
//   qsynth [--quality Q] [--serial N] RECIPE OUTPUT.ogg
//
// A recipe sums voices, each an oscillator or noise with its own envelope,
// pitch glide and filters, then may add an echo, and is scaled to a peak
// level. Every voice starts from silence and fades out at its end, and the
// whole sound ends with a short fade, so that no effect clicks.
//
// Recipe, one statement a line ('#' starting a word begins a comment):
//   peak DB                     the loudest sample, in dBFS (default -3)
//   echo DELAY FEEDBACK [DAMP]  repeats the sound every DELAY seconds, each
//                               repeat FEEDBACK times the one before and
//                               dulled by DAMP (0..1, default 0.3)
//   voice KEY=VALUE ...         one voice; the keys:
//     wave=sine|triangle|square|saw|noise   (default sine)
//     at=S length=S             start and length in seconds
//     pitch=P[:P2]              Hz or a note (A4 is 440 Hz; C#5, Bb3), gliding
//                               exponentially to P2 over the length
//     amp=A                     level (default 1)
//     attack=S                  linear rise (default 0.002)
//     decay=S                   time constant of the fall after the attack
//                               (default 0: held)
//     release=S                 fade at the end of the length (default 0.01)
//     fm=RATIO:INDEX[:DECAY]    phase modulation by a sine at RATIO x the
//                               pitch, its index falling with DECAY seconds
//     vibrato=RATE:DEPTH        DEPTH in semitones
//     lowpass=F[:F2] highpass=F[:F2] bandpass=F[:F2]   filters in Hz,
//                               swept over the length
//     q=Q                       the filters' resonance (default 0.7)
//     notes=P,P,... step=S      the voice once for each pitch, S seconds apart
//     seed=N                    the noise's seed (default 1)
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/OggVorbisWriter.h"

namespace {

constexpr int kRate = 44100;
constexpr double kMaxSeconds = 8;
constexpr double kEndFade = 0.005;

class RecipeError {
 public:
  explicit RecipeError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

enum class Wave { kSine, kTriangle, kSquare, kSaw, kNoise };

struct Sweep {
  double from = 0, to = 0;
  bool set = false;
  // Exponential glide over `t` in 0..1.
  double At(double t) const { return from == to ? from : from * std::pow(to / from, t); }
};

struct Voice {
  Wave wave = Wave::kSine;
  double at = 0, length = 0;
  Sweep pitch;
  double amp = 1, attack = 0.002, decay = 0, release = 0.01;
  double fm_ratio = 0, fm_index = 0, fm_decay = 0;
  double vibrato_rate = 0, vibrato_depth = 0;
  Sweep lowpass, highpass, bandpass;
  double q = 0.7;
  uint32_t seed = 1;
};

struct Recipe {
  double peak_db = -3;
  double echo_delay = 0, echo_feedback = 0, echo_damp = 0.3;
  std::vector<Voice> voices;
};

double Number(const std::string& text, double low, double high, const std::string& what) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value >= low && value <= high))
    throw RecipeError("bad " + what + " '" + text + "'");
  return value;
}

// Hz, or a note name.
double Frequency(const std::string& text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'G') {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int key = kSteps[text[0] - 'A'];
    size_t at = 1;
    if (at < text.size() && text[at] == '#')
      key += 1, ++at;
    else if (at < text.size() && text[at] == 'b')
      key -= 1, ++at;
    const int octave = static_cast<int>(Number(text.substr(at), 0, 9, "octave"));
    key += (octave + 1) * 12;
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
  }
  return Number(text, 1, 20000, "frequency");
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

Sweep ParseSweep(const std::string& text) {
  const std::vector<std::string> parts = Split(text, ':');
  if (parts.empty() || parts.size() > 2) throw RecipeError("bad sweep '" + text + "'");
  Sweep sweep;
  sweep.from = Frequency(parts[0]);
  sweep.to = parts.size() == 2 ? Frequency(parts[1]) : sweep.from;
  sweep.set = true;
  return sweep;
}

void ParseVoice(const std::vector<std::string>& words, Recipe* recipe) {
  Voice voice;
  std::vector<std::string> notes;
  double step = 0;
  bool has_length = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string::npos) throw RecipeError("expected KEY=VALUE, got '" + words[i] + "'");
    const std::string key = words[i].substr(0, equals);
    const std::string value = words[i].substr(equals + 1);
    if (key == "wave") {
      static const std::map<std::string, Wave> kWaves = {{"sine", Wave::kSine},
                                                         {"triangle", Wave::kTriangle},
                                                         {"square", Wave::kSquare},
                                                         {"saw", Wave::kSaw},
                                                         {"noise", Wave::kNoise}};
      const auto found = kWaves.find(value);
      if (found == kWaves.end()) throw RecipeError("unknown wave '" + value + "'");
      voice.wave = found->second;
    } else if (key == "at") {
      voice.at = Number(value, 0, kMaxSeconds, key);
    } else if (key == "length") {
      voice.length = Number(value, 0.001, kMaxSeconds, key);
      has_length = true;
    } else if (key == "pitch") {
      voice.pitch = ParseSweep(value);
    } else if (key == "amp") {
      voice.amp = Number(value, 0, 10, key);
    } else if (key == "attack") {
      voice.attack = Number(value, 0.0005, kMaxSeconds, key);
    } else if (key == "decay") {
      voice.decay = Number(value, 0, kMaxSeconds, key);
    } else if (key == "release") {
      voice.release = Number(value, 0.001, kMaxSeconds, key);
    } else if (key == "fm") {
      const std::vector<std::string> parts = Split(value, ':');
      if (parts.size() < 2 || parts.size() > 3) throw RecipeError("fm=RATIO:INDEX[:DECAY]");
      voice.fm_ratio = Number(parts[0], 0.01, 32, "fm ratio");
      voice.fm_index = Number(parts[1], 0, 50, "fm index");
      voice.fm_decay = parts.size() == 3 ? Number(parts[2], 0, kMaxSeconds, "fm decay") : 0;
    } else if (key == "vibrato") {
      const std::vector<std::string> parts = Split(value, ':');
      if (parts.size() != 2) throw RecipeError("vibrato=RATE:DEPTH");
      voice.vibrato_rate = Number(parts[0], 0, 50, "vibrato rate");
      voice.vibrato_depth = Number(parts[1], 0, 12, "vibrato depth");
    } else if (key == "lowpass") {
      voice.lowpass = ParseSweep(value);
    } else if (key == "highpass") {
      voice.highpass = ParseSweep(value);
    } else if (key == "bandpass") {
      voice.bandpass = ParseSweep(value);
    } else if (key == "q") {
      voice.q = Number(value, 0.3, 30, key);
    } else if (key == "notes") {
      notes = Split(value, ',');
    } else if (key == "step") {
      step = Number(value, 0, kMaxSeconds, key);
    } else if (key == "seed") {
      voice.seed = static_cast<uint32_t>(Number(value, 1, 1e9, key));
    } else {
      throw RecipeError("unknown key '" + key + "'");
    }
  }
  if (!has_length) throw RecipeError("a voice needs a length");
  if (voice.attack + voice.release > voice.length) throw RecipeError("attack and release exceed the length");
  if (notes.empty()) {
    if (!voice.pitch.set && voice.wave != Wave::kNoise) throw RecipeError("a tone needs a pitch");
    recipe->voices.push_back(voice);
    return;
  }
  for (size_t i = 0; i < notes.size(); ++i) {
    Voice copy = voice;
    copy.at = voice.at + step * i;
    copy.pitch = ParseSweep(notes[i]);
    copy.seed = voice.seed + static_cast<uint32_t>(i);
    recipe->voices.push_back(copy);
  }
}

// A comment starts at a '#' that begins a word ("C#4" is a note).
std::string WithoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
      return line.substr(0, i);
  return line;
}

Recipe Parse(std::istream& in) {
  Recipe recipe;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = WithoutComment(line);
    std::stringstream words_in(line);
    std::vector<std::string> words;
    for (std::string word; words_in >> word;) words.push_back(word);
    if (words.empty()) continue;
    try {
      if (words[0] == "peak") {
        if (words.size() != 2) throw RecipeError("peak DB");
        recipe.peak_db = Number(words[1], -40, 0, "peak");
      } else if (words[0] == "echo") {
        if (words.size() < 3 || words.size() > 4) throw RecipeError("echo DELAY FEEDBACK [DAMP]");
        recipe.echo_delay = Number(words[1], 0.01, 1, "echo delay");
        recipe.echo_feedback = Number(words[2], 0, 0.9, "echo feedback");
        if (words.size() == 4) recipe.echo_damp = Number(words[3], 0, 1, "echo damping");
      } else if (words[0] == "voice") {
        ParseVoice(words, &recipe);
      } else {
        throw RecipeError("unknown statement '" + words[0] + "'");
      }
    } catch (const RecipeError& e) {
      throw RecipeError("line " + std::to_string(number) + ": " + e.message());
    }
  }
  if (recipe.voices.empty()) throw RecipeError("no voice");
  return recipe;
}

// A state-variable filter in trapezoidal form: stable while its cutoff moves.
class Filter {
 public:
  enum Kind { kLow, kHigh, kBand };
  Filter(Kind kind, double q) : kind_(kind), k_(1 / q) {}
  double Run(double in, double cutoff) {
    const double g = std::tan(M_PI * std::min(cutoff, 0.45 * kRate) / kRate);
    const double a1 = 1 / (1 + g * (g + k_));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    if (kind_ == kLow) return v2;
    if (kind_ == kBand) return v1;
    return in - k_ * v1 - v2;
  }

 private:
  Kind kind_;
  double k_;
  double ic1_ = 0, ic2_ = 0;
};

// Smooths the corner of a jump in a naive wave (band-limited step).
double PolyBlep(double phase, double increment) {
  if (phase < increment) {
    const double t = phase / increment;
    return t + t - t * t - 1;
  }
  if (phase > 1 - increment) {
    const double t = (phase - 1) / increment;
    return t * t + t + t + 1;
  }
  return 0;
}

void AddVoice(const Voice& voice, std::vector<double>* mix) {
  const long first = std::lround(voice.at * kRate);
  const long count = std::lround(voice.length * kRate);
  if (static_cast<long>(mix->size()) < first + count) mix->resize(static_cast<size_t>(first + count), 0.0);
  Filter low(Filter::kLow, voice.q), high(Filter::kHigh, voice.q), band(Filter::kBand, voice.q);
  uint32_t noise = voice.seed * 2654435761u + 12345u;
  double phase = 0, mod_phase = 0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
    double frequency = voice.pitch.set ? voice.pitch.At(u) : 0;
    if (voice.vibrato_depth > 0)
      frequency *= std::pow(2.0, voice.vibrato_depth / 12 * std::sin(2 * M_PI * voice.vibrato_rate * t));
    const double increment = frequency / kRate;
    double sample = 0;
    switch (voice.wave) {
      case Wave::kSine: {
        double index = voice.fm_index;
        if (voice.fm_decay > 0) index *= std::exp(-t / voice.fm_decay);
        sample = std::sin(2 * M_PI * phase + index * std::sin(2 * M_PI * mod_phase));
        break;
      }
      case Wave::kTriangle:
        sample = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        break;
      case Wave::kSquare: {
        sample = phase < 0.5 ? 1 : -1;
        sample += PolyBlep(phase, increment);
        double half = phase + 0.5;
        if (half >= 1) half -= 1;
        sample -= PolyBlep(half, increment);
        break;
      }
      case Wave::kSaw:
        sample = 2 * phase - 1 - PolyBlep(phase, increment);
        break;
      case Wave::kNoise:
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        sample = noise / 2147483648.0 - 1;
        break;
    }
    phase += increment;
    phase -= std::floor(phase);
    mod_phase += increment * voice.fm_ratio;
    mod_phase -= std::floor(mod_phase);

    if (voice.lowpass.set) sample = low.Run(sample, voice.lowpass.At(u));
    if (voice.highpass.set) sample = high.Run(sample, voice.highpass.At(u));
    if (voice.bandpass.set) sample = band.Run(sample, voice.bandpass.At(u));

    double envelope = t < voice.attack ? t / voice.attack : 1;
    if (voice.decay > 0 && t > voice.attack) envelope *= std::exp(-(t - voice.attack) / voice.decay);
    const double left = voice.length - t;
    if (left < voice.release) envelope *= 0.5 - 0.5 * std::cos(M_PI * std::max(0.0, left) / voice.release);
    (*mix)[static_cast<size_t>(first + i)] += voice.amp * envelope * sample;
  }
}

std::vector<float> Synthesise(const Recipe& recipe) {
  std::vector<double> mix;
  for (const Voice& voice : recipe.voices) AddVoice(voice, &mix);
  if (recipe.echo_delay > 0 && recipe.echo_feedback > 0) {
    // Until the repeats fall below -60 dB.
    const double repeats = std::ceil(std::log(0.001) / std::log(recipe.echo_feedback));
    const double tail = std::min(recipe.echo_delay * repeats, kMaxSeconds / 2);
    mix.resize(mix.size() + static_cast<size_t>(tail * kRate), 0.0);
    const size_t delay = static_cast<size_t>(std::lround(recipe.echo_delay * kRate));
    double dulled = 0;
    for (size_t i = delay; i < mix.size(); ++i) {
      dulled += (1 - recipe.echo_damp) * (mix[i - delay] - dulled);
      mix[i] += recipe.echo_feedback * dulled;
    }
  }
  const size_t fade = static_cast<size_t>(kEndFade * kRate);
  for (size_t i = 0; i < fade && i < mix.size(); ++i)
    mix[mix.size() - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * i / fade);
  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::fabs(s));
  const double gain = peak > 0 ? std::pow(10.0, recipe.peak_db / 20) / peak : 0;
  std::vector<float> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: qsynth [--quality Q] [--serial N] RECIPE OUTPUT.ogg\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  float quality = 0.4f;
  int serial = 1;
  const int first = ParseEncoderOptions(argc, argv, &quality, &serial);
  if (first < 0) return Usage();
  if (argc - first != 2) return Usage();
  const char* recipe_path = argv[first];
  std::ifstream in(recipe_path);
  if (!in) {
    std::fprintf(stderr, "qsynth: cannot read %s\n", recipe_path);
    return 1;
  }
  Recipe recipe;
  try {
    recipe = Parse(in);
  } catch (const RecipeError& e) {
    std::fprintf(stderr, "qsynth: %s: %s\n", recipe_path, e.message().c_str());
    return 1;
  }
  std::string error;
  if (!WriteOggVorbis(argv[first + 1], Synthesise(recipe), 1, kRate, quality, serial, &error)) {
    std::fprintf(stderr, "qsynth: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
