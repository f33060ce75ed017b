/*
 * Feeds the mixer's sound to a PulseAudio server through one playback stream. Open connects on the
 * caller's thread, then starts a thread that runs the libpulse loop until the destructor stops it.
 * On that loop a request from the server reaches Write with a byte count, and a changed buffer
 * reaches it through the eventfd with 0. Write picks the frames to mix and leaves the copying to
 * WriteRange, which places a rewrite in the stream by its distance from base_. Events are
 * signalled after the mixer's mutex is released, still under signal_mutex.
 */
#include "host/sound/ServerOutput.h"

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sound/OutputKeeper.h"
#include "host/system/w32sync.h"
#include "host/test/w32test_audio.h"

namespace host::sound {
namespace {

std::atomic<uint32_t> g_rewrite_delay_ms{0};

// The stream's samples go to the server inline, in the messages that carry
// them: from shared memory the server sends a message back for every block
// it has played, which doubles the stream thread's wakeups. libpulse reads
// this when a connection is made; it is set while the program loads, before
// any other thread could read the environment.
[[maybe_unused]] const bool kInlineSamples = [] { return setenv("PULSE_MEMPOOL_DISABLE", "1", 0) == 0; }();

}  // namespace

// The thread starts only after Connect has succeeded, so two threads do not run the loop at once.
// On failure the unique_ptr destroys the half-made output, which is why the destructor tests its
// members for null.
std::unique_ptr<ServerOutput> ServerOutput::Open(Mixer& mixer) {
  std::unique_ptr<ServerOutput> output(new ServerOutput(mixer));
  if (!output->Connect()) return nullptr;
  output->thread_ = std::thread([raw = output.get()] { raw->Run(); });
  return output;
}

// The thread is joined first because it uses the loop, stream and context freed below; the loop
// goes last, as the others were made on it.
ServerOutput::~ServerOutput() {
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

template <typename Ready>
bool ServerOutput::Await(Ready ready) {
  // Each call has its own two seconds, so Connect can wait about four in all. The poll below gives
  // up after 0.1 s, so a silent server still lets the deadline be checked.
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

bool ServerOutput::Connect() {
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
  if (mixer_.nudge >= 0)
    nudged_ = api->io_new(api, mixer_.nudge, PA_IO_EVENT_INPUT, &ServerOutput::OnNudge, this);
  return true;
}

void ServerOutput::Run() {
  pthread_setname_np(pthread_self(), "SoundServer");
  while (!quit_)
    if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
}

void ServerOutput::OnNudge(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
  uint64_t count;
  // Draining the counter folds several changes into one rewrite. It comes before Write, so a
  // change made meanwhile makes the descriptor readable again and is not missed.
  while (read(fd, &count, sizeof count) > 0) {
  }
  if (const uint32_t delay = g_rewrite_delay_ms.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  static_cast<ServerOutput*>(self)->Write(0);
}

void ServerOutput::Write(size_t bytes) {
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
      // The server asks for what it lacks of tlength, so once this request is filled it holds
      // tlength frames up to the new end. With the queue's end at 20000, a request of 6000 and a
      // tlength of 12000 frames, it now plays frame 14000.
      if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_))
        mixer_.server_read = mixer_.frame + mixer_.queued + frames - attr->tlength / kFrameBytes;
      mixer_.read_at = std::chrono::steady_clock::now();
      mixer_.server_live = true;
    }
    CatchUp(mixer_, 0, &fired);
    const int64_t end = mixer_.frame + mixer_.queued;
    // With frame 1000, 500 queued and 300 asked for, a plain request writes 1500 to 1800, and a
    // rewrite 1000 to 1800. A nudge whose rewrite an earlier request already did finds an empty
    // range and writes nothing.
    const int64_t from = mixer_.rewrite ? mixer_.frame : end;
    mixer_.rewrite = false;
    if (!WriteRange(from, end + frames, from < end, vanished)) failed_ = true;
    EndHolds(mixer_);
  }
  for (HANDLE event : fired) host::SignalEvent(event);
}

bool ServerOutput::WriteRange(int64_t from, int64_t to, bool over, bool vanished) {
  constexpr size_t kFrameBytes = kOutputChannels * sizeof(int16_t);
  for (int64_t at = from; at < to;) {
    void* data = nullptr;
    size_t size = static_cast<size_t>(to - at) * kFrameBytes;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) return false;
    // The server may offer a smaller or larger block than asked for: it is cut to the range and to
    // whole frames, and the loop goes round for the rest.
    size = std::min<size_t>(size, static_cast<size_t>(to - at) * kFrameBytes) / kFrameBytes * kFrameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream_);
      return true;
    }
    auto* out = static_cast<int16_t*>(data);
    const size_t count = size / kFrameBytes;
    if (MixAhead(mixer_, out, count, at - mixer_.frame) && !vanished) mixer_.heard = true;
    // Cleared before Record, so a recording holds the silence that was really written.
    if (vanished) std::memset(out, 0, size);
    if (g_recording) Record(mixer_, at, out, count * kOutputChannels);
    // A rewrite goes to its place in the stream; the server then asks for
    // what it took as written, so its requests stay the queue's.
    const bool seek = over && at == from;
    // Only the first block of a rewrite seeks: with base_ 1000 and `at` 1500 it goes 500 frames
    // into the stream. Later blocks follow on at relative offset 0.
    if (pa_stream_write(stream_, data, size, nullptr,
                        seek ? (at - base_) * static_cast<int64_t>(kFrameBytes) : 0,
                        seek ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE) < 0)
      return false;
    at += static_cast<int64_t>(count);
    // Rewriting inside the queue must not shorten it: with frame 1000 and 500 queued, a block
    // ending at 1200 leaves 500, one ending at 1800 makes it 800.
    mixer_.queued = std::max(mixer_.queued, at - mixer_.frame);
  }
  return true;
}

}  // namespace host::sound

namespace w32test {

void SetRewriteDelay(uint32_t ms) { host::sound::g_rewrite_delay_ms = ms; }

}  // namespace w32test
