// Measures how late a sound effect is heard: with quiet music looping, it
// plays a click at random moments through the game's sound output, records
// what the default sink plays (its monitor, through `parec`), and prints the
// delay from each Play call to the click's onset in the recording, with the
// wakeups a second of each of the program's threads meanwhile. The onset's
// time is taken when its samples reach this program, so the recording's own
// latency (a few milliseconds) counts against the output.
// Usage: bench_sound_delay [clicks, default 40]; needs a sound server
// (PULSE_SERVER, or the session's) and parec.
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
  std::mutex onsets_mutex;
  std::vector<double> onsets;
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
      for (size_t i = 0; i < frames; ++i) {
        const int level = std::abs(chunk[2 * i]);
        if (level > 10000 && !loud) {
          std::lock_guard<std::mutex> lock(onsets_mutex);
          onsets.push_back(now - static_cast<double>(frames - i) / kRate);
          loud = true;
        }
        quiet = level < 2000 ? quiet + 1 : 0;
        if (quiet > kRate / 20) loud = false;
      }
    }
  });

  std::this_thread::sleep_for(std::chrono::seconds(1));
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
