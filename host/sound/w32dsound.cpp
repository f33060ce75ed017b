#include "host/sound/w32dsound.h"

#include <SDL.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "host/test/w32test_audio.h"
#include "host/system/w32sync.h"

// Our own identifier: nothing outside this program asks for the interface.
const GUID IID_IDirectSoundNotify = {
    0x51764e74, 0x7176, 0x4f72, {0x76, 0x65, 0x6c, 0x6e, 0x6f, 0x74, 0x69, 0x66}};

namespace {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
constexpr Uint16 kCallbackFrames = 1024;
constexpr DWORD kWriteCursorLead = 4096;
constexpr DWORD kSecondaryFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                  DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY |
                                  DSBCAPS_GETCURRENTPOSITION2;

std::atomic<bool> g_manual{false};
std::atomic<bool> g_fail_create{false};
std::atomic<bool> g_fail_lock{false};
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
std::atomic<uint32_t> g_rewrite_delay_ms{0};
// The open device that tests made vanish, 0 when none, and whether its
// callback stopped (else it goes on into nothing).
std::atomic<SDL_AudioDeviceID> g_vanished{0};
std::atomic<bool> g_vanished_silently{false};
// An open device calls back every ~23 ms, the sound server's stream every
// ~150 ms (neither is ever paused): one that has not for this long is taken
// as gone. Long enough that a loaded machine does not lose a working device,
// nor a stream the one that a null sink just woken from idle, which takes two
// seconds of sound at once.
constexpr std::chrono::milliseconds kCallbackStall{2500};
std::atomic<uint32_t> g_refused_opens{0};
std::atomic<bool> g_recording{false};

// Attenuation in hundredths of a decibel as a linear factor; the minimum is
// silence.
float Gain(LONG hundredths) {
  return hundredths <= DSBVOLUME_MIN ? 0.0f : static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

bool IsOutputFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == kOutputChannels &&
         f.nSamplesPerSec == kOutputRate && f.wBitsPerSample == 16 && f.nBlockAlign == 4;
}

bool IsMixableFormat(const WAVEFORMATEX* f) {
  return f != nullptr && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
         (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
         f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 && f->nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

HRESULT Unsupported(const char* function, const char* what) {
  HostUnsupported(function, what);
  return DSERR_INVALIDCALL;
}

class DirectSound;
class SoundBuffer;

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

Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

// One buffer, primary or secondary. The primary buffer only takes the output
// format; everything else belongs to secondary buffers. All state is guarded
// by the mixer's mutex, which the mixer holds while it mixes.
class SoundBuffer final : public IDirectSoundBuffer {
 public:
  SoundBuffer(DirectSound* device, DWORD flags, const WAVEFORMATEX* format, std::shared_ptr<uint8_t[]> data,
              DWORD bytes);
  // A buffer of the same samples, format, controls and settings, stopped at
  // its start (IDirectSound::DuplicateSoundBuffer).
  HRESULT Duplicate(IDirectSoundBuffer** duplicate);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD offset) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  HRESULT Restore() override;

  HRESULT SetNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions);

  // With the mixer's mutex held: adds `frames` output frames of this buffer,
  // from `ahead` frames after its state, to `mix`. False when the buffer does
  // not play there.
  bool MixInto(int32_t* mix, size_t frames, int64_t ahead) const;
  // With the mixer's mutex held: moves the buffer's state on by `frames`
  // output frames, as playing them would, and appends the events of the
  // notifications passed.
  void Advance(int64_t frames, std::vector<HANDLE>* fired);
  // With the mixer's mutex held: the buffer starts playing where the queue's
  // rewrite begins, however late the stream's thread writes it, rather than
  // where the change was made (which the server may have played by then).
  void Hold() { held_ = true; }
  void EndHold() { held_ = false; }
  w32test::SoundBufferState State() const;
  bool Playing() const { return playing_ && !lost_; }
  void Lose(int failed_restores);

 private:
  ~SoundBuffer() override;
  bool Primary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
  uint32_t Frames() const { return bytes_ / format_.nBlockAlign; }
  DWORD Rate() const { return frequency_ != 0 ? frequency_ : format_.nSamplesPerSec; }
  // Play cursor steps (32.32 frames) per output frame.
  uint64_t Step() const { return (static_cast<uint64_t>(Rate()) << 32) / kOutputRate; }
  // The play cursor `frames` output frames on; false when the buffer no
  // longer plays there (it never did, or a one-shot buffer has ended).
  bool Ahead(int64_t frames, uint64_t* position) const;
  void ReadFrame(uint32_t index, float* left, float* right) const;
  void Sample(uint64_t position, float* left, float* right) const;
  void CollectNotifications(uint64_t start, uint64_t travelled, std::vector<HANDLE>* fired) const;
  HRESULT NeedsControl(DWORD control) const;
  // A control's value, for a buffer that has the control.
  template <typename T>
  HRESULT Load(DWORD control, T SoundBuffer::*member, T* value) {
    if (HRESULT hr = NeedsControl(control); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(TheMixer().mutex);
    *value = this->*member;
    return DS_OK;
  }
  // Sets a control's value, for a buffer that has the control and a value in
  // its range.
  template <typename T>
  HRESULT Store(DWORD control, bool in_range, T SoundBuffer::*member, T value);

  DirectSound* device_;
  std::atomic<ULONG> refs_{1};
  const DWORD flags_;
  WAVEFORMATEX format_{};
  std::shared_ptr<uint8_t[]> data_;  // shared with the buffer's duplicates
  const DWORD bytes_;
  uint64_t position_ = 0;  // in frames, 32.32 fixed point
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  bool held_ = false;  // not moved on until the rewrite is written
  int failed_restores_ = 0;
  LONG volume_ = DSBVOLUME_MAX;
  LONG pan_ = 0;
  DWORD frequency_ = DSBFREQUENCY_ORIGINAL;
  std::vector<DSBPOSITIONNOTIFY> notifications_;
};

// With the mixer's mutex held: mixes `frames` frames of every playing buffer
// into `out`, from `ahead` frames after the buffers' state. True when a
// buffer played.
bool MixAhead(Mixer& mixer, int16_t* out, size_t frames, int64_t ahead) {
  thread_local std::vector<int32_t> mix;
  mix.assign(frames * kOutputChannels, 0);
  bool played = false;
  for (SoundBuffer* buffer : mixer.buffers) played |= buffer->MixInto(mix.data(), frames, ahead);
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
  return played;
}

// With the mixer's mutex held: the buffers' state moves on by `frames`
// (within what is queued); the events of the notifications passed go to
// `fired`, for the caller to signal while it holds the signal mutex.
void AdvanceHeard(Mixer& mixer, int64_t frames, std::vector<HANDLE>* fired) {
  if (frames <= 0) return;
  for (SoundBuffer* buffer : mixer.buffers) buffer->Advance(frames, fired);
  mixer.frame += frames;
  mixer.queued = std::max<int64_t>(mixer.queued - frames, 0);
}

// How far ahead of what the server plays a change to a buffer takes effect:
// time enough to rewrite the queue from there before the server reads it.
constexpr int64_t kChangeLead = kOutputRate / 100;

// With the mixer's mutex held: how many frames after the buffers' state
// the output plays now, plus `lead` frames, within what is queued. Always 0
// but while the server's stream plays.
int64_t PlayingAhead(const Mixer& mixer, int64_t lead) {
  if (!mixer.server_live) return 0;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - mixer.read_at);
  const int64_t now = mixer.server_read + elapsed.count() * kOutputRate / 1000000 + lead;
  return std::clamp<int64_t>(now - mixer.frame, 0, mixer.queued);
}

// With the mixer's mutex held: the buffers' state moves on to the frame the
// output plays now, plus `lead` frames.
void CatchUp(Mixer& mixer, int64_t lead, std::vector<HANDLE>* fired) {
  AdvanceHeard(mixer, PlayingAhead(mixer, lead), fired);
}

// With the mixer's mutex held, once the queue's rewrite is written or gone:
// buffers started for it play on from there.
void EndHolds(Mixer& mixer) {
  for (SoundBuffer* buffer : mixer.buffers) buffer->EndHold();
}

// Wakes the server's stream thread to rewrite its queue.
void Nudge(Mixer& mixer) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(mixer.nudge, &one, sizeof one);
}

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
  Moment() : mixer_(TheMixer()), signalling_(mixer_.signal_mutex), lock_(mixer_.mutex) {
    if (!mixer_.rewrite) CatchUp(mixer_, kChangeLead, &fired_);
  }
  ~Moment() {
    const bool nudge = changed_ && mixer_.server_live && mixer_.queued > 0;
    if (nudge) mixer_.rewrite = true;
    if (nudge && started_ != nullptr) started_->Hold();
    lock_.unlock();
    for (HANDLE event : fired_) host::SignalEvent(event);
    signalling_.unlock();
    if (nudge) Nudge(mixer_);
  }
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

