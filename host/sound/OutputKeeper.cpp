#include "host/sound/OutputKeeper.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sound/ServerOutput.h"
#include "host/test/w32test_audio.h"

namespace host::sound {

std::atomic<SDL_AudioDeviceID> g_vanished{0};
std::atomic<bool> g_vanished_silently{false};

namespace {

constexpr Uint16 kCallbackFrames = 1024;

std::atomic<bool> g_manual{false};
// How long the output stays open after the last sound: reopening costs
// more than a few idle wake-ups, closing saves the device thread's ~43
// wake-ups a second while the program is silent.
std::atomic<uint32_t> g_linger_ms{3000};
// How long after a failed opening the output is tried again: often enough
// that sound comes back soon after the device does, seldom enough that a
// missing sound server costs nothing. Also the longest an open device goes
// unchecked for having vanished.
std::atomic<uint32_t> g_retry_ms{2000};
std::atomic<bool> g_fail_open{false};
// An open device calls back every ~23 ms, the sound server's stream every
// ~150 ms (neither is ever paused): one that has not for this long is taken
// as gone. Long enough that a loaded machine does not lose a working device,
// nor a stream the one that a null sink just woken from idle, which takes two
// seconds of sound at once.
constexpr std::chrono::milliseconds kCallbackStall{2500};
std::atomic<uint32_t> g_refused_opens{0};

// Fills `samples` samples of the output, for whatever plays it: SDL's
// callback or the sound server's stream.
void Feed(Mixer& mixer, int16_t* out, size_t samples) {
  if (g_vanished != 0) {
    // A vanished device, up to its closing: it is not called back, or it
    // plays into nothing.
    if (!g_vanished_silently) {
      ++mixer.callbacks;
      PlayInto(mixer, out, samples / kOutputChannels);
    }
    std::memset(out, 0, samples * sizeof(int16_t));
    return;
  }
  ++mixer.callbacks;
  int64_t first = 0;
  if (PlayInto(mixer, out, samples / kOutputChannels, &first)) mixer.heard = true;
  if (g_recording) Record(mixer, first, out, samples);
}

void AudioCallback(void*, Uint8* stream, int length) {
  Feed(TheMixer(), reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2);
}

// Opens the output and starts it: the sound server's stream where there is
// a server, else SDL's device; false when there is none.
bool OpenDevice(Mixer& mixer) {
  if (g_fail_open) {
    ++g_refused_opens;
    return false;
  }
  if (mixer.backend != Mixer::Backend::kSdl) {
    if ((mixer.server = ServerOutput::Open(mixer))) {
      mixer.backend = Mixer::Backend::kServer;
      mixer.output = kServerOutput;
      return true;
    }
    if (mixer.backend == Mixer::Backend::kServer) return false;
  }
  if (!mixer.sdl_audio) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    mixer.sdl_audio = true;
    mixer.backend = Mixer::Backend::kSdl;
  }
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = kCallbackFrames;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  const SDL_AudioDeviceID output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output == 0) return false;
  mixer.output = output;
  SDL_PauseAudioDevice(output, 0);
  return true;
}

void CloseDevice(Mixer& mixer) {
  const SDL_AudioDeviceID output = mixer.output.exchange(0);
  if (output == 0) return;
  if (output == kServerOutput)
    mixer.server.reset();
  else
    SDL_CloseAudioDevice(output);
  // SDL hands the number out again.
  SDL_AudioDeviceID vanished = output;
  g_vanished.compare_exchange_strong(vanished, 0);
}

// Tells whether the open device has gone (unplugged, or its sound server
// went away), for good: SDL reports it stopped, or, where the sound server
// drove the callback, the callback stops and play cursors stand still.
class VanishWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // A device has just opened.
  void Opened(const Mixer& mixer) {
    callbacks_ = mixer.callbacks;
    since_ = Clock::now();
  }
  bool Vanished(const Mixer& mixer) {
    const SDL_AudioDeviceID output = mixer.output;
    if (output == 0) return false;
    if ((output == g_vanished && !g_vanished_silently) ||
        (output == kServerOutput ? mixer.server->Failed()
                                 : SDL_GetAudioDeviceStatus(output) == SDL_AUDIO_STOPPED))
      return true;
    if (mixer.callbacks == callbacks_) return Clock::now() - since_ >= kCallbackStall;
    Opened(mixer);
    return false;
  }

 private:
  uint64_t callbacks_ = 0;
  Clock::time_point since_;
};

