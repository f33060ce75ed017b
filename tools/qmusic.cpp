// qmusic: renders a music score, written as text, with a General MIDI
// SoundFont through FluidSynth into a looping Ogg Vorbis track.
//
//   qmusic [--quality Q] [--serial N] SCORE SOUNDFONT OUTPUT.ogg
//
// The track is 44100 Hz stereo and exactly one period of the score long. It
// is cut from a render of two periods so that the notes and the reverb that
// ring over the loop's end are already sounding at its start; the last
// moments cross-fade into the ones before the first period's end, which the
// start continues, so that a player repeating the track hears no seam.
//
// Score, one statement a line ('#' starting a word begins a comment):
//   tempo BPM              beats (quarter notes) a minute
//   meter N                beats a bar (default 4)
//   bars N                 length of the loop in bars
//   swing S                off-beat eighths are late by S of an eighth (0..0.5)
//   reverb ROOM DAMP LEVEL the synthesiser's reverb, each 0..1
//   level RMS PEAK         loudness in dBFS: the track is scaled to that RMS,
//                          less when its peak would pass PEAK (default -20 -3)
//   channel C program P [drums] [volume V] [pan N] [reverb R] [gate G]
//                          a MIDI channel (0..15; 9 plays the drum kit): its
//                          General MIDI program, controller values 0..127 and
//                          how much of each note's length it holds (0..1)
//   pattern NAME ... end   notes, one or more lines of tokens:
//                            PITCH[,PITCH...][*BEATS][!VELOCITY]  or  r[*BEATS]
//                          PITCH is a note (C4 is middle C; C#4, Db4), a MIDI
//                          key number or a drum name (kick, snare, hat...);
//                          BEATS (N or N/M) and VELOCITY stay in force for the
//                          following tokens; '|' marks a bar line, which must
//                          fall on a whole bar
//   play C NAME[+T|-T][xN] ...
//                          appends patterns to channel C's part, transposed by
//                          T semitones and repeated N times; each part must be
//                          exactly the loop long when the score ends
#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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
constexpr int kChannels = 16;
constexpr int kDrumChannel = 9;
// The seam cross-fade, in seconds.
constexpr double kCrossFade = 0.05;

struct Note {
  double beat = 0;    // start, from the start of the pattern or part
  double length = 0;  // in beats
  int key = 0;
  int velocity = 0;
};

struct Pattern {
  std::vector<Note> notes;
  double length = 0;
};

struct Channel {
  bool used = false;
  int program = 0;
  bool drums = false;
  int volume = 100;
  int pan = 64;
  int reverb = 40;
  double gate = 0.9;
  std::vector<Note> part;
  double length = 0;
};

struct Score {
  double tempo = 0;
  int meter = 4;
  int bars = 0;
  double swing = 0;
  double reverb_room = 0.5, reverb_damp = 0.4, reverb_level = 0.5;
  double rms_db = -20, peak_db = -3;
  Channel channels[kChannels];
  std::map<std::string, Pattern> patterns;
};

class ParseError {
 public:
  explicit ParseError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

double Number(const std::string& text, double low, double high, const char* what) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value >= low && value <= high))
    throw ParseError(std::string("bad ") + what + " '" + text + "'");
  return value;
}

int Integer(const std::string& text, int low, int high, const char* what) {
  const double value = Number(text, low, high, what);
  if (value != std::floor(value)) throw ParseError(std::string("bad ") + what + " '" + text + "'");
  return static_cast<int>(value);
}

// N or N/M beats.
double Beats(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return Number(text, 1.0 / 64, 64, "length");
  const double over = Number(text.substr(0, slash), 1, 64, "length");
  const double under = Number(text.substr(slash + 1), 1, 64, "length");
  return over / under;
}

int DrumKey(const std::string& name) {
  static const std::map<std::string, int> kDrums = {
      {"kick", 36},   {"rim", 37},    {"snare", 38}, {"clap", 39},    {"lowtom", 45},
      {"hat", 42},    {"pedal", 44},  {"ohat", 46},  {"midtom", 47},  {"hitom", 50},
      {"crash", 49},  {"ride", 51},   {"bell", 53},  {"tamb", 54},    {"cowbell", 56},
      {"shaker", 70}, {"claves", 75}, {"block", 76}, {"triangle", 81}};
  const auto found = kDrums.find(name);
  return found == kDrums.end() ? -1 : found->second;
}

int Key(const std::string& text) {
  if (text.empty()) throw ParseError("missing pitch");
  if (std::isdigit(static_cast<unsigned char>(text[0]))) return Integer(text, 0, 127, "key");
  const int drum = DrumKey(text);
  if (drum >= 0) return drum;
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = text[0];
  if (letter < 'A' || letter > 'G') throw ParseError("bad pitch '" + text + "'");
  int key = kSteps[letter - 'A'];
  size_t at = 1;
  if (at < text.size() && text[at] == '#')
    key += 1, ++at;
  else if (at < text.size() && text[at] == 'b')
    key -= 1, ++at;
  const int octave = Integer(text.substr(at), -1, 9, "octave");
  key += (octave + 1) * 12;
  if (key < 0 || key > 127) throw ParseError("pitch out of range '" + text + "'");
  return key;
}