template <typename T>
HRESULT SoundBuffer::Store(DWORD control, bool in_range, T SoundBuffer::*member, T value) {
  if (HRESULT hr = NeedsControl(control); FAILED(hr)) return hr;
  if (!in_range) return DSERR_INVALIDPARAM;
  Moment moment;
  this->*member = value;
  if (Playing()) moment.Changed();
  return DS_OK;
}

// Mixes `frames` frames of every playing buffer into `out` for an output
// that plays them at once, and moves the buffers on past them; the events
// of the notifications passed go to `fired`. True when a buffer played.
bool Mix(int16_t* out, size_t frames, std::vector<HANDLE>* fired, int64_t* first = nullptr) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  // What a server's queue held is gone with it.
  AdvanceHeard(mixer, mixer.queued, fired);
  if (first != nullptr) *first = mixer.frame;
  const bool played = MixAhead(mixer, out, frames, 0);
  AdvanceHeard(mixer, static_cast<int64_t>(frames), fired);
  return played;
}

// Keeps what the output plays from `frame` on, replacing what was kept there.
void Record(Mixer& mixer, int64_t frame, const int16_t* samples, size_t count) {
  std::lock_guard<std::mutex> lock(mixer.recorded_mutex);
  if (frame < mixer.recorded_from) {
    const auto skip = static_cast<size_t>(mixer.recorded_from - frame) * kOutputChannels;
    if (skip >= count) return;
    samples += skip;
    count -= skip;
    frame = mixer.recorded_from;
  }
  const auto at = static_cast<size_t>(frame - mixer.recorded_from) * kOutputChannels;
  if (mixer.recorded.size() < at + count) mixer.recorded.resize(at + count);
  std::copy(samples, samples + count, mixer.recorded.begin() + static_cast<ptrdiff_t>(at));
}

