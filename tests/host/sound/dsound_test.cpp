#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "host/test/w32test.h"
#include "host/sound/w32dsound.h"
#include "host/system/w32sync.h"

namespace {

WAVEFORMATEX Format(WORD channels, DWORD rate, WORD bits) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class DirectSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::SetAudioManualMode(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
    ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    device_->Release();
    w32test::SetSoundLockFails(false);
    w32test::SetAudioManualMode(false);
  }

  // A secondary buffer holding `data` (whole frames of `format`).
  IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const std::vector<uint8_t>& data,
                           DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY) {
    WAVEFORMATEX copy = format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, static_cast<DWORD>(data.size()), 0, &copy};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer == nullptr) return nullptr;
    Write(buffer, 0, data);
    buffers_.push_back(buffer);
    return buffer;
  }

  static void Write(IDirectSoundBuffer* buffer, DWORD offset, const std::vector<uint8_t>& data) {
    void* part1;
    DWORD bytes1;
    ASSERT_EQ(buffer->Lock(offset, static_cast<DWORD>(data.size()), &part1, &bytes1, nullptr, nullptr, 0),
              DS_OK);
    std::memcpy(part1, data.data(), bytes1);
    buffer->Unlock(part1, bytes1, nullptr, 0);
  }

  IDirectSound* device_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

// 16-bit little-endian bytes of the given samples.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return bytes;
}

// Stereo frames (i * 7, -i * 7) for i = 1..frames.
std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> samples;
  for (int i = 1; i <= frames; ++i) {
    samples.push_back(static_cast<int16_t>(i * 7));
    samples.push_back(static_cast<int16_t>(-i * 7));
  }
  return samples;
}

TEST_F(DirectSoundTest, VolumeAndPanScaleEachSide) {
  struct Case {
    LONG volume, pan;
    double left, right;
  };
  constexpr Case kCases[] = {
      {0, 0, 1.0, 1.0},      {-602, 0, 0.5, 0.5}, {-2000, 0, 0.1, 0.1},
      {-10000, 0, 0.0, 0.0}, {0, -602, 1.0, 0.5}, {0, 602, 0.5, 1.0},
  };
  const std::vector<uint8_t> data = Bytes16(std::vector<int16_t>(64, 20000));  // mono
  IDirectSoundBuffer* buffer = Make(Format(1, 44100, 16), data);
  for (const Case& c : kCases) {
    ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    LONG volume = 1, pan = 1;
    buffer->GetVolume(&volume);
    buffer->GetPan(&pan);
    EXPECT_EQ(volume, c.volume);
    EXPECT_EQ(pan, c.pan);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<int16_t> out = w32test::AudioPump(16);
    buffer->Stop();
    EXPECT_NEAR(out[0] / 20000.0, c.left, 0.01) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1] / 20000.0, c.right, 0.01) << c.volume << " " << c.pan;
  }
}

TEST_F(DirectSoundTest, FormatsReachTheOutputAsSixteenBitStereo) {
  struct Case {
    WAVEFORMATEX format;
    std::vector<uint8_t> frame;
    int16_t left, right;
  };
  const Case kCases[] = {
      {Format(1, 44100, 8), {192}, 16384, 16384},
      {Format(2, 44100, 8), {0, 255}, -32768, 32512},
      {Format(1, 44100, 16), Bytes16({-1234}), -1234, -1234},
      {Format(2, 44100, 16), Bytes16({1000, -1000}), 1000, -1000},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 8; ++i) data.insert(data.end(), c.frame.begin(), c.frame.end());
    IDirectSoundBuffer* buffer = Make(c.format, data);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<int16_t> out = w32test::AudioPump(4);
    buffer->Stop();
    EXPECT_EQ(out[6], c.left) << c.format.nChannels << "x" << c.format.wBitsPerSample;
    EXPECT_EQ(out[7], c.right) << c.format.nChannels << "x" << c.format.wBitsPerSample;
  }
}

