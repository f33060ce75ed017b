#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/w32dsound.h"
#include "host/test/w32test.h"

namespace {

bool ServerEventually(const std::function<bool()>& condition,
                      std::chrono::seconds within = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Whether `program` is an executable file in a folder of PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  for (size_t from = 0; from <= folders.size();) {
    const size_t colon = std::min(folders.find(':', from), folders.size());
    const std::string folder = folders.substr(from, colon - from);
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    from = colon + 1;
  }
  return false;
}

// A PulseAudio server of the test's own with a null sink, its files in a
// folder of its own, so that it meets no other server. With
// QUORVEL_SOUND_SERVER=pipewire, PipeWire's stands in for it (with its
// session manager and session bus: tests/host/sound/pipewire_server.sh).
// What the server says goes to <folder>/log.
class SoundServer {
 public:
  SoundServer() {
    char pattern[] = "/tmp/dsound-server-XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
    const char* server = std::getenv("QUORVEL_SOUND_SERVER");
    pipewire_ = server != nullptr && std::string(server) == "pipewire";
  }
  // Never throws: a dying server may remove its sockets while the folder
  // is cleared, and whatever is left then goes at a second try.
  ~SoundServer() {
    Stop();
    if (dir_.empty()) return;
    std::error_code error;
    if (std::filesystem::remove_all(dir_, error) == static_cast<std::uintmax_t>(-1))
      std::filesystem::remove_all(dir_, error);
  }
  std::string Address() const { return "unix:" + dir_ + (pipewire_ ? "/pulse/native" : "/native"); }