// Mixes `frames` frames into `out` and signals the notifications passed.
// True when a buffer played; the frame of the first goes to `first`.
bool PlayInto(Mixer& mixer, int16_t* out, size_t frames, int64_t* first = nullptr) {
  thread_local std::vector<HANDLE> fired;
  fired.clear();
  std::lock_guard<std::mutex> lock(mixer.signal_mutex);
  const bool played = Mix(out, frames, &fired, first);
  for (HANDLE event : fired) host::SignalEvent(event);
  return played;
}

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

// The stream's samples go to the server inline, in the messages that carry
// them: from shared memory the server sends a message back for every block
// it has played, which doubles the stream thread's wakeups. libpulse reads
// this when a connection is made; it is set while the program loads, before
// any other thread could read the environment.
[[maybe_unused]] const bool kInlineSamples = [] { return setenv("PULSE_MEMPOOL_DISABLE", "1", 0) == 0; }();

// `output` while the sound server's stream plays; SDL numbers its devices
// from 1 up.
constexpr SDL_AudioDeviceID kServerOutput = 0x7fffffff;

// A stream straight to a PulseAudio server (PipeWire's stands in for one),
// in SDL's place: SDL 2.26 leaves the size of the server's requests to the
// server, a quarter of its buffer, and so wakes 200-300 times a second. This
// stream asks for pieces of kServerRequest with kServerLatency queued in
// all (the queue never holds less than their difference, so a late thread
// has that long before the sound breaks), and so its thread wakes about 7
// times a second while the sound goes on as it is: each wake of a thread
// costs far more than mixing a piece. A change to a playing buffer (one
// starts, stops, changes its volume...) does not wait behind the queue: the
// thread is woken at once, mixes the queue again from kChangeLead after the
// frame the server plays now and writes it over the old one in the server,
// so a sound that starts is heard within about 10 ms (plus the sink's own
// latency). The frame the server plays is told by its requests: it asks for
// what it has played, and holds the rest of kServerLatency.
class ServerOutput {
 public:
  static constexpr pa_usec_t kServerLatency = 300000;
  static constexpr pa_usec_t kServerRequest = 150000;

  // A stream that plays, or null when no server answers.
  static std::unique_ptr<ServerOutput> Open(Mixer& mixer) {
    std::unique_ptr<ServerOutput> output(new ServerOutput(mixer));
    if (!output->Connect()) return nullptr;
    output->thread_ = std::thread([raw = output.get()] { raw->Run(); });
    return output;
  }

