/*
 * Sums the playing buffers into 16-bit output and keeps the frame count that ties their state to
 * what has been heard. PlayInto and AudioPump mix and advance in one step, while MixAhead alone
 * fills a queue whose frames AdvanceHeard accounts for later. Moment brackets the program's
 * changes and asks for queued sound to be mixed again. Where both are needed, `signal_mutex` is
 * taken before `mutex`; events gathered under `mutex` are signalled after its release, with
 * `signal_mutex` still held.
 */
#include "host/sound/Mixer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "host/sound/ServerOutput.h"
#include "host/sound/SoundBuffer.h"
#include "host/system/w32sync.h"
#include "host/test/w32test_audio.h"

namespace host::sound {

std::atomic<bool> g_recording{false};

namespace {

// How far ahead of what the server plays a change to a buffer takes effect:
// time enough to rewrite the queue from there before the server reads it.
constexpr int64_t kChangeLead = kOutputRate / 100;

// Wakes the server's stream thread to rewrite its queue.
void Nudge(Mixer& mixer) {
  const uint64_t one = 1;
  // The eventfd does not block, and a write can find it full only when a wake-up is already
  // pending, so the result is ignored.
  [[maybe_unused]] const ssize_t written = write(mixer.nudge, &one, sizeof one);
}

// Mixes `frames` frames of every playing buffer into `out` for an output
// that plays them at once, and moves the buffers on past them; the events
// of the notifications passed go to `fired`. True when a buffer played.
bool Mix(int16_t* out, size_t frames, std::vector<HANDLE>* fired, int64_t* first = nullptr) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  // What a server's queue held is gone with it.
  AdvanceHeard(mixer, mixer.queued, fired);
  // Read after the queue is dropped and before the buffers advance, so it is the frame of
  // `out[0]`.
  if (first != nullptr) *first = mixer.frame;
  const bool played = MixAhead(mixer, out, frames, 0);
  AdvanceHeard(mixer, static_cast<int64_t>(frames), fired);
  return played;
}

}  // namespace

Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

bool MixAhead(Mixer& mixer, int16_t* out, size_t frames, int64_t ahead) {
  thread_local std::vector<int32_t> mix;
  mix.assign(frames * kOutputChannels, 0);
  bool played = false;
  for (SoundBuffer* buffer : mixer.buffers) played |= buffer->MixInto(mix.data(), frames, ahead);
  // Clamped once, after all buffers are summed in 32 bits: 30000 + 30000 - 30000 stays 30000,
  // where clamping at each step would give 2767. A sum of 60000 becomes 32767 instead of wrapping
  // to -5536.
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
  return played;
}

void AdvanceHeard(Mixer& mixer, int64_t frames, std::vector<HANDLE>* fired) {
  if (frames <= 0) return;
  for (SoundBuffer* buffer : mixer.buffers) buffer->Advance(frames, fired);
  // `frame + queued` stays put while `frames` is within the queue: advancing 300 of 1000 leaves
  // 700. Beyond it, `queued` stops at 0.
  mixer.frame += frames;
  mixer.queued = std::max<int64_t>(mixer.queued - frames, 0);
}

int64_t PlayingAhead(const Mixer& mixer, int64_t lead) {
  if (!mixer.server_live) return 0;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - mixer.read_at);
  const int64_t now = mixer.server_read + elapsed.count() * kOutputRate / 1000000 + lead;
  // With `server_read` 1000 read 10 ms ago, the server is at 1441; a lead of 441 and `frame` 1200
  // give 682. The clamp keeps buffers from moving back or past what was mixed.
  return std::clamp<int64_t>(now - mixer.frame, 0, mixer.queued);
}

void CatchUp(Mixer& mixer, int64_t lead, std::vector<HANDLE>* fired) {
  AdvanceHeard(mixer, PlayingAhead(mixer, lead), fired);
}

void EndHolds(Mixer& mixer) {
  for (SoundBuffer* buffer : mixer.buffers) buffer->EndHold();
}

Moment::Moment() : mixer_(TheMixer()), signalling_(mixer_.signal_mutex), lock_(mixer_.mutex) {
  // The lead is 441 frames, 10 ms. While a rewrite is pending the state stays put, as `frame` is
  // where that rewrite begins.
  if (!mixer_.rewrite) CatchUp(mixer_, kChangeLead, &fired_);
}