// Plays in the device's stead for `span` or until the keeper stops, with the
// keeper's lock held: by the clock and into nothing, a callback's worth at a
// time, so that play cursors move, notifications fire and one-shot buffers
// end as if heard.
void PlayUnheard(Mixer& mixer, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds span) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kPeriod = std::chrono::microseconds(1000000 * kCallbackFrames / kOutputRate);
  std::vector<int16_t> out(kCallbackFrames * kOutputChannels);
  const auto start = Clock::now();
  const auto until = start + span;
  uint64_t played = 0;
  while (!mixer.keeper_stop && Clock::now() < until) {
    mixer.keeper_wake.wait_until(lock, std::min(until, Clock::now() + kPeriod),
                                 [&] { return mixer.keeper_stop; });
    lock.unlock();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const uint64_t due = static_cast<uint64_t>(elapsed.count()) * kOutputRate / 1000000;
    for (uint64_t frames; played < due; played += frames) {
      frames = std::min<uint64_t>(due - played, kCallbackFrames);
      PlayInto(mixer, out.data(), frames);
    }
    lock.lock();
  }
}

// The keeper's thread: closes the device once a whole linger has passed
// without a buffer playing, and opens it again when one starts. Sleeps while
// the device is closed and nothing plays. When no device can be opened (the
// sound server went away, the device was unplugged), the game goes on as a
// silent one: the keeper plays unheard and tries the device again a while
// later, for as long as a buffer plays or one starts. An open device that
// vanishes is closed at the next look, however busy it was kept, and the
// keeper goes on without it the same way.
void KeepOutput(Mixer& mixer) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mixer.keeper_mutex);
  auto sound_seen = Clock::now();
  VanishWatch watch;
  watch.Opened(mixer);
  while (!mixer.keeper_stop) {
    if (mixer.output == 0) {
      if (!mixer.sound_wanted && !AnyPlaying(mixer)) {
        mixer.keeper_wake.wait(lock);
        continue;
      }
      mixer.sound_wanted = false;
      lock.unlock();
      const bool opened = OpenDevice(mixer);
      lock.lock();
      if (!opened) PlayUnheard(mixer, lock, std::chrono::milliseconds(g_retry_ms.load()));
      sound_seen = Clock::now();
      watch.Opened(mixer);
      continue;
    }
    mixer.sound_wanted = false;
    mixer.heard = false;
    const auto linger = std::chrono::milliseconds(g_linger_ms.load());
    mixer.keeper_wake.wait_for(lock, std::min(linger, std::chrono::milliseconds(g_retry_ms.load())),
                               [&] { return mixer.keeper_stop; });
    if (mixer.keeper_stop) continue;
    const bool vanished = watch.Vanished(mixer);
    if (!vanished) {
      if (mixer.sound_wanted || mixer.heard || AnyPlaying(mixer)) sound_seen = Clock::now();
      if (Clock::now() - sound_seen < linger) continue;
    }
    // A buffer that starts from here on sets `sound_wanted`, and the next
    // round opens the device again; one that plays on has it opened again
    // at once.
    lock.unlock();
    CloseDevice(mixer);
    lock.lock();
  }
}

}  // namespace

void WantSound() {
  Mixer& mixer = TheMixer();
  bool closed;
  {
    std::lock_guard<std::mutex> lock(mixer.keeper_mutex);
    mixer.sound_wanted = true;
    closed = mixer.output == 0;
  }
  if (closed) mixer.keeper_wake.notify_one();
}

bool OpenOutput(Mixer& mixer) {
  if (g_manual) return true;
  if (!OpenDevice(mixer)) {
    if (mixer.sdl_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer.sdl_audio = false;
    mixer.backend = Mixer::Backend::kUndecided;
    return false;
  }
  mixer.keeper_stop = false;
  mixer.sound_wanted = false;
  mixer.keeper = std::thread(KeepOutput, std::ref(mixer));
  return true;
}

void CloseOutput(Mixer& mixer) {
  {
    std::lock_guard<std::mutex> lock(mixer.output_mutex);
    if (--mixer.devices > 0) return;
    if (mixer.keeper.joinable()) {
      {
        std::lock_guard<std::mutex> keeper_lock(mixer.keeper_mutex);
        mixer.keeper_stop = true;
      }
      mixer.keeper_wake.notify_one();
      mixer.keeper.join();
      CloseDevice(mixer);
      if (mixer.sdl_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      mixer.sdl_audio = false;
      mixer.backend = Mixer::Backend::kUndecided;
    }
  }
  std::lock_guard<std::mutex> lock(mixer.mutex);
  mixer.pumped.clear();
}

}  // namespace host::sound

namespace w32test {

using namespace host::sound;

void SetAudioManualMode(bool manual) { g_manual = manual; }
void SetAudioLinger(uint32_t ms) { g_linger_ms = ms; }
void SetAudioRetry(uint32_t ms) { g_retry_ms = ms; }

void SetAudioOpenFails(bool fail) {
  g_refused_opens = 0;
  g_fail_open = fail;
}

uint32_t RefusedAudioOpenings() { return g_refused_opens; }
void VanishAudioOutput(Vanishing how) {
  g_vanished_silently = how == Vanishing::kSilently;
  g_vanished = TheMixer().output.load();
}
bool AudioOutputOpen() { return TheMixer().output != 0; }

}  // namespace w32test