  ~ServerOutput() {
    if (thread_.joinable()) {
      quit_ = true;
      pa_mainloop_wakeup(loop_);
      thread_.join();
    }
    if (nudged_ != nullptr) pa_mainloop_get_api(loop_)->io_free(nudged_);
    if (stream_ != nullptr) {
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_mainloop_free(loop_);
    // What the server's queue held is not played: the buffers go on from
    // its end.
    std::vector<HANDLE> fired;
    {
      std::lock_guard<std::mutex> signalling(mixer_.signal_mutex);
      {
        std::lock_guard<std::mutex> lock(mixer_.mutex);
        AdvanceHeard(mixer_, mixer_.queued, &fired);
        EndHolds(mixer_);
        mixer_.server_live = false;
        mixer_.rewrite = false;
      }
      for (HANDLE event : fired) host::SignalEvent(event);
    }
  }

  // The server went away or dropped the stream.
  bool Failed() const { return failed_; }

 private:
  explicit ServerOutput(Mixer& mixer) : mixer_(mixer) {}

  // Runs the loop until `ready` or a failure, for at most two seconds: a
  // server that does not answer must not hold the game up.
  template <typename Ready>
  bool Await(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!failed_) {
      if (ready()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (pa_mainloop_prepare(loop_, 100000) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0)
        return false;
    }
    return false;
  }

  bool Connect() {
    // Only where SDL would use the server itself: tests and players who
    // chose another driver keep it.
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver != nullptr && *driver != 0 && SDL_strcasecmp(driver, "pulseaudio") != 0) return false;
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), program_invocation_short_name);
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, &ServerOutput::OnContextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !Await([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }))
      return false;
    const pa_sample_spec spec{PA_SAMPLE_S16NE, kOutputRate, kOutputChannels};
    stream_ = pa_stream_new(context_, "Sound", &spec, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &ServerOutput::OnStreamState, this);
    pa_stream_set_write_callback(stream_, &ServerOutput::OnWrite, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kServerLatency, &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kServerRequest, &spec));
    attr.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) != 0 ||
        !Await([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }))
      return false;
    // Without the eventfd, changes wait for the server's next request.
    pa_mainloop_api* api = pa_mainloop_get_api(loop_);
    if (mixer_.nudge >= 0) nudged_ = api->io_new(api, mixer_.nudge, PA_IO_EVENT_INPUT, &ServerOutput::OnNudge, this);
    return true;
  }

  void Run() {
    pthread_setname_np(pthread_self(), "SoundServer");
    while (!quit_)
      if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
  }

  static void OnContextState(pa_context* context, void* self) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) static_cast<ServerOutput*>(self)->failed_ = true;
  }
  static void OnStreamState(pa_stream* stream, void* self) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) static_cast<ServerOutput*>(self)->failed_ = true;
  }
  // The server asks for `bytes` more.
  static void OnWrite(pa_stream*, size_t bytes, void* self) { static_cast<ServerOutput*>(self)->Write(bytes); }
  // A buffer changed: the queue is rewritten.
  static void OnNudge(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    uint64_t count;
    while (read(fd, &count, sizeof count) > 0) {
    }
    if (const uint32_t delay = g_rewrite_delay_ms.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    static_cast<ServerOutput*>(self)->Write(0);
  }

  // Writes `bytes` more to the server, mixed straight into its memory, after
  // the queue mixed again from the buffers' state when a buffer changed, and
  // signals the notifications that the server's playing passed.
  void Write(size_t bytes) {
    constexpr size_t kFrameBytes = kOutputChannels * sizeof(int16_t);
    const auto frames = static_cast<int64_t>(bytes / kFrameBytes);
    thread_local std::vector<HANDLE> fired;
    fired.clear();
    std::lock_guard<std::mutex> signalling(mixer_.signal_mutex);
    {
      std::lock_guard<std::mutex> lock(mixer_.mutex);
      if (!started_) {
        // The stream's first frame is frame 0 of its write index.
        started_ = true;
        AdvanceHeard(mixer_, mixer_.queued, &fired);
        base_ = mixer_.frame;
        mixer_.server_read = mixer_.frame;
        mixer_.read_at = std::chrono::steady_clock::now();
      }
      const bool vanished = g_vanished != 0;
      if (frames > 0) {
        if (!vanished || !g_vanished_silently) ++mixer_.callbacks;
        if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_))
          mixer_.server_read = mixer_.frame + mixer_.queued + frames - attr->tlength / kFrameBytes;
        mixer_.read_at = std::chrono::steady_clock::now();
        mixer_.server_live = true;
      }
      CatchUp(mixer_, 0, &fired);
      const int64_t end = mixer_.frame + mixer_.queued;
      const int64_t from = mixer_.rewrite ? mixer_.frame : end;
      mixer_.rewrite = false;
      if (!WriteRange(from, end + frames, from < end, vanished)) failed_ = true;
      EndHolds(mixer_);
    }
    for (HANDLE event : fired) host::SignalEvent(event);
  }

  // With the mixer's mutex held: mixes frames `from` up to `to` and writes
  // them to the server at their place in the stream, over what was there
  // (`over`), and queues them.
  bool WriteRange(int64_t from, int64_t to, bool over, bool vanished) {
    constexpr size_t kFrameBytes = kOutputChannels * sizeof(int16_t);
    for (int64_t at = from; at < to;) {
      void* data = nullptr;
      size_t size = static_cast<size_t>(to - at) * kFrameBytes;
      if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) return false;
      size = std::min<size_t>(size, static_cast<size_t>(to - at) * kFrameBytes) / kFrameBytes * kFrameBytes;
      if (size == 0) {
        pa_stream_cancel_write(stream_);
        return true;
      }
      auto* out = static_cast<int16_t*>(data);
      const size_t count = size / kFrameBytes;
      if (MixAhead(mixer_, out, count, at - mixer_.frame) && !vanished) mixer_.heard = true;
      if (vanished) std::memset(out, 0, size);
      if (g_recording) Record(mixer_, at, out, count * kOutputChannels);
      // A rewrite goes to its place in the stream; the server then asks for
      // what it took as written, so its requests stay the queue's.
      const bool seek = over && at == from;
      if (pa_stream_write(stream_, data, size, nullptr, seek ? (at - base_) * static_cast<int64_t>(kFrameBytes) : 0,
                          seek ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE) < 0)
        return false;
      at += static_cast<int64_t>(count);
      mixer_.queued = std::max(mixer_.queued, at - mixer_.frame);
    }
    return true;
  }

  Mixer& mixer_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_io_event* nudged_ = nullptr;
  bool started_ = false;
  int64_t base_ = 0;  // the mixer's frame at the stream's start
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::atomic<bool> failed_{false};
};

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
        (output == kServerOutput ? mixer.server->Failed() : SDL_GetAudioDeviceStatus(output) == SDL_AUDIO_STOPPED))
      return true;
    if (mixer.callbacks == callbacks_) return Clock::now() - since_ >= kCallbackStall;
    Opened(mixer);
    return false;
  }

 private:
  uint64_t callbacks_ = 0;
  Clock::time_point since_;
};

