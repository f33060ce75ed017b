// Measures how late a sound effect is heard: with quiet music looping, it
// plays a click at random moments through the game's sound output, records
// what the default sink plays (its monitor, through `parec`), and prints the
// delay from each Play call to the click's onset in the recording, with the
// wakeups a second of each of the program's threads meanwhile. The onset's
// time is taken when its samples reach this program, so the recording's own
// latency (a few milliseconds) counts against the output. It also judges
// what was heard: every click whole (50 ms, neither cut nor played twice)
// and the music unbroken around them (no gap, no piece played twice, as a
// wrong rewrite of the server's queue would leave). A click broken only by
// one silent cycle of the server, on its own time, is counted apart: the
// server dropped that cycle for every client (see SilentCycle).
// Usage: bench_sound_delay [clicks, default 40] [file for the recording's
// left channel, raw 16-bit]; needs a sound server (PULSE_SERVER, or the
// session's) and parec.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/w32dsound.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Voluntary context switches (the thread slept and woke) of each thread, by
// thread id, with its name.
std::map<std::string, std::pair<std::string, long>> Wakeups() {
  std::map<std::string, std::pair<std::string, long>> threads;
  const std::string tasks = "/proc/self/task/";
  DIR* list = opendir(tasks.c_str());
  if (list == nullptr) return threads;
  std::vector<std::string> ids;
  while (const dirent* entry = readdir(list))
    if (entry->d_name[0] != '.') ids.push_back(entry->d_name);
  closedir(list);
  for (const std::string& tid : ids) {
    std::ifstream status(tasks + tid + "/status");
    std::string line, name;
    long wakeups = 0;
    while (std::getline(status, line)) {
      if (line.rfind("Name:", 0) == 0) name = line.substr(6);
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakeups = std::atol(line.c_str() + 24);
    }
    threads[tid] = {name, wakeups};
  }
  return threads;
}