// Buffers that play at once add up, and a sum past the 16-bit range stays
// at the range's end: wrapped round, loud effects that overlap would jump
// to the other end, a crackle at full scale.
TEST_F(DirectSoundTest, OverlappingBuffersAddUpAndSaturate) {
  struct Case {
    int16_t first, second, mixed;
  };
  constexpr Case kCases[] = {
      {1000, 2000, 3000},       {30000, -10000, 20000}, {20000, 20000, 32767},
      {-20000, -20000, -32768}, {32767, 32767, 32767},  {-32768, -1, -32768},
  };
  for (const Case& c : kCases) {
    IDirectSoundBuffer* first = Make(Format(1, 44100, 16), Bytes16(std::vector<int16_t>(64, c.first)));
    IDirectSoundBuffer* second = Make(Format(1, 44100, 16), Bytes16(std::vector<int16_t>(64, c.second)));
    first->Play(0, 0, DSBPLAY_LOOPING);
    second->Play(0, 0, DSBPLAY_LOOPING);
    const std::vector<int16_t> out = w32test::AudioPump(16);
    first->Stop();
    second->Stop();
    EXPECT_EQ(out[0], c.mixed) << c.first << " + " << c.second;
    EXPECT_EQ(out[31], c.mixed) << c.first << " + " << c.second;
  }
}

TEST_F(DirectSoundTest, OtherRatesAreInterpolatedLinearly) {
  struct Case {
    DWORD format_rate, frequency;
    double step;  // source frames per output frame
  };
  constexpr Case kCases[] = {
      {44100, DSBFREQUENCY_ORIGINAL, 1.0},
      {22050, DSBFREQUENCY_ORIGINAL, 0.5},
      {88200, DSBFREQUENCY_ORIGINAL, 2.0},
      {44100, 11025, 0.25},
      {22050, 33075, 0.75},
  };
  std::vector<int16_t> ramp;
  for (int i = 0; i < 400; ++i) ramp.push_back(static_cast<int16_t>(i * 40));
  for (const Case& c : kCases) {
    IDirectSoundBuffer* buffer = Make(Format(1, c.format_rate, 16), Bytes16(ramp));
    ASSERT_EQ(buffer->SetFrequency(c.frequency), DS_OK);
    DWORD frequency = 0;
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, c.frequency ? c.frequency : c.format_rate);
    buffer->Play(0, 0, 0);
    std::vector<int16_t> out = w32test::AudioPump(150);
    buffer->Stop();
    for (int i = 0; i < 150; ++i)
      ASSERT_NEAR(out[2 * i], i * c.step * 40, 1.0) << c.format_rate << " frame " << i;
  }
}

TEST_F(DirectSoundTest, OneShotBufferStopsAtItsEndAndPlaysWholeAgain) {
  const std::vector<int16_t> samples = Ramp(1000);
  IDirectSoundBuffer* buffer = Make(Format(2, 44100, 16), Bytes16(samples));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = w32test::AudioPump(1500);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin())) << "round " << round;
    EXPECT_TRUE(std::all_of(out.begin() + 2000, out.end(), [](int16_t s) { return s == 0; }));
    DWORD status = 0, play = 1;
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
    EXPECT_EQ(play, 0u);
  }
}

TEST_F(DirectSoundTest, LoopingBufferWrapsWithoutGap) {
  const std::vector<int16_t> samples = Ramp(300);
  IDirectSoundBuffer* buffer = Make(Format(2, 44100, 16), Bytes16(samples));
  buffer->SetCurrentPosition(100 * 4);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<int16_t> out = w32test::AudioPump(1000);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], samples[(i + 200) % samples.size()]) << i;
  DWORD status = 0, play = 0, write = 0;
  buffer->GetStatus(&status);
  buffer->GetCurrentPosition(&play, &write);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(play, (100 + 1000) % 300 * 4u);
  EXPECT_EQ(write, (play + 4096) % 1200);
}