bool AnyPlaying(Mixer& mixer);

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

// Tells the keeper that a buffer started playing. Only a closed device needs
// waking it: while the device is open (or closing), the keeper looks at
// `sound_wanted` before it sleeps again.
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

// Opens the output for the first device; the caller holds the output mutex.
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

class DirectSound final : public IDirectSound {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      CloseOutput(TheMixer());
      delete this;
    }
    return left;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override {
    if (buffer == nullptr || desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC))
      return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer != nullptr) return Unsupported("CreateSoundBuffer", "aggregation");
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return CreatePrimary(*desc, buffer);
    if ((desc->dwFlags & ~kSecondaryFlags) != 0) return Unsupported("CreateSoundBuffer", "flags");
    if (!IsMixableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[desc->dwBufferBytes]());
    if (!data) return DSERR_OUTOFMEMORY;
    *buffer = new SoundBuffer(this, desc->dwFlags, desc->lpwfxFormat, std::move(data), desc->dwBufferBytes);
    return DS_OK;
  }

  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override {
    if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    return static_cast<SoundBuffer*>(original)->Duplicate(duplicate);
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY) return Unsupported("SetCooperativeLevel", "level");
    level_ = level;
    return DS_OK;
  }

  bool MaySetFormat() const { return level_ == DSSCL_PRIORITY; }

 private:
  ~DirectSound() = default;

  HRESULT CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer) {
    if ((desc.dwFlags & ~(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME)) != 0)
      return Unsupported("CreateSoundBuffer", "primary buffer flags");
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
    *buffer = new SoundBuffer(this, desc.dwFlags, nullptr, nullptr, 0);
    return DS_OK;
  }

  std::atomic<ULONG> refs_{1};
  std::atomic<DWORD> level_{0};
};

class SoundNotify final : public IDirectSoundNotify {
 public:
  explicit SoundNotify(SoundBuffer* buffer) : buffer_(buffer) { buffer_->AddRef(); }
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      buffer_->Release();
      delete this;
    }
    return left;
  }
  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override {
    return buffer_->SetNotifications(count, positions);
  }

 private:
  ~SoundNotify() override = default;
  SoundBuffer* buffer_;
  std::atomic<ULONG> refs_{1};
};

