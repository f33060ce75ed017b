#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/sound/w32dsound.h"
#include "host/test/w32test.h"

namespace {

bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A PulseAudio server of the test's own with a null sink, its files in a
// folder of its own, so that it meets no other server.
class SoundServer {
 public:
  SoundServer() {
    char pattern[] = "/tmp/dsound-server-XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  }
  ~SoundServer() {
    Stop();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Address() const { return "unix:" + dir_ + "/native"; }

  // False when no server could be started (none installed).
  bool Start() {
    const std::string socket = dir_ + "/native";
    unlink(socket.c_str());
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
      setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
      const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
      execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "--log-level=error", "-L", "module-null-sink", "-L", protocol.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    struct stat info{};
    return pid_ > 0 && Eventually([&] {
             int status;
             if (waitpid(pid_, &status, WNOHANG) == pid_) {
               pid_ = -1;
               return true;
             }
             return stat(socket.c_str(), &info) == 0;
           }) && pid_ > 0;
  }
  // Ends the server at once, as a crash would.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string dir_;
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
  return Eventually([] {
    const std::vector<int16_t> out = w32test::RecordedAudio();
    return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
  });
}

// Music loops through a sound server: its stream asks for sound in pieces
// that keep the stream's thread to about 45 wakeups a second (SDL's own
// stream to the server wakes 200-300 times). When the server goes away the
// loop goes on unheard, and is heard again once the server is back.
TEST(DirectSoundServerTest, StreamWakesSeldomAndComesBackWithTheServer) {
  SoundServer server;
  if (!server.Start()) GTEST_SKIP() << "no PulseAudio server to start";
  const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  w32test::SetAudioRetry(100);
  IDirectSound* device = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 4410 * 4, 0, &format};
  IDirectSoundBuffer* loop = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &loop, nullptr), DS_OK);
  void* part;
  DWORD bytes;
  ASSERT_EQ(loop->Lock(0, desc.dwBufferBytes, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  std::vector<int16_t> tone(bytes / 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i % 200 < 100 ? 3000 : -3000);
  std::memcpy(part, tone.data(), bytes);
  loop->Unlock(part, bytes, nullptr, 0);
  ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  ASSERT_TRUE(Eventually([] { return w32test::AudioOutputOpen() && StreamWakeups() >= 0; }))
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

  server.Stop();
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); })) << "the lost server was kept";
  DWORD last = 0;
  int wraps = 0;
  ASSERT_TRUE(Eventually([&] {
    DWORD position = 0;
    loop->GetCurrentPosition(&position, nullptr);
    wraps += position < last;
    last = position;
    return wraps >= 3;
  })) << "the loop stood still without the server";
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(Eventually([] { return w32test::AudioOutputOpen() && StreamWakeups() >= 0; }))
      << "the stream did not come back with the server";
  EXPECT_TRUE(Heard()) << "the loop was not heard again";

  w32test::RecordAudioOutput(false);
  loop->Release();
  device->Release();
  w32test::SetAudioRetry(2000);
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  unsetenv("PULSE_SERVER");
}

}  // namespace