TEST_F(DirectSoundTest, NotificationsFireOncePerPassWhateverTheStepping) {
  constexpr DWORD kBytes = 0x40000;
  constexpr int kSegments = 8;
  constexpr size_t kLoops = 2;
  for (size_t chunk : {100u, 1024u, 8192u, 10000u, 40000u}) {
    IDirectSoundBuffer* buffer = Make(Format(2, 44100, 16), std::vector<uint8_t>(kBytes),
                                      DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME);
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
    DSBPOSITIONNOTIFY positions[kSegments];
    for (int i = 0; i < kSegments; ++i)
      positions[i] = {kBytes / kSegments * (i + 1) - 4, CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    ASSERT_EQ(notify->SetNotificationPositions(kSegments, positions), DS_OK);
    notify->Release();
    buffer->Play(0, 0, DSBPLAY_LOOPING);

    std::vector<int> order;
    for (size_t done = 0, total = kLoops * kBytes / 4; done < total;) {
      size_t frames = std::min(chunk, total - done);
      w32test::AudioPump(frames);
      done += frames;
      for (int i = 0; i < kSegments; ++i)
        if (WaitForSingleObject(positions[i].hEventNotify, 0) == WAIT_OBJECT_0) order.push_back(i);
    }
    buffer->Stop();
    for (int i = 0; i < kSegments; ++i)
      EXPECT_EQ(std::count(order.begin(), order.end(), i), kLoops) << "chunk " << chunk << " segment " << i;
    if (chunk <= kBytes / 4 / kSegments) {
      // At most one offset per step: they come in playing order.
      for (size_t n = 0; n < order.size(); ++n) EXPECT_EQ(order[n], n % kSegments) << "chunk " << chunk;
    }
    for (const DSBPOSITIONNOTIFY& p : positions) CloseHandle(p.hEventNotify);
  }
}

TEST_F(DirectSoundTest, LockSplitsAtTheEndAndFailsWhenTold) {
  IDirectSoundBuffer* buffer = Make(Format(2, 44100, 16), std::vector<uint8_t>(64));
  void *part1, *part2;
  DWORD bytes1, bytes2;
  ASSERT_EQ(buffer->Lock(56, 16, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  EXPECT_EQ(bytes1, 8u);
  EXPECT_EQ(bytes2, 8u);
  EXPECT_EQ(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(part2), 56);
  EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
  EXPECT_EQ(buffer->Lock(64, 4, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
  w32test::SetSoundLockFails(true);
  EXPECT_EQ(buffer->Lock(0, 4, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
}

TEST_F(DirectSoundTest, LostBufferRefusesWorkUntilRestoredAndComesBackEmpty) {
  IDirectSoundBuffer* buffer = Make(Format(1, 44100, 16), Bytes16(std::vector<int16_t>(32, 5000)));
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  w32test::LoseSoundBuffers(2);
  DWORD status = 0;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  void* part;
  DWORD bytes;
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Restore(), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<int16_t> out = w32test::AudioPump(64);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(DirectSoundTest, BuffersAreCheckedAgainstWhatTheyAllow) {
  IDirectSoundBuffer* buffer = Make(Format(1, 44100, 16), std::vector<uint8_t>(8), DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(buffer->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
  void* notify = nullptr;
  EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &notify), E_NOINTERFACE);

  struct Case {
    WAVEFORMATEX format;
    DWORD bytes;
    DWORD size;
    HRESULT result;
  };
  const Case kCases[] = {
      {Format(2, 44100, 16), 1024, sizeof(DSBUFFERDESC) - 4, DSERR_INVALIDPARAM},
      {Format(3, 44100, 16), 1024, sizeof(DSBUFFERDESC), DSERR_BADFORMAT},
      {Format(2, 44100, 24), 1024, sizeof(DSBUFFERDESC), DSERR_BADFORMAT},
      {Format(2, 50, 16), 1024, sizeof(DSBUFFERDESC), DSERR_BADFORMAT},
      {{WAVE_FORMAT_PCM, 2, 44100, 176400, 2, 16, 0}, 1024, sizeof(DSBUFFERDESC), DSERR_BADFORMAT},
      {Format(2, 44100, 16), 2, sizeof(DSBUFFERDESC), DSERR_INVALIDPARAM},
  };
  for (const Case& c : kCases) {
    WAVEFORMATEX format = c.format;
    DSBUFFERDESC desc{c.size, DSBCAPS_CTRLVOLUME, c.bytes, 0, &format};
    IDirectSoundBuffer* made = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &made, nullptr), c.result) << format.nChannels;
    EXPECT_EQ(made, nullptr);
  }
}

// A duplicate holds the original's samples, not a copy of them: a write to
// either is heard through both, and the samples stay while either buffer
// does. It starts with the original's settings and stopped at its start;
// from then on it plays, stops and is set on its own.
TEST_F(DirectSoundTest, DuplicateSharesTheSamplesAndPlaysOnItsOwn) {
  IDirectSoundBuffer* original = Make(Format(2, 44100, 16), Bytes16(Ramp(64)));
  ASSERT_EQ(original->SetVolume(-602), DS_OK);
  ASSERT_EQ(original->SetFrequency(22050), DS_OK);
  ASSERT_EQ(original->SetCurrentPosition(32), DS_OK);
  IDirectSoundBuffer* duplicate = nullptr;
  ASSERT_EQ(device_->DuplicateSoundBuffer(original, &duplicate), DS_OK);
  ASSERT_NE(duplicate, nullptr);
  buffers_.push_back(duplicate);
  const std::vector<w32test::SoundBufferState> states = w32test::SoundBuffers();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[1].bytes, states[0].bytes);
  EXPECT_EQ(states[1].flags, states[0].flags);
  EXPECT_EQ(states[1].volume, -602);
  EXPECT_EQ(states[1].frequency, 22050u);
  EXPECT_EQ(states[1].position, 0u);
  EXPECT_FALSE(states[1].playing);

  void *mine, *theirs;
  DWORD bytes;
  ASSERT_EQ(original->Lock(0, 256, &mine, &bytes, nullptr, nullptr, 0), DS_OK);
  original->Unlock(mine, bytes, nullptr, 0);
  ASSERT_EQ(duplicate->Lock(0, 256, &theirs, &bytes, nullptr, nullptr, 0), DS_OK);
  duplicate->Unlock(theirs, bytes, nullptr, 0);
  EXPECT_EQ(mine, theirs) << "one copy of the samples";

  // Written through the duplicate, heard through the original alone.
  Write(duplicate, 0, Bytes16(std::vector<int16_t>(128, 1000)));
  ASSERT_EQ(duplicate->SetVolume(DSBVOLUME_MIN), DS_OK);
  ASSERT_EQ(original->SetVolume(DSBVOLUME_MAX), DS_OK);
  ASSERT_EQ(original->SetCurrentPosition(0), DS_OK);
  ASSERT_EQ(original->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = w32test::AudioPump(16);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 1000; }));
  DWORD status = 0;
  duplicate->GetStatus(&status);
  EXPECT_EQ(status, 0u) << "the original's playing is its own";

  // The samples outlive the original.
  original->Stop();
  original->Release();
  buffers_.erase(buffers_.begin());
  ASSERT_EQ(duplicate->SetVolume(DSBVOLUME_MAX), DS_OK);
  ASSERT_EQ(duplicate->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);
  out = w32test::AudioPump(16);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 1000; }));

  IDirectSoundBuffer* none = nullptr;
  w32test::LoseSoundBuffers(0);
  EXPECT_EQ(device_->DuplicateSoundBuffer(duplicate, &none), DSERR_BUFFERLOST);
  EXPECT_EQ(none, nullptr);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  EXPECT_EQ(device_->DuplicateSoundBuffer(primary, &none), DSERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
  primary->Release();
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsThePriorityLevel) {
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  const WAVEFORMATEX output = Format(2, 44100, 16);
  ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(primary->SetFormat(&output), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&output), DS_OK);
  primary->Release();
  EXPECT_TRUE(w32test::SoundBuffers().empty()) << "the primary buffer is not mixed";
}