// Reads one pattern token into `pattern`, with the length and velocity in force.
void AddToken(const std::string& token, int meter, Pattern* pattern, double* beats, int* velocity) {
  if (token == "|") {
    const double bars = pattern->length / meter;
    if (std::fabs(bars - std::round(bars)) > 1e-9)
      throw ParseError("bar line at beat " + std::to_string(pattern->length) + ", not on a bar");
    return;
  }
  std::string pitches = token;
  const size_t mark = token.find_first_of("*!");
  if (mark != std::string::npos) {
    pitches = token.substr(0, mark);
    std::string rest = token.substr(mark);
    while (!rest.empty()) {
      const char kind = rest[0];
      size_t next = rest.find_first_of("*!", 1);
      const std::string value = rest.substr(1, next == std::string::npos ? std::string::npos : next - 1);
      if (kind == '*')
        *beats = Beats(value);
      else
        *velocity = Integer(value, 1, 127, "velocity");
      rest = next == std::string::npos ? "" : rest.substr(next);
    }
  }
  if (pitches != "r") {
    std::stringstream list(pitches);
    std::string pitch;
    while (std::getline(list, pitch, ','))
      pattern->notes.push_back(Note{pattern->length, *beats, Key(pitch), *velocity});
  }
  pattern->length += *beats;
}

void Append(const Pattern& pattern, int transpose, Channel* channel) {
  for (Note note : pattern.notes) {
    note.beat += channel->length;
    if (!channel->drums) note.key += transpose;
    if (note.key < 0 || note.key > 127) throw ParseError("transposed out of range");
    channel->part.push_back(note);
  }
  channel->length += pattern.length;
}

// "xN" after a pattern, or joined to it, plays it N times in all.
bool IsRepeat(const std::string& word, size_t at) {
  return at + 1 < word.size() && word[at] == 'x' &&
         word.find_first_not_of("0123456789", at + 1) == std::string::npos;
}

void Play(Score* score, const std::vector<std::string>& words) {
  if (words.size() < 3) throw ParseError("play needs a channel and patterns");
  Channel& channel = score->channels[Integer(words[1], 0, kChannels - 1, "channel")];
  if (!channel.used) throw ParseError("channel " + words[1] + " is not set up");
  const Pattern* last = nullptr;
  int last_transpose = 0;
  for (size_t i = 2; i < words.size(); ++i) {
    std::string name = words[i];
    int repeat = 1;
    if (IsRepeat(name, 0)) {
      if (last == nullptr) throw ParseError("'" + name + "' repeats nothing");
      repeat = Integer(name.substr(1), 1, 64, "repeat count");
      for (int r = 1; r < repeat; ++r) Append(*last, last_transpose, &channel);
      continue;
    }
    const size_t times = name.rfind('x');
    if (times != std::string::npos && times > 0 && IsRepeat(name, times)) {
      repeat = Integer(name.substr(times + 1), 1, 64, "repeat count");
      name.resize(times);
    }
    int transpose = 0;
    const size_t sign = name.find_first_of("+-", 1);
    if (sign != std::string::npos) {
      transpose = Integer(name.substr(sign + 1), 0, 48, "transposition") * (name[sign] == '-' ? -1 : 1);
      name.resize(sign);
    }
    const auto found = score->patterns.find(name);
    if (found == score->patterns.end()) throw ParseError("no pattern '" + name + "'");
    for (int r = 0; r < repeat; ++r) Append(found->second, transpose, &channel);
    last = &found->second;
    last_transpose = transpose;
  }
}

void SetUpChannel(Score* score, const std::vector<std::string>& words) {
  if (words.size() < 4 || words[2] != "program") throw ParseError("channel C program P ...");
  Channel& channel = score->channels[Integer(words[1], 0, kChannels - 1, "channel")];
  channel.used = true;
  channel.program = Integer(words[3], 0, 127, "program");
  for (size_t i = 4; i < words.size(); ++i) {
    if (words[i] == "drums") {
      channel.drums = true;
      continue;
    }
    if (i + 1 >= words.size()) throw ParseError("'" + words[i] + "' needs a value");
    const std::string& value = words[++i];
    const std::string& name = words[i - 1];
    if (name == "volume")
      channel.volume = Integer(value, 0, 127, "volume");
    else if (name == "pan")
      channel.pan = Integer(value, 0, 127, "pan");
    else if (name == "reverb")
      channel.reverb = Integer(value, 0, 127, "reverb");
    else if (name == "gate")
      channel.gate = Number(value, 0.05, 1, "gate");
    else
      throw ParseError("unknown channel setting '" + name + "'");
  }
  if (channel.drums != (&channel - score->channels == kDrumChannel))
    throw ParseError("the drum kit plays on channel 9, and only there");
}