// A 16-bit stereo buffer of `frames` frames filled by `sample(i)`.
IDirectSoundBuffer* MakeBuffer(IDirectSound* sound, DWORD frames, int16_t (*sample)(DWORD)) {
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, frames * 4, 0, &format};
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(sound->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
  void *part1, *part2;
  DWORD bytes1, bytes2;
  buffer->Lock(0, frames * 4, &part1, &bytes1, &part2, &bytes2, 0);
  auto* samples = static_cast<int16_t*>(part1);
  for (DWORD i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = sample(i);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return buffer;
}

// Whether the recording is silent from `from` up to `to` (a stretch of at
// most 20 ms; but for the resampler's ringing at its edges, so three
// quarters of its samples): a sound server whose graph misses a cycle plays that cycle
// silent and goes on with what follows it, in the music and in the clicks
// alike, whatever the client wrote. PipeWire does so under load, the more
// often the shorter its cycle (the recorder's 2 ms latency asks for its
// shortest, 256 frames at 48 kHz: 5.3 ms); a plain client (`pacat` of a
// steady tone) is heard with the same silent cycles.
bool SilentCycle(const std::vector<int16_t>& left, size_t from, size_t to) {
  if (to <= from || to - from > kRate / 50) return false;
  const auto silent = std::count_if(left.begin() + static_cast<ptrdiff_t>(from),
                                    left.begin() + static_cast<ptrdiff_t>(to),
                                    [](int16_t s) { return std::abs(s) < 100; });
  return 4 * static_cast<size_t>(silent) >= 3 * (to - from);
}

// Prints how whole the clicks in `left` (the recording's left channel)
// were, and the breaks in the music between them. A click is its loud
// samples up to 5 ms of quiet; the music is a square wave of 50 frames a
// half period, so outside the clicks its sign changes every 50 frames,
// give or take the server's resampling.
void Judge(const std::vector<int16_t>& left, int clicks) {
  std::vector<std::pair<size_t, size_t>> runs;  // first and last loud frame
  for (size_t i = 0; i < left.size(); ++i) {
    if (std::abs(left[i]) <= 10000) continue;
    if (runs.empty() || i - runs.back().second > kRate / 200)
      runs.emplace_back(i, i);
    else
      runs.back().second = i;
  }
  constexpr double kClickMs = 50;
  auto ms = [](size_t first, size_t last) { return 1000.0 * static_cast<double>(last + 1 - first) / kRate; };
  std::vector<double> lengths;
  int whole = 0;
  int silenced = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto [first, last] = runs[k];
    lengths.push_back(ms(first, last));
    whole += std::abs(lengths.back() - kClickMs) < 2;
    if (k + 1 == runs.size() || !SilentCycle(left, last + 1, runs[k + 1].first)) continue;
    // Its pieces and the silence between them span the click, in step:
    // the server played one of its cycles silent (see SilentCycle).
    silenced += std::abs(ms(first, runs[k + 1].second) - kClickMs) < 2;
  }
  std::sort(lengths.begin(), lengths.end());
  if (!lengths.empty())
    std::printf(
        "clicks heard whole (%.0f ms): %d of %zu heard, %d played; "
        "length min %.1f ms, median %.1f ms, max %.1f ms\n",
        kClickMs, whole, runs.size(), clicks, lengths.front(), lengths[lengths.size() / 2], lengths.back());
  if (silenced > 0)
    std::printf("clicks in two pieces around a silent server cycle, on their own time: %d\n", silenced);
  // Sign changes of the music, 10 ms clear of every click, from the first
  // sound heard to the last.
  std::vector<bool> clear(left.size(), true);
  for (const auto& [first, last] : runs)
    std::fill(clear.begin() + static_cast<ptrdiff_t>(first - std::min<size_t>(first, kRate / 100)),
              clear.begin() + static_cast<ptrdiff_t>(std::min(left.size(), last + kRate / 100)), false);
  // The music's sign flips where it passes half its level (800) on the
  // other side: the resampler's ripple around the edges does not count.
  int breaks = 0;
  size_t previous = 0;
  bool started = false;
  int sign = 0;
  // From 0.1 s after the music began: the resampler rings as it begins.
  size_t begin = 0;
  while (begin < left.size() && std::abs(left[begin]) <= 400) ++begin;
  for (size_t i = begin + kRate / 10; i < left.size(); ++i) {
    const int now = left[i] > 400 ? 1 : left[i] < -400 ? -1 : sign;
    if (!clear[i] || sign == 0) {
      sign = now;
      started = false;
      continue;
    }
    if (now == sign) {
      // Silence where music should be is a gap too.
      if (started && i - previous > 200) {
        if (breaks < 5) std::printf("music break at %.3f s: silent\n", static_cast<double>(previous) / kRate);
        ++breaks;
        started = false;
      }
      continue;
    }
    sign = now;
    if (started && (i - previous < 47 || i - previous > 53)) {
      if (breaks < 5)
        std::printf("music break at %.3f s: %zu frames between sign changes\n", static_cast<double>(i) / kRate,
                    i - previous);
      ++breaks;
    }
    previous = i;
    started = true;
  }
  std::printf("music breaks: %d\n", breaks);
}

}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::atoi(argv[1]) : 40;
  IDirectSound* sound = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &sound, nullptr))) {
    std::fprintf(stderr, "no sound output\n");
    return 1;
  }
  sound->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
  // Music: two seconds of a quiet tone, looped; clicks: 50 ms loud.
  IDirectSoundBuffer* music =
      MakeBuffer(sound, 2 * kRate, [](DWORD i) { return static_cast<int16_t>(i % 100 < 50 ? 800 : -800); });
  IDirectSoundBuffer* click =
      MakeBuffer(sound, kRate / 20, [](DWORD i) { return static_cast<int16_t>(i % 20 < 10 ? 20000 : -20000); });
  if (music == nullptr || click == nullptr) return 1;
  music->Play(0, 0, DSBPLAY_LOOPING);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 1;
  const pid_t recorder = fork();
  if (recorder == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    execlp("parec", "parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=2",
           "-d", "@DEFAULT_MONITOR@", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  std::atomic<bool> stop{false};
  std::atomic<bool> music_heard{false};
  std::mutex onsets_mutex;
  std::vector<double> onsets;
  std::vector<int16_t> heard;  // the left channel of the whole recording
  std::thread reader([&] {
    std::vector<int16_t> chunk(2048);
    bool loud = false;
    long quiet = 0;
    while (!stop) {
      pollfd p{pipe_fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t got = read(pipe_fds[0], chunk.data(), chunk.size() * 2);
      const double now = Seconds(Clock::now());
      if (got <= 0) break;
      const size_t frames = static_cast<size_t>(got) / 4;
      std::lock_guard<std::mutex> lock(onsets_mutex);
      for (size_t i = 0; i < frames; ++i) {
        heard.push_back(chunk[2 * i]);
        const int level = std::abs(chunk[2 * i]);
        if (level > 400) music_heard = true;
        if (level > 10000 && !loud) {
          onsets.push_back(now - static_cast<double>(frames - i) / kRate);
          loud = true;
        }
        quiet = level < 2000 ? quiet + 1 : 0;
        if (quiet > kRate / 20) loud = false;
      }
    }
  });

  // The clicks begin half a second after the music is heard: a null sink
  // that played ahead of the clock for an earlier client holds a new
  // stream back until the clock catches up (up to two seconds).
  for (int i = 0; i < 500 && !music_heard; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::mt19937 random(7);
  std::vector<double> events;
  const auto before = Wakeups();
  const auto start = Clock::now();
  for (int i = 0; i < clicks; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250 + random() % 200));
    click->SetCurrentPosition(0);
    events.push_back(Seconds(Clock::now()));
    click->Play(0, 0, 0);
  }
  const double span = std::chrono::duration<double>(Clock::now() - start).count();
  const auto after = Wakeups();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  stop = true;
  kill(recorder, SIGTERM);
  reader.join();
  waitpid(recorder, nullptr, 0);

  std::vector<double> delays;
  for (double event : events) {
    std::lock_guard<std::mutex> lock(onsets_mutex);
    auto onset = std::lower_bound(onsets.begin(), onsets.end(), event - 0.005);
    if (onset != onsets.end() && *onset - event < 0.3) delays.push_back(1000 * (*onset - event));
  }
  std::sort(delays.begin(), delays.end());
  if (delays.empty()) {
    std::printf("no click was heard (%zu onsets)\n", onsets.size());
  } else {
    auto at = [&](double q) { return delays[static_cast<size_t>(q * static_cast<double>(delays.size() - 1))]; };
    std::printf("effect delay over %zu of %d clicks: min %.1f ms, median %.1f ms, 90%% %.1f ms, max %.1f ms\n",
                delays.size(), clicks, delays.front(), at(0.5), at(0.9), delays.back());
  }
  Judge(heard, clicks);
  if (argc > 2) {
    if (FILE* file = std::fopen(argv[2], "wb")) {
      std::fwrite(heard.data(), sizeof(int16_t), heard.size(), file);
      std::fclose(file);
    }
  }
  std::printf("wakeups a second:");
  for (const auto& [tid, thread] : after) {
    auto was = before.find(tid);
    if (was == before.end()) continue;
    std::printf(" %s %.1f;", thread.first.c_str(), static_cast<double>(thread.second - was->second.second) / span);
  }
  std::printf("\n");
  click->Release();
  music->Release();
  sound->Release();
  return delays.empty() ? 1 : 0;
}