SoundBuffer::SoundBuffer(DirectSound* device, DWORD flags, const WAVEFORMATEX* format,
                         std::shared_ptr<uint8_t[]> data, DWORD bytes)
    : device_(device), flags_(flags), data_(std::move(data)), bytes_(bytes) {
  device_->AddRef();
  if (format != nullptr) format_ = *format;
  if (Primary()) return;
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  mixer.buffers.push_back(this);
}

SoundBuffer::~SoundBuffer() { device_->Release(); }

ULONG SoundBuffer::Release() {
  ULONG left = --refs_;
  if (left != 0) return left;
  if (!Primary()) {
    Moment moment;
    if (Playing()) moment.Changed();
    Mixer& mixer = TheMixer();
    mixer.buffers.erase(std::find(mixer.buffers.begin(), mixer.buffers.end(), this));
  }
  // Not under the locks: the last buffer may release the device, and closing
  // the output waits for a running callback.
  delete this;
  return 0;
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (std::memcmp(&iid, &IID_IDirectSoundNotify, sizeof(GUID)) != 0 ||
      (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY) == 0) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectSoundNotify*>(new SoundNotify(this));
  return DS_OK;
}

HRESULT SoundBuffer::Duplicate(IDirectSoundBuffer** duplicate) {
  if (Primary()) return DSERR_INVALIDCALL;
  Mixer& mixer = TheMixer();
  LONG volume, pan;
  DWORD frequency;
  {
    std::lock_guard<std::mutex> lock(mixer.mutex);
    if (lost_) return DSERR_BUFFERLOST;
    volume = volume_;
    pan = pan_;
    frequency = frequency_;
  }
  // Stopped, so the mixer passes it by until the settings are in.
  auto* made = new SoundBuffer(device_, flags_, &format_, data_, bytes_);
  {
    std::lock_guard<std::mutex> lock(mixer.mutex);
    made->volume_ = volume;
    made->pan_ = pan;
    made->frequency_ = frequency;
  }
  *duplicate = made;
  return DS_OK;
}

HRESULT SoundBuffer::NeedsControl(DWORD control) const {
  if (Primary()) return Unsupported("IDirectSoundBuffer", "operation on the primary buffer");
  return (flags_ & control) == control ? DS_OK : DSERR_CONTROLUNAVAIL;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  uint64_t position;
  Ahead(held_ ? 0 : PlayingAhead(mixer, 0), &position);
  DWORD at = static_cast<DWORD>(position >> 32) * format_.nBlockAlign;
  if (play != nullptr) *play = at;
  if (write != nullptr) *write = (at + kWriteCursorLead) % bytes_;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency) {
  if (HRESULT hr = NeedsControl(DSBCAPS_CTRLFREQUENCY); FAILED(hr)) return hr;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  *frequency = Rate();
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan) { return Load(DSBCAPS_CTRLPAN, &SoundBuffer::pan_, pan); }

HRESULT SoundBuffer::GetStatus(DWORD* status) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  uint64_t position;
  const bool playing = Ahead(held_ ? 0 : PlayingAhead(mixer, 0), &position);
  *status = (playing ? DSBSTATUS_PLAYING : 0) | (playing && looping_ ? DSBSTATUS_LOOPING : 0) |
            (lost_ ? DSBSTATUS_BUFFERLOST : 0);
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
  return Load(DSBCAPS_CTRLVOLUME, &SoundBuffer::volume_, volume);
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                          DWORD flags) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  if (flags != 0) return Unsupported("IDirectSoundBuffer::Lock", "flags");
  if (part1 == nullptr || bytes1 == nullptr || offset >= bytes_ || bytes == 0 || bytes > bytes_)
    return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  if (lost_) return DSERR_BUFFERLOST;
  if (g_fail_lock) return DSERR_INVALIDCALL;
  DWORD first = std::min(bytes, bytes_ - offset);
  *part1 = data_.get() + offset;
  *bytes1 = first;
  if (part2 != nullptr) *part2 = first < bytes ? data_.get() : nullptr;
  if (bytes2 != nullptr) *bytes2 = bytes - first;
  return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  auto inside = [&](void* part, DWORD bytes) {
    auto* p = static_cast<uint8_t*>(part);
    return part == nullptr ||
           (p >= data_.get() && bytes <= bytes_ && static_cast<DWORD>(p - data_.get()) <= bytes_ - bytes);
  };
  return inside(part1, bytes1) && inside(part2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING) != 0)
    return Unsupported("IDirectSoundBuffer::Play", "arguments");
  {
    Moment moment;
    if (lost_) return DSERR_BUFFERLOST;
    if (Playing())
      moment.Changed();
    else
      moment.Started(this);
    playing_ = true;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
  }
  WantSound();
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  if (offset >= bytes_) return DSERR_INVALIDPARAM;
  Moment moment;
  position_ = static_cast<uint64_t>(offset / format_.nBlockAlign) << 32;
  if (Playing()) moment.Started(this);
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (!Primary()) return DSERR_INVALIDCALL;
  if (!device_->MaySetFormat()) return DSERR_PRIOLEVELNEEDED;
  if (format == nullptr || !IsOutputFormat(*format))
    return Unsupported("SetFormat", "format other than the output's");
  format_ = *format;
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
  return Store(
      DSBCAPS_CTRLFREQUENCY,
      frequency == DSBFREQUENCY_ORIGINAL || (frequency >= DSBFREQUENCY_MIN && frequency <= DSBFREQUENCY_MAX),
      &SoundBuffer::frequency_, frequency);
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  return Store(DSBCAPS_CTRLPAN, pan >= DSBPAN_LEFT && pan <= DSBPAN_RIGHT, &SoundBuffer::pan_, pan);
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  return Store(DSBCAPS_CTRLVOLUME, volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX, &SoundBuffer::volume_,
               volume);
}

