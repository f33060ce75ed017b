#pragma once
// The output to a PulseAudio server (PipeWire's serves as one): a stream
// whose deep queue the mixer fills, and mixes again when a buffer changes.
// Only host/sound/ includes it.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "host/sound/Mixer.h"

namespace host::sound {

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
  static std::unique_ptr<ServerOutput> Open(Mixer& mixer);
  ~ServerOutput();

  // The server went away or dropped the stream.
  bool Failed() const { return failed_; }

 private:
  explicit ServerOutput(Mixer& mixer) : mixer_(mixer) {}

  // Runs the loop until `ready` or a failure, for at most two seconds: a
  // server that does not answer must not hold the game up.
  template <typename Ready>
  bool Await(Ready ready);
  bool Connect();
  void Run();

  static void OnContextState(pa_context* context, void* self) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) static_cast<ServerOutput*>(self)->failed_ = true;
  }
  static void OnStreamState(pa_stream* stream, void* self) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) static_cast<ServerOutput*>(self)->failed_ = true;
  }
  // The server asks for `bytes` more.
  static void OnWrite(pa_stream*, size_t bytes, void* self) {
    static_cast<ServerOutput*>(self)->Write(bytes);
  }
  // A buffer changed: the queue is rewritten.
  static void OnNudge(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);

  // Writes `bytes` more to the server, mixed straight into its memory, after
  // the queue mixed again from the buffers' state when a buffer changed, and
  // signals the notifications that the server's playing passed.
  void Write(size_t bytes);

  // With the mixer's mutex held: mixes frames `from` up to `to` and writes
  // them to the server at their place in the stream, over what was there
  // (`over`), and queues them.
  bool WriteRange(int64_t from, int64_t to, bool over, bool vanished);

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

}  // namespace host::sound
