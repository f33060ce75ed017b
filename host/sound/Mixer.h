#pragma once
// The mixer that every DirectSound device shares: the secondary buffers, the
// output's state, and the mixing of the playing buffers into the output, a
// piece at a time, for whatever plays it (SDL's device, the sound server's
// stream, the output keeper playing unheard, or a test's AudioPump). Only
// host/sound/ includes it.

#include <SDL.h>
#include <sys/eventfd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/w32base.h"

namespace host::sound {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// Tests keep what the output plays (w32test::RecordAudioOutput).
extern std::atomic<bool> g_recording;

class SoundBuffer;
class ServerOutput;

// What every device shares: the secondary buffers and the output.
struct Mixer {
  // Held from mixing until the notifications passed are signalled, and while
  // a buffer goes or changes its notifications: once that is done, nothing
  // signals an event the buffer named, and its owner may close the event.
  std::mutex signal_mutex;
  // Guards the buffers and what AudioPump signalled; held while mixing.
  std::mutex mutex;
  std::vector<SoundBuffer*> buffers;  // secondary buffers, oldest first
  // Notifications signalled by AudioPump and not yet awaited: event and the
  // number of its signal.
  std::vector<std::pair<HANDLE, uint64_t>> pumped;
  // Guards the output's life, from the first device to the last. Never held
  // with the other two: SDL holds its device lock while the callback takes
  // `mutex`, and opening or closing the device takes that lock too.
  std::mutex output_mutex;
  int devices = 0;
  // The SDL device while open. The keeper closes it while nothing plays and
  // opens it again when a buffer starts; a buffer's play cursor stands still
  // meanwhile, so its first sound is not lost.
  std::atomic<SDL_AudioDeviceID> output{0};
  // The sound server's stream while `output` is kServerOutput; only the
  // keeper (or the last device's close, once the keeper is gone) touches it.
  std::unique_ptr<class ServerOutput> server;
  // Where the output goes, chosen at the first opening and kept until the
  // last device goes: a server that went away is waited for, not replaced
  // by SDL's drivers (which would reach for the same server or its device).
  enum class Backend { kUndecided, kServer, kSdl } backend = Backend::kUndecided;
  bool sdl_audio = false;  // SDL's audio subsystem is up
  std::thread keeper;
  // Guards what wakes the keeper; held with none of the others.
  std::mutex keeper_mutex;
  std::condition_variable keeper_wake;
  bool keeper_stop = false;
  bool sound_wanted = false;       // a buffer started playing
  std::atomic<bool> heard{false};  // a buffer played since the keeper last looked
  std::atomic<uint64_t> callbacks{0};
  // The output in frames since the mixer began, guarded by `mutex`. Every
  // buffer's own state (play cursor, playing or not) is its state at frame
  // `frame`; the mixer has mixed on from there up to `frame + queued`. An
  // output that plays what it is given at once (SDL's device, or none) keeps
  // `queued` at 0. The sound server's stream keeps a deep queue, so that its
  // thread seldom wakes; the buffers' state follows what the server plays,
  // and a change to a playing buffer takes effect a moment ahead of that:
  // the queue is mixed again from there and rewritten in the server.
  int64_t frame = 0;
  int64_t queued = 0;
  // While the server's stream plays: the frame the server was reading at
  // `read_at`, from which the frame it reads now is told by the clock.
  bool server_live = false;
  int64_t server_read = 0;
  std::chrono::steady_clock::time_point read_at;
  bool rewrite = false;  // the queue is to be mixed again from `frame`
  // Wakes the server's stream thread to rewrite its queue (an eventfd that
  // lives as long as the program).
  int nudge = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The output as it plays while recording, for tests; a rewrite replaces
  // what it rewrites. `recorded_from` is the frame of its first sample.
  std::mutex recorded_mutex;
  std::vector<int16_t> recorded;
  int64_t recorded_from = 0;
};

Mixer& TheMixer();

// With the mixer's mutex held: mixes `frames` frames of every playing buffer
// into `out`, from `ahead` frames after the buffers' state. True when a
// buffer played.
bool MixAhead(Mixer& mixer, int16_t* out, size_t frames, int64_t ahead);

// With the mixer's mutex held: the buffers' state moves on by `frames`
// (within what is queued); the events of the notifications passed go to
// `fired`, for the caller to signal while it holds the signal mutex.
void AdvanceHeard(Mixer& mixer, int64_t frames, std::vector<HANDLE>* fired);

// With the mixer's mutex held: how many frames after the buffers' state
// the output plays now, plus `lead` frames, within what is queued. Always 0
// but while the server's stream plays.
int64_t PlayingAhead(const Mixer& mixer, int64_t lead);

// With the mixer's mutex held: the buffers' state moves on to the frame the
// output plays now, plus `lead` frames.
void CatchUp(Mixer& mixer, int64_t lead, std::vector<HANDLE>* fired);

// With the mixer's mutex held, once the queue's rewrite is written or gone:
// buffers started for it play on from there.
void EndHolds(Mixer& mixer);

// A change to the buffers by the program, with the signal mutex and the
// mixer's mutex held for its life. The buffers' state is first brought on to
// kChangeLead after what the output plays now, where the change takes
// effect, and the server's queue is rewritten from there. A buffer that
// starts waits for the rewrite, should the stream's thread come to it only
// after the server has played that point: it then starts where the rewrite
// begins, whole, a little late. Changes made while a rewrite is pending join
// it. The notifications passed meanwhile are signalled at the end. (A look
// at a buffer takes the mixer's mutex alone, and sees the buffer's state
// moved on to what plays by PlayingAhead.)
class Moment {
 public:
  Moment();
  ~Moment();
  Moment(const Moment&) = delete;
  Moment& operator=(const Moment&) = delete;
  // What the output plays from here on has changed.
  void Changed() { changed_ = true; }
  // So has where `buffer` plays from: it starts (again). A stream thread
  // that rewrites the queue late must not cut its start.
  void Started(SoundBuffer* buffer) {
    changed_ = true;
    started_ = buffer;
  }

 private:
  Mixer& mixer_;
  std::unique_lock<std::mutex> signalling_;
  std::unique_lock<std::mutex> lock_;
  std::vector<HANDLE> fired_;
  bool changed_ = false;
  SoundBuffer* started_ = nullptr;
};

// Keeps what the output plays from `frame` on, replacing what was kept there.
void Record(Mixer& mixer, int64_t frame, const int16_t* samples, size_t count);

// Mixes `frames` frames into `out` and signals the notifications passed.
// True when a buffer played; the frame of the first goes to `first`.
bool PlayInto(Mixer& mixer, int16_t* out, size_t frames, int64_t* first = nullptr);

// Whether a buffer plays.
bool AnyPlaying(Mixer& mixer);

}  // namespace host::sound