  // Whether every program the server needs is installed.
  bool Installed() const {
    const std::vector<std::string> programs =
        pipewire_
            ? std::vector<std::string>{"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "pactl"}
            : std::vector<std::string>{"pulseaudio"};
    return std::all_of(programs.begin(), programs.end(), OnPath);
  }

  // True once the server takes streams; false when it ended first or did
  // not come up within a minute (its log says why).
  bool Start() {
    const std::string socket = pipewire_ ? dir_ + "/ready" : dir_ + "/native";
    unlink(socket.c_str());
    pid_ = fork();
    if (pid_ == 0) {
      // A process group of its own, ended at once by Stop().
      setpgid(0, 0);
      const int log = open((dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) dup2(log, STDERR_FILENO);
      if (pipewire_) {
        const std::string script = QUORVEL_SOURCE_DIR "/tests/host/sound/pipewire_server.sh";
        execl(script.c_str(), script.c_str(), dir_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
      const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "--log-level=error", "-L", "module-null-sink", "-L", protocol.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return false;
    setpgid(pid_, pid_);
    bool ended = false;
    struct stat info{};
    ServerEventually(
        [&] {
          int status;
          ended = waitpid(pid_, &status, WNOHANG) == pid_;
          return ended || stat(socket.c_str(), &info) == 0;
        },
        std::chrono::seconds(60));
    if (ended) {
      // What it started may still be running in its group.
      kill(-pid_, SIGKILL);
      pid_ = -1;
    }
    return !ended && stat(socket.c_str(), &info) == 0;
  }
  // Ends the server at once, as a crash would.
  void Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string Log() const {
    std::ifstream file(dir_ + "/log");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::string dir_;
  bool pipewire_ = false;
  pid_t pid_ = -1;
};

// The stream thread's voluntary context switches (each a sleep that ended),
// or -1 while there is no such thread.
long StreamWakeups() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  long wakeups = -1;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    std::string name;
    std::getline(std::ifstream(dir + "/comm"), name);
    if (name != "SoundServer") continue;
    std::ifstream status(dir + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) wakeups = std::atol(line.c_str() + 24);
  }
  closedir(tasks);
  return wakeups;
}

bool Heard() {
  w32test::RecordAudioOutput(true);
  return ServerEventually([] {
    const std::vector<int16_t> out = w32test::RecordedAudio();
    return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
  });
}

// Each test plays through a server of its own, with buffers it makes on
// the device; the buffers, the device and the settings go with the test,
// however it ends.
class DirectSoundServerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Installed()) GTEST_SKIP() << "no sound server installed to start";
    ASSERT_TRUE(server_.Start()) << "the sound server did not come up; its log:\n" << server_.Log();
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    driver_ = driver != nullptr ? driver : "";
    set_ = true;
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", server_.Address().c_str(), 1);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
  }
  void TearDown() override {
    w32test::RecordAudioOutput(false);
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    if (device_ != nullptr) device_->Release();
    w32test::SetAudioRetry(2000);
    w32test::SetAudioLinger(3000);
    w32test::SetRewriteDelay(0);
    if (!set_) return;
    setenv("SDL_AUDIODRIVER", driver_.c_str(), 1);
    unsetenv("PULSE_SERVER");
  }

  // A buffer of `frames` 44100 Hz stereo frames, both channels `sample(i)`;
  // null when it could not be made.
  IDirectSoundBuffer* MakeBuffer(DWORD frames, int16_t (*sample)(DWORD)) {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, frames * 4, 0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device_->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
    buffers_.push_back(buffer);
    void* part;
    DWORD bytes;
    buffer->Lock(0, desc.dwBufferBytes, &part, &bytes, nullptr, nullptr, 0);
    auto* samples = static_cast<int16_t*>(part);
    for (DWORD i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = sample(i);
    buffer->Unlock(part, bytes, nullptr, 0);
    return buffer;
  }

  SoundServer server_;

 private:
  IDirectSound* device_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
  std::string driver_;
  bool set_ = false;
};

// Music loops through a sound server: its stream asks for sound in pieces
// that keep the stream's thread to about 45 wakeups a second (SDL's own
// stream to the server wakes 200-300 times). When the server goes away the
// loop goes on unheard, and is heard again once the server is back.
TEST_F(DirectSoundServerTest, StreamWakesSeldomAndComesBackWithTheServer) {
  w32test::SetAudioRetry(100);
  IDirectSoundBuffer* loop =
      MakeBuffer(4410, [](DWORD i) { return static_cast<int16_t>(i % 100 < 50 ? 3000 : -3000); });
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  ASSERT_TRUE(ServerEventually([] { return w32test::AudioOutputOpen() && StreamWakeups() >= 0; }))
      << "no stream to the server";
  EXPECT_TRUE(Heard()) << "the server asked for nothing";
  const long before = StreamWakeups();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = static_cast<double>(StreamWakeups() - before) / seconds;
  // Room above the 45 for a loaded machine, where late answers split the
  // server's requests.
  EXPECT_LE(rate, 70) << "wakeups a second";

  server_.Stop();
  ASSERT_TRUE(ServerEventually([] { return !w32test::AudioOutputOpen(); })) << "the lost server was kept";
  DWORD last = 0;
  int wraps = 0;
  ASSERT_TRUE(ServerEventually([&] {
    DWORD position = 0;
    loop->GetCurrentPosition(&position, nullptr);
    wraps += position < last;
    last = position;
    return wraps >= 3;
  })) << "the loop stood still without the server";
  ASSERT_TRUE(server_.Start()) << "the sound server did not come up again; its log:\n" << server_.Log();
  ASSERT_TRUE(ServerEventually([] { return w32test::AudioOutputOpen() && StreamWakeups() >= 0; }))
      << "the stream did not come back with the server";
  EXPECT_TRUE(Heard()) << "the loop was not heard again";
}

// A looping buffer of quiet alternating samples and a short loud one-shot
// buffer of one level.
constexpr int16_t kLoopLevel = 1000;
constexpr int16_t kClickLevel = 10000;
constexpr DWORD kClickFrames = 2205;

// Frames kept so far by the output's recording.
size_t RecordedFrames() { return w32test::RecordedAudioFrames(); }

// The queue holds at least 150 ms beyond what plays; a change takes effect
// 10 ms beyond that, so it lands 100 ms or more before the queue's end. (An
// append would land at the end or later.) The recording goes on from
// Heard(), so its length is the queue's end.
constexpr size_t kWellInside = 4410;

// How long a test tries to make a change between two of the server's
// requests, which come every 150 ms on a quiet machine. An attempt is a
// chance that the stream's thread gets a processor in that gap: one in
// several on a quiet machine, seldom on a starved one (30 s of attempts
// all missed at a load of seven runnable threads a core).
constexpr auto kAttemptsFor = std::chrono::seconds(75);

// A change to the buffers made at one moment, while the queue ended at
// `queued_end`. What it writes into the queue came `late` frames after
// that moment at the most: a starved machine can keep the stream's thread
// from a change for a while, and the change then takes effect from what
// plays by then.
struct QueuedChange {
  size_t queued_end = 0;  // 0: no change was written before a request
  size_t late = 0;
};

// Makes a change and waits until what it writes into the queue (`written`
// tells it from the output) comes. It counts only when that comes before
// the server's next request (the recording still ends at the queue's end
// of the change): a thread woken later than that joins the change to the
// request, and an effect that waits behind the queue only ever comes with
// a request.
QueuedChange ChangeBeforeTheNextRequest(const std::function<void()>& change,
                                        const std::function<bool(const std::vector<int16_t>&)>& written) {
  QueuedChange made{RecordedFrames(), 0};
  const auto at = std::chrono::steady_clock::now();
  change();
  bool in_time = false;
  ServerEventually([&] {
    const std::vector<int16_t> out = w32test::RecordedAudio();
    const bool in = written(out);
    in_time = in && out.size() / 2 == made.queued_end;
    return in || out.size() / 2 != made.queued_end;
  });
  const auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
  made.late = static_cast<size_t>(waited * 44100);
  if (!in_time) made.queued_end = 0;
  return made;
}

// The frame after the output's last loud one so far (0 when none).
size_t PastLoudFrames(const std::vector<int16_t>& out) {
  for (size_t f = out.size() / 2; f > 0; --f)
    if (out[2 * (f - 1)] > kClickLevel / 2) return f;
  return 0;
}

// The loop plays through the server's stream, with the output recorded;
// the click waits.
class DirectSoundServerQueueTest : public DirectSoundServerTest {
 protected:
  void SetUp() override {
    w32test::SetAudioLinger(500);
    DirectSoundServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    loop_ = MakeBuffer(4410, [](DWORD i) { return static_cast<int16_t>(i % 2 ? kLoopLevel : -kLoopLevel); });
    click_ = MakeBuffer(kClickFrames, [](DWORD) { return kClickLevel; });
    ASSERT_NE(loop_, nullptr);
    ASSERT_NE(click_, nullptr);
    // The null sink of a server that no stream has played to yet runs two
    // seconds ahead of the clock, and the first stream's pieces go as fast
    // as it takes them; once the first output has closed, the sink keeps time.
    ASSERT_TRUE(ServerEventually([] { return !w32test::AudioOutputOpen(); })) << "the silent output stayed open";
    ASSERT_EQ(loop_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_TRUE(ServerEventually([] { return w32test::AudioOutputOpen() && StreamWakeups() >= 0; }))
        << "no stream to the server";
    ASSERT_TRUE(Heard()) << "the server asked for nothing";
  }

  // Starts the click, a change written before the server's next request,
  // or none (queued_end 0) after attempts for kAttemptsFor. What
  // an earlier attempt's click left in the output is passed over: the
  // queue's depth varies (150-300 ms with PulseAudio, up to 450 ms with
  // PipeWire), so no fixed span before its end tells the clicks
  // apart.
  QueuedChange StartClick() {
    const auto end = std::chrono::steady_clock::now() + kAttemptsFor;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      click_after_ = PastLoudFrames(w32test::RecordedAudio());
      click_->SetCurrentPosition(0);
      const QueuedChange click = ChangeBeforeTheNextRequest(
          [&] { EXPECT_EQ(click_->Play(0, 0, 0), DS_OK); },
          [&](const std::vector<int16_t>& out) { return PastLoudFrames(out) > click_after_; });
      if (click.queued_end != 0) return click;
    }
    return {};
  }

  // The click's first frame in the output, once it is queued whole, with
  // the output then in `out`; out->size() / 2 when it never was.
  size_t ClickOnset(std::vector<int16_t>* out) const {
    auto onset_in = [&](const std::vector<int16_t>& samples) {
      for (size_t f = click_after_; f < samples.size() / 2; ++f)
        if (samples[2 * f] > kClickLevel / 2) return f;
      return samples.size() / 2;
    };
    ServerEventually([&] {
      *out = w32test::RecordedAudio();
      const size_t onset = onset_in(*out);
      return onset < out->size() / 2 && out->size() / 2 > onset + kClickFrames;
    });
    return onset_in(*out);
  }

  // The click is heard whole from `onset`, over the loop, and then ends.
  static void ExpectWholeClick(const std::vector<int16_t>& out, size_t onset) {
    ASSERT_GT(out.size() / 2, onset + kClickFrames) << "the effect was never queued whole";
    for (size_t f = onset; f < onset + kClickFrames; ++f)
      ASSERT_EQ(std::abs(out[2 * f] - kClickLevel), kLoopLevel) << "frame " << f - onset << " of the effect";
    EXPECT_EQ(std::abs(out[2 * (onset + kClickFrames)]), kLoopLevel) << "the effect did not end";
  }

  IDirectSoundBuffer* loop_ = nullptr;
  IDirectSoundBuffer* click_ = nullptr;

 private:
  size_t click_after_ = 0;  // the click lies past this frame of the output
};

// The stream keeps its queue deep, so that its thread wakes seldom, yet a
// change to a buffer does not wait behind the queue: the queue is rewritten
// from just ahead of what the server plays. An effect that starts lands
// well inside what was queued when it started, whole, mixed with the music;
// a stop silences what was queued beyond that point.
TEST_F(DirectSoundServerQueueTest, ChangesRewriteTheQueueFromWhatPlaysNow) {
  // While only the loop plays, the thread wakes for the server's requests
  // alone: about 7 times a second.
  const long before = StreamWakeups();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(static_cast<double>(StreamWakeups() - before) / seconds, 20) << "wakeups a second";

  const QueuedChange click = StartClick();
  ASSERT_NE(click.queued_end, 0u) << "the effect never came before the server's next request";
  std::vector<int16_t> out;
  const size_t onset = ClickOnset(&out);
  EXPECT_LT(onset + kWellInside, click.queued_end + click.late) << "the effect waited behind the queue";
  ExpectWholeClick(out, onset);

  // A stop silences the loop from just ahead of what plays.
  QueuedChange stop;
  for (const auto end = std::chrono::steady_clock::now() + kAttemptsFor;
       std::chrono::steady_clock::now() < end && stop.queued_end == 0;) {
    ASSERT_EQ(loop_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The stop is written once the queue ends in silence.
    stop = ChangeBeforeTheNextRequest([&] { EXPECT_EQ(loop_->Stop(), DS_OK); },
                                      [](const std::vector<int16_t>& recorded) {
                                        return !recorded.empty() && recorded.back() == 0;
                                      });
  }
  ASSERT_NE(stop.queued_end, 0u) << "the stop never came before the server's next request";
  out = w32test::RecordedAudio();
  size_t last_heard = 0;
  for (size_t f = 0; f < out.size() / 2; ++f)
    if (out[2 * f] != 0) last_heard = f + 1;
  EXPECT_GT(last_heard, 0u);
  EXPECT_LT(last_heard + kWellInside, stop.queued_end + stop.late) << "the stop waited behind the queue";
}

// On a loaded machine the stream's thread can come to a change after the
// server has played the point where it was to take effect. An effect then
// starts where the thread rewrites the queue, whole, rather than losing
// what has played of it meanwhile.
TEST_F(DirectSoundServerQueueTest, AnEffectTheQueueTakesLateStartsWhole) {
  w32test::SetRewriteDelay(40);
  const QueuedChange click = StartClick();
  ASSERT_NE(click.queued_end, 0u) << "the effect never came before the server's next request";
  std::vector<int16_t> out;
  const size_t onset = ClickOnset(&out);
  EXPECT_LT(onset, click.queued_end + click.late) << "the effect waited behind the queue";
  ExpectWholeClick(out, onset);
}

// What the server's sink plays, as its monitor records it through parec:
// the left channel, read by a thread of its own until the recording ends.
class SinkRecording {
 public:
  SinkRecording() = default;
  SinkRecording(const SinkRecording&) = delete;
  SinkRecording& operator=(const SinkRecording&) = delete;
  ~SinkRecording() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
  }

  // False when parec could not be started (none on PATH). The child tells
  // a failed exec through a pipe that a successful one closes, so a missing
  // parec is told apart from one that runs and records nothing.
  bool Start() {
    int fds[2];
    int exec_fds[2];
    if (pipe(fds) != 0) return false;
    if (pipe2(exec_fds, O_CLOEXEC) != 0) {
      close(fds[0]);
      close(fds[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      close(exec_fds[0]);
      execlp("parec", "parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=10",
             "-d", "@DEFAULT_MONITOR@", static_cast<char*>(nullptr));
      const int error = errno;
      (void)!write(exec_fds[1], &error, sizeof error);
      _exit(127);
    }
    close(fds[1]);
    close(exec_fds[1]);
    const bool started = pid_ > 0 && ExecSucceeded(exec_fds[0]);
    close(exec_fds[0]);
    if (!started) {
      if (pid_ > 0) waitpid(pid_, nullptr, 0);
      pid_ = -1;
      close(fds[0]);
      return false;
    }
    reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
    return true;
  }

  std::vector<int16_t> Left() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return left_;
  }

 private:
  // True when the pipe closes with nothing written: the exec went through.
  static bool ExecSucceeded(int fd) {
    int error = 0;
    ssize_t got;
    while ((got = read(fd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got == 0;
  }

  void Read(int fd) {
    char bytes[4096];
    std::string pending;
    for (ssize_t got; (got = read(fd, bytes, sizeof bytes)) > 0;) {
      pending.append(bytes, static_cast<size_t>(got));
      const size_t frames = pending.size() / 4;
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t f = 0; f < frames; ++f) {
        int16_t left;
        std::memcpy(&left, pending.data() + 4 * f, sizeof left);
        left_.push_back(left);
      }
      pending.erase(0, frames * 4);
    }
    close(fd);
  }

  pid_t pid_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<int16_t> left_;
};

// The lengths in frames of the clicks in a recorded channel that have ended.
std::vector<size_t> EndedClicks(const std::vector<int16_t>& left) {
  std::vector<size_t> lengths;
  size_t loud = 0;
  for (int16_t sample : left) {
    if (std::abs(sample) > kClickLevel / 2) {
      ++loud;
    } else if (loud > 0) {
      lengths.push_back(loud);
      loud = 0;
    }
  }
  return lengths;
}

// What the server plays is what was mixed: an effect is heard whole from the
// sink, not only written whole to the server. The queue is rewritten from a
// little ahead of what the server plays; rewritten from that very frame,
// every effect would lose the part the server played while the rewrite was
// on its way, and none would be heard whole. (On a loaded machine some
// effects still lose up to tens of milliseconds of their start: the test
// asks for one heard whole of several.)
TEST_F(DirectSoundServerQueueTest, EffectsAreHeardWholeFromTheSink) {
  w32test::RecordAudioOutput(false);
  SinkRecording sink;
  if (!sink.Start()) GTEST_SKIP() << "no parec to record the sink with";
  // (A resampling server leaves nothing of the music, at half the rate.)
  ASSERT_TRUE(ServerEventually([&] { return sink.Left().size() > 4410; })) << "the sink's monitor recorded nothing";

  constexpr size_t kClicks = 8;
  for (size_t i = 0; i < kClicks; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click_->SetCurrentPosition(0);
    ASSERT_EQ(click_->Play(0, 0, 0), DS_OK);
  }
  // The server's queue is less than half a second deep: a second more of
  // the sink holds all it played of them.
  const size_t played = sink.Left().size();
  ASSERT_TRUE(ServerEventually([&] { return sink.Left().size() > played + 44100; })) << "the sink stopped";
  const std::vector<size_t> lengths = EndedClicks(sink.Left());
  ASSERT_FALSE(lengths.empty()) << "the sink played no effect";
  std::string heard;
  for (size_t length : lengths) heard += " " + std::to_string(length);
  // Whole within a few frames of the server's resampling; a lost
  // millisecond is 44 frames.
  constexpr size_t kBlur = 4;
  EXPECT_TRUE(std::any_of(lengths.begin(), lengths.end(),
                          [](size_t length) { return length + kBlur >= kClickFrames; }))
      << "no effect was heard whole (" << kClickFrames << " frames); the sink played" << heard;
  EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()), kClickFrames + kBlur)
      << "an effect was heard longer than it is:" << heard;
}

}  // namespace