TEST(DirectSoundCreateTest, InjectedFailureGivesNoDevice) {
  w32test::SetDirectSoundFails(true);
  IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
  EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
  w32test::SetDirectSoundFails(false);
}

// Waits for a condition that the audio thread or the output's keeper brings
// about; false when it does not come within a generous time.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A real output device (the test driver's): it closes while nothing plays
// and opens again when a buffer starts.
class DirectSoundOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::SetAudioLinger(40);
    w32test::SetAudioRetry(100);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
  }
  void TearDown() override {
    w32test::RecordAudioOutput(false);
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    device_->Release();
    w32test::SetAudioOpenFails(false);
    w32test::SetAudioRetry(2000);
    w32test::SetAudioLinger(3000);
  }

  // A one-shot buffer of the ramp, 16-bit stereo at the output's rate.
  IDirectSoundBuffer* MakeRamp(int frames) {
    WAVEFORMATEX format = Format(2, 44100, 16);
    const std::vector<uint8_t> data = Bytes16(Ramp(frames));
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, static_cast<DWORD>(data.size()), 0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer == nullptr) return nullptr;
    buffers_.push_back(buffer);
    void* part1;
    DWORD bytes1;
    EXPECT_EQ(buffer->Lock(0, static_cast<DWORD>(data.size()), &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    std::memcpy(part1, data.data(), bytes1);
    buffer->Unlock(part1, bytes1, nullptr, 0);
    return buffer;
  }

  static DWORD BufferStatus(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    buffer->GetStatus(&status);
    return status;
  }
  static bool Playing(IDirectSoundBuffer* buffer) { return (BufferStatus(buffer) & DSBSTATUS_PLAYING) != 0; }

  // Waits until the recorded output holds the ramp of `frames` frames from its
  // first sound on: the output of the callback that ended the sound is
  // recorded just after the sound shows as stopped.
  static void ExpectRampHeard(int frames) {
    const std::vector<int16_t> ramp = Ramp(frames);
    std::vector<int16_t> out;
    auto first = out.end();
    ASSERT_TRUE(Eventually([&] {
      out = w32test::RecordedAudio();
      first = std::find_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
      return out.end() - first >= static_cast<ptrdiff_t>(ramp.size());
    })) << "the output stopped within the sound";
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), first)) << "the sound did not start at its first sample";
  }

  // No device to be had since `since`: the loop goes round unheard (its play
  // cursor falls back to the start three times), and the device is tried
  // again, at most once per retry span (100 ms here), never in a busy loop.
  static void ExpectLoopGoesOnUnheard(IDirectSoundBuffer* loop, std::chrono::steady_clock::time_point since) {
    int wraps = 0;
    DWORD last = 0;
    ASSERT_TRUE(Eventually([&] {
      DWORD position = 0;
      loop->GetCurrentPosition(&position, nullptr);
      wraps += position < last;
      last = position;
      return wraps >= 3;
    })) << "the loop stood still";
    EXPECT_EQ(BufferStatus(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    const uint32_t refused = w32test::RefusedAudioOpenings();
    const auto spans = (std::chrono::steady_clock::now() - since) / std::chrono::milliseconds(100);
    EXPECT_GE(refused, 1u);
    EXPECT_LE(static_cast<int64_t>(refused), spans + 1) << "the device was tried again too often";
  }

  // The device can be had again: the keeper opens it by itself, for the
  // loop, and the loop is heard.
  static void ExpectLoopHeardAgain() {
    w32test::SetAudioOpenFails(false);
    ASSERT_TRUE(Eventually([] { return w32test::AudioOutputOpen(); })) << "the device was not tried again";
    w32test::RecordAudioOutput(true);
    ASSERT_TRUE(Eventually([] {
      const std::vector<int16_t> out = w32test::RecordedAudio();
      return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    })) << "the loop was not heard";
  }

  IDirectSound* device_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

TEST_F(DirectSoundOutputTest, SilentOutputClosesAndPlaysTheNextSoundWhole) {
  constexpr int kFrames = 3000;  // longer than one callback
  IDirectSoundBuffer* buffer = MakeRamp(kFrames);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); })) << "the silent output stayed open";
  // The play cursor waits while the output is closed: nothing of the sound
  // is skipped while the device opens again.
  w32test::RecordAudioOutput(true);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(Eventually([&] { return !Playing(buffer); })) << "the sound never played";
  ExpectRampHeard(kFrames);
  // Silent again, the output closes again; the next sound opens it again.
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); }));
  w32test::RecordAudioOutput(true);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(Eventually([&] { return !Playing(buffer); }));
  ExpectRampHeard(kFrames);
}