HRESULT SoundBuffer::Stop() {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  Moment moment;
  if (Playing()) moment.Changed();
  playing_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::Restore() {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  if (lost_ && failed_restores_ > 0) {
    --failed_restores_;
    return DSERR_BUFFERLOST;
  }
  lost_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::SetNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions) {
  if (count > 0 && positions == nullptr) return DSERR_INVALIDPARAM;
  for (DWORD i = 0; i < count; ++i)
    if (positions[i].dwOffset >= bytes_ || positions[i].hEventNotify == nullptr) return DSERR_INVALIDPARAM;
  Moment moment;
  if (playing_) return DSERR_INVALIDCALL;
  notifications_.assign(positions, positions + count);
  return DS_OK;
}

void SoundBuffer::ReadFrame(uint32_t index, float* left, float* right) const {
  const uint8_t* frame = data_.get() + static_cast<size_t>(index) * format_.nBlockAlign;
  auto sample = [&](int channel) -> float {
    if (format_.wBitsPerSample == 8) return (frame[channel] - 128) * 256.0f;
    const uint8_t* p = frame + 2 * channel;
    return static_cast<int16_t>(p[0] | (p[1] << 8));
  };
  *left = sample(0);
  *right = format_.nChannels == 2 ? sample(1) : *left;
}

// The buffer's signal at a 32.32 frame position, interpolated linearly
// between the frame there and the next one.
void SoundBuffer::Sample(uint64_t position, float* left, float* right) const {
  uint32_t index = static_cast<uint32_t>(position >> 32);
  uint32_t fraction = static_cast<uint32_t>(position);
  ReadFrame(index, left, right);
  if (fraction == 0) return;
  uint32_t next = index + 1 < Frames() ? index + 1 : looping_ ? 0 : index;
  float next_left, next_right;
  ReadFrame(next, &next_left, &next_right);
  float t = static_cast<float>(fraction * (1.0 / 4294967296.0));
  *left += (next_left - *left) * t;
  *right += (next_right - *right) * t;
}

bool SoundBuffer::Ahead(int64_t frames, uint64_t* position) const {
  *position = position_;
  if (!playing_ || lost_) return false;
  if (frames <= 0) return true;
  const uint64_t length = static_cast<uint64_t>(Frames()) << 32;
  const uint64_t at = position_ + static_cast<uint64_t>(frames) * Step();
  if (at < length) {
    *position = at;
    return true;
  }
  *position = looping_ ? at % length : 0;
  return looping_;
}

bool SoundBuffer::MixInto(int32_t* mix, size_t frames, int64_t ahead) const {
  uint64_t position;
  if (!Ahead(ahead, &position)) return false;
  const uint64_t length = static_cast<uint64_t>(Frames()) << 32;
  const uint64_t step = Step();
  const float gain = Gain(volume_);
  const float left_gain = gain * Gain(-std::max<LONG>(pan_, 0));
  const float right_gain = gain * Gain(std::min<LONG>(pan_, 0));
  for (size_t i = 0; i < frames; ++i) {
    float left, right;
    Sample(position, &left, &right);
    mix[2 * i] += static_cast<int32_t>(std::lrint(left * left_gain));
    mix[2 * i + 1] += static_cast<int32_t>(std::lrint(right * right_gain));
    position += step;
    if (position < length) continue;
    // A one-shot buffer ends here.
    if (!looping_) break;
    position %= length;
  }
  return true;
}

void SoundBuffer::Advance(int64_t frames, std::vector<HANDLE>* fired) {
  if (!playing_ || lost_ || held_ || frames <= 0) return;
  const uint64_t start = position_;
  uint64_t travelled = static_cast<uint64_t>(frames) * Step();
  if (Ahead(frames, &position_)) {
    CollectNotifications(start, travelled, fired);
    return;
  }
  // The end: the buffer stops and goes back to its start.
  travelled = (static_cast<uint64_t>(Frames()) << 32) - start;
  playing_ = false;
  CollectNotifications(start, travelled, fired);
}

// The notifications whose offsets the play cursor reached or passed going
// `travelled` frames (32.32) forward from `start`: offset n fires when it lies
// in (start, start + travelled], counted round the buffer.
void SoundBuffer::CollectNotifications(uint64_t start, uint64_t travelled, std::vector<HANDLE>* fired) const {
  const uint64_t align = format_.nBlockAlign;
  const uint64_t from = (start >> 32) * align;
  const uint64_t advanced = (((start + travelled) >> 32) - (start >> 32)) * align;
  if (advanced == 0) return;
  for (const DSBPOSITIONNOTIFY& n : notifications_) {
    uint64_t ahead = n.dwOffset > from ? n.dwOffset - from : n.dwOffset + bytes_ - from;
    if (ahead <= advanced) fired->push_back(n.hEventNotify);
  }
}

w32test::SoundBufferState SoundBuffer::State() const {
  w32test::SoundBufferState state;
  state.bytes = bytes_;
  state.flags = flags_;
  state.samples_per_second = format_.nSamplesPerSec;
  state.channels = format_.nChannels;
  state.bits_per_sample = format_.wBitsPerSample;
  state.volume = volume_;
  state.pan = pan_;
  state.frequency = frequency_;
  state.playing = playing_;
  state.looping = looping_;
  state.lost = lost_;
  state.position = static_cast<DWORD>(position_ >> 32) * format_.nBlockAlign;
  return state;
}

void SoundBuffer::Lose(int failed_restores) {
  lost_ = true;
  playing_ = false;
  failed_restores_ = failed_restores;
  std::fill(data_.get(), data_.get() + bytes_, 0);
}

bool AnyPlaying(Mixer& mixer) {
  std::lock_guard<std::mutex> lock(mixer.mutex);
  return std::any_of(mixer.buffers.begin(), mixer.buffers.end(),
                     [](const SoundBuffer* buffer) { return buffer->Playing(); });
}

}  // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** object, IUnknown* outer) {
  if (object == nullptr) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (device != nullptr || outer != nullptr) return Unsupported("DirectSoundCreate", "device or aggregation");
  if (g_fail_create) return DSERR_NODRIVER;
  Mixer& mixer = TheMixer();
  {
    std::lock_guard<std::mutex> lock(mixer.output_mutex);
    if (mixer.devices == 0 && !OpenOutput(mixer)) return DSERR_NODRIVER;
    ++mixer.devices;
  }
  *object = new DirectSound;
  return DS_OK;
}