// A comment starts at a '#' that begins a word ("C#4" is a note).
std::string WithoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
      return line.substr(0, i);
  return line;
}

Score Parse(std::istream& in) {
  Score score;
  std::string line;
  Pattern* pattern = nullptr;
  double beats = 1;
  int velocity = 90;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = WithoutComment(line);
    std::stringstream words_in(line);
    std::vector<std::string> words;
    for (std::string word; words_in >> word;) words.push_back(word);
    if (words.empty()) continue;
    const std::string& command = words[0];
    try {
      if (pattern != nullptr) {
        if (command == "end" && words.size() == 1) {
          pattern = nullptr;
          continue;
        }
        for (const std::string& token : words) AddToken(token, score.meter, pattern, &beats, &velocity);
        continue;
      }
      auto needs = [&](size_t count) {
        if (words.size() != count + 1)
          throw ParseError(command + " takes " + std::to_string(count) + " values");
      };
      if (command == "tempo")
        needs(1), score.tempo = Number(words[1], 30, 300, "tempo");
      else if (command == "meter")
        needs(1), score.meter = Integer(words[1], 1, 16, "meter");
      else if (command == "bars")
        needs(1), score.bars = Integer(words[1], 1, 256, "bar count");
      else if (command == "swing")
        needs(1), score.swing = Number(words[1], 0, 0.5, "swing");
      else if (command == "reverb") {
        needs(3);
        score.reverb_room = Number(words[1], 0, 1, "room size");
        score.reverb_damp = Number(words[2], 0, 1, "damping");
        score.reverb_level = Number(words[3], 0, 1, "reverb level");
      } else if (command == "level") {
        needs(2);
        score.rms_db = Number(words[1], -60, 0, "RMS level");
        score.peak_db = Number(words[2], -30, 0, "peak level");
      } else if (command == "channel")
        SetUpChannel(&score, words);
      else if (command == "pattern") {
        needs(1);
        if (score.patterns.count(words[1]) != 0) throw ParseError("pattern '" + words[1] + "' made twice");
        pattern = &score.patterns[words[1]];
        beats = 1;
        velocity = 90;
      } else if (command == "play")
        Play(&score, words);
      else
        throw ParseError("unknown statement '" + command + "'");
    } catch (const ParseError& e) {
      throw ParseError("line " + std::to_string(number) + ": " + e.message());
    }
  }
  if (pattern != nullptr) throw ParseError("pattern without end");
  if (score.tempo == 0 || score.bars == 0) throw ParseError("tempo and bars must be given");
  const double loop = static_cast<double>(score.bars) * score.meter;
  bool any = false;
  for (int c = 0; c < kChannels; ++c) {
    const Channel& channel = score.channels[c];
    if (!channel.used) continue;
    any = true;
    if (std::fabs(channel.length - loop) > 1e-9)
      throw ParseError("channel " + std::to_string(c) + " plays " + std::to_string(channel.length) +
                       " beats, the loop is " + std::to_string(loop));
  }
  if (!any) throw ParseError("no channel plays");
  return score;
}

struct Event {
  long long at;  // sample
  int order;     // note-offs before note-ons at the same sample
  int channel;
  int key;
  int velocity;
  bool operator<(const Event& other) const {
    if (at != other.at) return at < other.at;
    if (order != other.order) return order < other.order;
    if (channel != other.channel) return channel < other.channel;
    return key < other.key;
  }
};

// A beat position moved by the swing: the second eighth of each beat is late.
double Swung(double beat, double swing) {
  const double within = beat - std::floor(beat);
  if (swing > 0 && std::fabs(within - 0.5) < 1e-9) return beat + swing * 0.5;
  return beat;
}