TEST_F(DirectSoundOutputTest, OutputStaysOpenWhileABufferLoops) {
  IDirectSoundBuffer* buffer = MakeRamp(500);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); }));
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_TRUE(Eventually([] { return w32test::AudioOutputOpen(); }));
  // Many lingers long: the looping buffer keeps the output open and moving.
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_TRUE(w32test::AudioOutputOpen()) << "closed while a buffer played, after " << i * 40 << " ms";
  }
  w32test::RecordAudioOutput(true);
  ASSERT_TRUE(Eventually([] { return w32test::RecordedAudio().size() > 4096; })) << "the output stood still";
  EXPECT_TRUE(Playing(buffer));
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); })) << "stopped, the output stayed open";
}

// The device cannot be opened again (the sound server went away): each sound
// started plays through unheard in its own time, so whoever waits for its end
// is not stuck.
TEST_F(DirectSoundOutputTest, SoundsEndInTheirTimeWhileNoDeviceOpens) {
  constexpr int kFrames = 22050;  // half a second
  IDirectSoundBuffer* buffer = MakeRamp(kFrames);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); }));
  w32test::SetAudioOpenFails(true);
  w32test::RecordAudioOutput(true);
  for (int round = 0; round < 2; ++round) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(Eventually([&] { return !Playing(buffer); }))
        << "round " << round << ": the sound never ended";
    // In time, not cut short: frames are mixed as the clock passes them (the
    // first mix may take in a little of the time before the start).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400)) << "round " << round;
    DWORD position = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&position, nullptr), DS_OK);
    EXPECT_EQ(position, 0u) << "round " << round << ": the sound did not reach its end";
  }
  EXPECT_GE(w32test::RefusedAudioOpenings(), 1u);
  EXPECT_FALSE(w32test::AudioOutputOpen());
  EXPECT_TRUE(w32test::RecordedAudio().empty()) << "output without a device";
}