Moment::~Moment() {
  // With an empty queue there is nothing to replace; the next mixing picks the change up.
  const bool nudge = changed_ && mixer_.server_live && mixer_.queued > 0;
  if (nudge) mixer_.rewrite = true;
  if (nudge && started_ != nullptr) started_->Hold();
  // Buffers are free again before the events wake their waiters, but `signal_mutex` stays held so
  // that no buffer can go while its event is being signalled.
  lock_.unlock();
  for (HANDLE event : fired_) host::SignalEvent(event);
  signalling_.unlock();
  if (nudge) Nudge(mixer_);
}

void Record(Mixer& mixer, int64_t frame, const int16_t* samples, size_t count) {
  std::lock_guard<std::mutex> lock(mixer.recorded_mutex);
  // Drops what precedes the recording: from frame 90 with `recorded_from` 100, the first 20
  // samples are skipped.
  if (frame < mixer.recorded_from) {
    const auto skip = static_cast<size_t>(mixer.recorded_from - frame) * kOutputChannels;
    if (skip >= count) return;
    samples += skip;
    count -= skip;
    frame = mixer.recorded_from;
  }
  const auto at = static_cast<size_t>(frame - mixer.recorded_from) * kOutputChannels;
  // Grows only, filling a gap with silence; a shorter rewrite leaves the later samples in place.
  if (mixer.recorded.size() < at + count) mixer.recorded.resize(at + count);
  std::copy(samples, samples + count, mixer.recorded.begin() + static_cast<ptrdiff_t>(at));
}

bool PlayInto(Mixer& mixer, int16_t* out, size_t frames, int64_t* first) {
  thread_local std::vector<HANDLE> fired;
  fired.clear();
  std::lock_guard<std::mutex> lock(mixer.signal_mutex);
  const bool played = Mix(out, frames, &fired, first);
  for (HANDLE event : fired) host::SignalEvent(event);
  return played;
}

bool AnyPlaying(Mixer& mixer) {
  std::lock_guard<std::mutex> lock(mixer.mutex);
  return std::any_of(mixer.buffers.begin(), mixer.buffers.end(),
                     [](const SoundBuffer* buffer) { return buffer->Playing(); });
}

}  // namespace host::sound

namespace w32test {

using namespace host::sound;

std::vector<int16_t> AudioPump(size_t frames) {
  std::vector<int16_t> out(frames * kOutputChannels, 0);
  Mixer& mixer = TheMixer();
  {
    std::lock_guard<std::mutex> lock(mixer.output_mutex);
    if (mixer.output != 0) {
      HostUnsupported("AudioPump", "an audio device is open");
      return out;
    }
  }
  std::vector<HANDLE> fired;
  std::vector<std::pair<HANDLE, uint64_t>> signalled;
  {
    std::lock_guard<std::mutex> signalling(mixer.signal_mutex);
    Mix(out.data(), frames, &fired);
    for (HANDLE event : fired) signalled.emplace_back(event, host::SignalEvent(event));
  }
  std::lock_guard<std::mutex> lock(mixer.mutex);
  mixer.pumped.insert(mixer.pumped.end(), signalled.begin(), signalled.end());
  return out;
}

bool AwaitNotificationsServed(uint32_t timeout_ms) {
  std::vector<std::pair<HANDLE, uint64_t>> pumped;
  {
    Mixer& mixer = TheMixer();
    std::lock_guard<std::mutex> lock(mixer.mutex);
    // Taken out under the lock but awaited without it, so threads serving the events can use the
    // mixer meanwhile. After a timeout the rest are not awaited again.
    pumped.swap(mixer.pumped);
  }
  // One deadline covers the whole list; once it has passed, the remaining events are still checked
  // with a wait of 0.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (const auto& [event, count] : pumped) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!host::AwaitEventServed(event, count, static_cast<uint32_t>(std::max<int64_t>(left.count(), 0))))
      return false;
  }
  return true;
}

void RecordAudioOutput(bool record) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> mixing(mixer.mutex);
  std::lock_guard<std::mutex> lock(mixer.recorded_mutex);
  mixer.recorded.clear();
  // Starts at the first frame not yet mixed: `frame` 5000 with 2000 queued gives 7000, so sound
  // queued earlier is left out.
  mixer.recorded_from = mixer.frame + mixer.queued;
  g_recording = record;
}

std::vector<int16_t> RecordedAudio() {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.recorded_mutex);
  return mixer.recorded;
}
size_t RecordedAudioFrames() {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.recorded_mutex);
  return mixer.recorded.size() / 2;
}

}  // namespace w32test