namespace w32test {

void SetAudioManualMode(bool manual) { g_manual = manual; }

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
    pumped.swap(mixer.pumped);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (const auto& [event, count] : pumped) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!host::AwaitEventServed(event, count, static_cast<uint32_t>(std::max<int64_t>(left.count(), 0))))
      return false;
  }
  return true;
}

std::vector<SoundBufferState> SoundBuffers() {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  std::vector<SoundBufferState> states;
  for (const SoundBuffer* buffer : mixer.buffers) states.push_back(buffer->State());
  return states;
}

void SetDirectSoundFails(bool fail) { g_fail_create = fail; }
void SetAudioLinger(uint32_t ms) { g_linger_ms = ms; }
void SetAudioRetry(uint32_t ms) { g_retry_ms = ms; }
void SetRewriteDelay(uint32_t ms) { g_rewrite_delay_ms = ms; }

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

void RecordAudioOutput(bool record) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> mixing(mixer.mutex);
  std::lock_guard<std::mutex> lock(mixer.recorded_mutex);
  mixer.recorded.clear();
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
void SetSoundLockFails(bool fail) { g_fail_lock = fail; }

void LoseSoundBuffers(int failed_restores) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  for (SoundBuffer* buffer : mixer.buffers) buffer->Lose(failed_restores);
}

}  // namespace w32test