// A loop goes on unheard while the device cannot be opened; the device is
// tried again now and then, never in a busy loop, and once it opens the loop
// and later sounds are heard again.
TEST_F(DirectSoundOutputTest, LoopGoesOnWithoutADeviceAndSoundComesBackWithIt) {
  constexpr int kLoopFrames = 4410;  // 100 ms
  IDirectSoundBuffer* loop = MakeRamp(kLoopFrames);
  ASSERT_NE(loop, nullptr);
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); }));
  w32test::SetAudioOpenFails(true);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ASSERT_NO_FATAL_FAILURE(ExpectLoopGoesOnUnheard(loop, start));
  ASSERT_NO_FATAL_FAILURE(ExpectLoopHeardAgain());
  // Stopped, the loop lets the output close; a new sound opens it again and
  // is output whole.
  ASSERT_EQ(loop->Stop(), DS_OK);
  ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); }));
  constexpr int kFrames = 3000;
  IDirectSoundBuffer* sound = MakeRamp(kFrames);
  ASSERT_NE(sound, nullptr);
  w32test::RecordAudioOutput(true);
  ASSERT_EQ(sound->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(Eventually([&] { return !Playing(sound); }));
  ExpectRampHeard(kFrames);
}

// The open device vanishes while a loop keeps it busy (unplugged, or the
// sound server died), whether SDL reports it or its callback just stops: the
// keeper lets it go by itself, the loop goes round and a sound cut off ends
// in its time, unheard, and once a device can be opened again the loop is
// heard again.
TEST_F(DirectSoundOutputTest, LoopGoesOnWhenTheOpenDeviceVanishesAndSoundComesBack) {
  for (w32test::Vanishing how : {w32test::Vanishing::kReported, w32test::Vanishing::kSilently}) {
    SCOPED_TRACE(how == w32test::Vanishing::kReported ? "reported" : "silently");
    IDirectSoundBuffer* loop = MakeRamp(4410);    // 100 ms
    IDirectSoundBuffer* sound = MakeRamp(22050);  // half a second
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    ASSERT_TRUE(Eventually([] { return w32test::AudioOutputOpen(); }));
    ASSERT_EQ(sound->Play(0, 0, 0), DS_OK);
    w32test::SetAudioOpenFails(true);
    const auto start = std::chrono::steady_clock::now();
    w32test::VanishAudioOutput(how);
    ASSERT_TRUE(Eventually([] { return !w32test::AudioOutputOpen(); })) << "the vanished device was kept";
    w32test::RecordAudioOutput(true);
    ASSERT_TRUE(Eventually([&] { return !Playing(sound); })) << "the sound cut off never ended";
    DWORD position = 1;
    ASSERT_EQ(sound->GetCurrentPosition(&position, nullptr), DS_OK);
    EXPECT_EQ(position, 0u) << "the sound did not reach its end";
    ASSERT_NO_FATAL_FAILURE(ExpectLoopGoesOnUnheard(loop, start));
    EXPECT_FALSE(w32test::AudioOutputOpen());
    EXPECT_TRUE(w32test::RecordedAudio().empty()) << "output without a device";
    ASSERT_NO_FATAL_FAILURE(ExpectLoopHeardAgain());
    ASSERT_EQ(loop->Stop(), DS_OK);
  }
}

}  // namespace