bool Render(const Score& score, const char* soundfont, std::vector<float>* left, std::vector<float>* right,
            long long* period, std::string* error) {
  const double samples_per_beat = kRate * 60.0 / score.tempo;
  const double loop_beats = static_cast<double>(score.bars) * score.meter;
  *period = std::llround(loop_beats * samples_per_beat);

  std::vector<Event> events;
  for (int pass = 0; pass < 2; ++pass) {
    for (int c = 0; c < kChannels; ++c) {
      const Channel& channel = score.channels[c];
      for (const Note& note : channel.part) {
        const double start = pass * loop_beats + Swung(note.beat, score.swing);
        const double end = start + note.length * channel.gate;
        events.push_back(Event{std::llround(start * samples_per_beat), 1, c, note.key, note.velocity});
        events.push_back(Event{std::llround(end * samples_per_beat), 0, c, note.key, 0});
      }
    }
  }
  std::sort(events.begin(), events.end());

  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setnum(settings, "synth.reverb.room-size", score.reverb_room);
  fluid_settings_setnum(settings, "synth.reverb.damp", score.reverb_damp);
  fluid_settings_setnum(settings, "synth.reverb.level", score.reverb_level);
  fluid_settings_setnum(settings, "synth.gain", 0.4);
  fluid_settings_setint(settings, "synth.polyphony", 256);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  bool ok = synth != nullptr && fluid_synth_sfload(synth, soundfont, 1) != FLUID_FAILED;
  if (!ok) {
    *error = std::string("cannot load the SoundFont ") + soundfont;
  } else {
    for (int c = 0; c < kChannels; ++c) {
      const Channel& channel = score.channels[c];
      if (!channel.used) continue;
      if (!channel.drums) fluid_synth_program_change(synth, c, channel.program);
      fluid_synth_cc(synth, c, 7, channel.volume);
      fluid_synth_cc(synth, c, 10, channel.pan);
      fluid_synth_cc(synth, c, 91, channel.reverb);
      fluid_synth_cc(synth, c, 93, 0);
    }
    const long long total = 2 * *period;
    left->assign(static_cast<size_t>(total), 0.0f);
    right->assign(static_cast<size_t>(total), 0.0f);
    long long done = 0;
    size_t next = 0;
    while (done < total) {
      while (next < events.size() && events[next].at <= done) {
        const Event& e = events[next++];
        if (e.order == 0)
          fluid_synth_noteoff(synth, e.channel, e.key);
        else
          fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
      }
      long long until = next < events.size() ? std::min(events[next].at, total) : total;
      until = std::min(until, done + 4096);
      const int n = static_cast<int>(until - done);
      fluid_synth_write_float(synth, n, left->data() + done, 0, 1, right->data() + done, 0, 1);
      done = until;
    }
  }
  if (synth != nullptr) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return ok;
}

// One period, from the second pass, with the seam blended (see the top).
std::vector<float> Loop(const std::vector<float>& left, const std::vector<float>& right, long long period) {
  const long long fade = std::min<long long>(std::llround(kCrossFade * kRate), period / 4);
  std::vector<float> out(static_cast<size_t>(period) * 2);
  for (long long i = 0; i < period; ++i) {
    const size_t from = static_cast<size_t>(period + i);
    float l = left[from], r = right[from];
    const long long into_fade = i - (period - fade);
    if (into_fade >= 0) {
      const double w = 0.5 - 0.5 * std::cos(M_PI * (into_fade + 1) / static_cast<double>(fade + 1));
      const size_t earlier = static_cast<size_t>(i);
      l = static_cast<float>((1 - w) * l + w * left[earlier]);
      r = static_cast<float>((1 - w) * r + w * right[earlier]);
    }
    out[2 * i] = l;
    out[2 * i + 1] = r;
  }
  return out;
}

void Level(const Score& score, std::vector<float>* samples) {
  double sum = 0, peak = 0;
  for (float s : *samples) {
    sum += static_cast<double>(s) * s;
    peak = std::max(peak, static_cast<double>(std::fabs(s)));
  }
  if (peak == 0) return;
  const double rms = std::sqrt(sum / samples->size());
  double gain = std::pow(10.0, score.rms_db / 20) / rms;
  gain = std::min(gain, std::pow(10.0, score.peak_db / 20) / peak);
  for (float& s : *samples) s = static_cast<float>(s * gain);
}

int Usage() {
  std::fprintf(stderr, "usage: qmusic [--quality Q] [--serial N] SCORE SOUNDFONT OUTPUT.ogg\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  float quality = 0.35f;
  int serial = 1;
  const int first = ParseEncoderOptions(argc, argv, &quality, &serial);
  if (first < 0) return Usage();
  if (argc - first != 3) return Usage();
  const char* score_path = argv[first];
  std::ifstream in(score_path);
  if (!in) {
    std::fprintf(stderr, "qmusic: cannot read %s\n", score_path);
    return 1;
  }
  Score score;
  try {
    score = Parse(in);
  } catch (const ParseError& e) {
    std::fprintf(stderr, "qmusic: %s: %s\n", score_path, e.message().c_str());
    return 1;
  }
  std::vector<float> left, right;
  long long period = 0;
  std::string error;
  if (!Render(score, argv[first + 1], &left, &right, &period, &error)) {
    std::fprintf(stderr, "qmusic: %s\n", error.c_str());
    return 1;
  }
  std::vector<float> loop = Loop(left, right, period);
  Level(score, &loop);
  if (!WriteOggVorbis(argv[first + 2], loop, 2, kRate, quality, serial, &error)) {
    std::fprintf(stderr, "qmusic: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
