#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "platform/sound/GOggFile.h"
#include "platform/sound/GSoundBank.h"
#include "platform/sound/GSoundBuffer.h"
#include "platform/sound/OggDecoding.h"
#include "tests/PeakMemory.h"
#include "tests/TempFolder.h"
#include "tests/platform/OggTestFiles.h"

namespace {

using quorvel_test::EncodeOgg;
using quorvel_test::PeakMemory;
using quorvel_test::ResetPeakMemory;
using quorvel_test::TempFolder;
using quorvel_test::Tone;
using quorvel_test::WithLastGranule;

constexpr int kEffectFrames = 2000;

class SoundBankTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::SetAudioManualMode(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
    // Mono effects of different pitches, so that each is told apart.
    for (int id = 0; id < 6; ++id)
      folder_.Write("SFX/" + std::to_string(id) + ".ogg",
                    EncodeOgg(Tone(kEffectFrames, 1, 44100, 300 + 100 * id), 1, 44100));
  }
  void TearDown() override {
    bank_.reset();
    device_->Release();
    w32test::SetSoundLockFails(false);
    w32test::SetAudioManualMode(false);
  }

  GSoundBank& Bank() {
    if (!bank_) bank_ = std::make_unique<GSoundBank>(device_, nullptr, "SFX\\");
    return *bank_;
  }

  // The left channel of `frames` output frames.
  static std::vector<int16_t> PumpLeft(size_t frames) {
    std::vector<int16_t> out = w32test::AudioPump(frames);
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    return left;
  }

  // The effect file as decoded, for comparison with the output.
  static std::vector<int16_t> Decoded(const char* path) {
    GOggFile file;
    EXPECT_EQ(file.Open(path), S_OK);
    std::vector<int16_t> samples(file.GetLength() / 2);
    DWORD read = 0;
    file.ReadAll(reinterpret_cast<uint8_t*>(samples.data()), file.GetLength(), &read);
    return samples;
  }

  static int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }

  // A 440 Hz tone of stereo at 44.1 kHz a second longer than an effect
  // holds, made once: cut at the cap, it is loud from its first frame to its
  // last, so a buffer left empty or filled in part is heard.
  static constexpr int64_t kCapFrames = GSoundBuffer::kMostBytes / 4;
  static const std::string& LongTone() {
    static const std::string ogg =
        quorvel_test::EncodeOggOf(kCapFrames + 44100, 2, 44100, [](int64_t frame, int) {
          return static_cast<float>(0.4 * std::sin(2 * M_PI * 440 * static_cast<double>(frame) / 44100));
        });
    return ogg;
  }

  // Plays the effect from its start: it is loud in every second up to the
  // cap, and ends there.
  void ExpectToneToTheCap(int id) {
    Bank().Play(id, true);
    for (int64_t done = 0; done < kCapFrames - 1;) {
      const int64_t frames = std::min<int64_t>(44100, kCapFrames - 1 - done);
      ASSERT_GT(Peak(PumpLeft(static_cast<size_t>(frames))), 5000)
          << "effect " << id << " is silent after " << done / 44100 << " s";
      done += frames;
    }
    EXPECT_TRUE(Bank().IsPlaying(id)) << "playing to the cap";
    w32test::AudioPump(1);
    EXPECT_FALSE(Bank().IsPlaying(id)) << "cut at the cap";
  }

  TempFolder folder_;
  IDirectSound* device_ = nullptr;
  std::unique_ptr<GSoundBank> bank_;
};

TEST_F(SoundBankTest, LoadEffectsKeepsTheFilesThatLoad) {
  Bank().LoadEffects(40);
  for (int id = 0; id < 40; ++id) EXPECT_EQ(Bank().Find(id) >= 0, id < 6) << id;
  const std::vector<w32test::SoundBufferState> buffers = w32test::SoundBuffers();
  ASSERT_EQ(buffers.size(), 6u);
  for (const w32test::SoundBufferState& b : buffers) {
    EXPECT_EQ(b.bytes, 2u * kEffectFrames);
    EXPECT_EQ(b.flags, DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
    EXPECT_EQ(b.frequency, DSBFREQUENCY_ORIGINAL);
    EXPECT_EQ(b.volume, 0);
    EXPECT_EQ(b.pan, 0);
  }
  // Loading again starts over.
  Bank().LoadEffects(2);
  EXPECT_EQ(w32test::SoundBuffers().size(), 2u);
  EXPECT_EQ(Bank().Find(2), -1);
}

TEST_F(SoundBankTest, AddEffectReplacesAnIdAndRefusesWhatCannotBeAdded) {
  EXPECT_EQ(Bank().AddEffect(7, "SFX/1.ogg"), 1);
  EXPECT_EQ(Bank().AddEffect(7, "SFX/2.ogg"), 1);
  EXPECT_EQ(w32test::SoundBuffers().size(), 1u) << "one effect per id";
  EXPECT_EQ(Bank().AddEffect(-1, "SFX/1.ogg"), 0);
  EXPECT_EQ(Bank().AddEffect(8, "SFX/missing.ogg"), 0);
  // A buffer that cannot be written would play silence: refused.
  w32test::SetSoundLockFails(true);
  EXPECT_EQ(Bank().AddEffect(9, "SFX/1.ogg"), 0);
  w32test::SetSoundLockFails(false);
  EXPECT_EQ(Bank().Find(9), -1);
  EXPECT_EQ(w32test::SoundBuffers().size(), 1u) << "the refused buffer is freed";

  for (int id = 100; id < 355; ++id) ASSERT_EQ(Bank().AddEffect(id, "SFX/0.ogg"), 1) << id;
  EXPECT_EQ(Bank().AddEffect(355, "SFX/0.ogg"), 0) << "the 257th effect";
  EXPECT_EQ(Bank().AddEffect(354, "SFX/3.ogg"), 1) << "replacing needs no room";
}

// A file of some kilobytes whose last page claims 60 million frames (240 MB
// of PCM, below what one buffer may hold) cannot hold them: it is refused
// when opened, before any buffer for that length is allocated. Claims its
// bytes can hold keep working as before. (The tone spans several pages: the
// length is counted from the first page's position to the last page's.)
TEST_F(SoundBankTest, LengthClaimsBeyondWhatTheFileHoldsAreRefusedBeforeAllocating) {
  constexpr int64_t kFrames = 3 * 44100;
  const std::string real = EncodeOgg(Tone(kFrames, 2, 44100, 440), 2, 44100);
  ASSERT_LT(real.size(), 32768u);
  struct Case {
    const char* name;
    int64_t claim;
    bool opens;
    bool creates;
  };
  const Case kCases[] = {{"real", kFrames, true, true},
                         {"longer", kFrames * 4, true, false},  // holdable: decoded, then refused
                         {"huge", 60'000'000, false, false},
                         {"beyond", int64_t{1} << 40, false, false}};
  for (const Case& c : kCases) {
    const std::string path = std::string("SFX/") + c.name + ".ogg";
    folder_.Write(path, WithLastGranule(real, c.claim));
    GOggFile file;
    EXPECT_EQ(file.Open(path.c_str()) == S_OK, c.opens) << c.name;
    EXPECT_EQ(file.GetLength(), c.opens ? static_cast<DWORD>(c.claim) * 4 : 0u) << c.name;
    GSoundBuffer buffer(device_);
    EXPECT_EQ(buffer.Create(path.c_str()), c.creates) << c.name;
  }
}

// A real effect whose last page claims the longest sound one buffer holds
// (268 MB of PCM), padded with zeros until its bytes could hold that claim:
// the file opens, but only the effect's few seconds decode. Making the
// buffer costs at most the cap, not what the file claims.
TEST_F(SoundBankTest, AFileClaimingTheLongestBufferCostsAtMostTheCap) {
  const std::string real = EncodeOgg(Tone(3 * 44100, 2, 44100, 440), 2, 44100);
  std::string crafted = WithLastGranule(real, DSBSIZE_MAX / 4);
  crafted.append(std::max<size_t>(244000, 270000 - real.size()), '\0');
  folder_.Write("SFX/crafted.ogg", crafted);
  {
    GOggFile file;
    ASSERT_EQ(file.Open("SFX/crafted.ogg"), S_OK) << "the claim must pass the opening check";
    ASSERT_GT(file.GetLength(), 255u << 20);
  }
  ASSERT_TRUE(ResetPeakMemory());
  const int64_t before = PeakMemory();
  ASSERT_GT(before, 0);
  GSoundBuffer buffer(device_);
  EXPECT_FALSE(buffer.Create("SFX/crafted.ogg"));
  EXPECT_FALSE(buffer.IsLoaded());
  EXPECT_LT(PeakMemory() - before, 2 * int64_t{GSoundBuffer::kMostBytes});
}

// A small real file of a long silence (made by the standard encoder) would
// decode to far more than an effect may hold: it is cut at GSoundBuffer's
// cap, decoded straight into its buffer, and the four effects of an event
// with a Count of 4 share those samples, so the whole costs under twice the
// cap. The cut effect plays its first minute whole.
TEST_F(SoundBankTest, ALongEffectIsCutAtTheCapAndItsCopiesShareIt) {
  constexpr DWORD kCap = GSoundBuffer::kMostBytes;
  const std::string silence = quorvel_test::EncodeSilence(200, 2, 44100);
  ASSERT_LT(silence.size(), 1u << 20);
  folder_.Write("SFX/long.ogg", silence);
  {
    GOggFile file;
    ASSERT_EQ(file.Open("SFX/long.ogg"), S_OK);
    ASSERT_GT(file.GetLength(), 3 * kCap) << "a file beyond the cap";
  }
  ASSERT_TRUE(ResetPeakMemory());
  const int64_t before = PeakMemory();
  ASSERT_GT(before, 0);
  for (int id = 0; id < 4; ++id) ASSERT_EQ(Bank().AddEffect(10 + id, "SFX/long.ogg"), 1) << id;
  EXPECT_LT(PeakMemory() - before, 2 * int64_t{kCap});
  const std::vector<w32test::SoundBufferState> buffers = w32test::SoundBuffers();
  ASSERT_EQ(buffers.size(), 4u);
  for (const w32test::SoundBufferState& b : buffers) EXPECT_EQ(b.bytes, kCap);

  Bank().Play(13, true);
  w32test::AudioPump(kCap / 4 - 1);
  EXPECT_TRUE(Bank().IsPlaying(13)) << "playing to the cap";
  w32test::AudioPump(1);
  EXPECT_FALSE(Bank().IsPlaying(13));
}

// A file that claims a longer sound than the largest buffer holds, and whose
// bytes could hold that claim, is a long effect like any other: kept, cut at
// the cap, heard to there, and what it claims is never allocated.
TEST_F(SoundBankTest, AFileClaimingMoreThanTheLargestBufferIsCutAtTheCap) {
  constexpr int64_t kClaim = DSBSIZE_MAX / 4 + 44100;
  std::string crafted = WithLastGranule(LongTone(), kClaim);
  crafted.append(static_cast<size_t>(kClaim / 256), '\0');
  folder_.Write("SFX/claims.ogg", crafted);
  {
    WAVEFORMATEX format{};
    int64_t claimed = 0;
    ASSERT_TRUE(OpenOggVorbis("SFX/claims.ogg", &format, &claimed)) << "the file must open";
    ASSERT_EQ(claimed, kClaim) << "the file's bytes must hold its claim";
    GOggFile file;
    ASSERT_EQ(file.Open("SFX/claims.ogg"), S_OK) << "a longer file is kept";
    EXPECT_EQ(file.GetLength(), DSBSIZE_MAX / 4 * 4) << "told as the longest a buffer holds";
  }
  ASSERT_TRUE(ResetPeakMemory());
  const int64_t before = PeakMemory();
  ASSERT_GT(before, 0);
  ASSERT_EQ(Bank().AddEffect(1, "SFX/claims.ogg"), 1);
  EXPECT_LT(PeakMemory() - before, 2 * int64_t{GSoundBuffer::kMostBytes});
  ASSERT_EQ(w32test::SoundBuffers().size(), 1u);
  EXPECT_EQ(w32test::SoundBuffers()[0].bytes, GSoundBuffer::kMostBytes);
  ExpectToneToTheCap(1);
}

// The device takes one or two channels: a file of more is refused as its
// buffer is asked for, before any of its samples decode (decoded, this one
// would take 23 MB).
TEST_F(SoundBankTest, AFormatTheDeviceRefusesCostsNoDecoding) {
  folder_.Write("SFX/eight.ogg", quorvel_test::EncodeSilence(30, 8, 48000));
  ASSERT_TRUE(ResetPeakMemory());
  const int64_t before = PeakMemory();
  ASSERT_GT(before, 0);
  EXPECT_EQ(Bank().AddEffect(1, "SFX/eight.ogg"), 0);
  EXPECT_LT(PeakMemory() - before, int64_t{2} << 20);
  EXPECT_TRUE(w32test::SoundBuffers().empty());
}

TEST_F(SoundBankTest, RemoveEffectMovesTheLastIntoPlaceAndIgnoresUnknownIds) {
  for (int id = 1; id <= 3; ++id) Bank().AddEffect(id, ("SFX/" + std::to_string(id) + ".ogg").c_str());
  Bank().RemoveEffect(9);
  Bank().RemoveEffect(-1);
  EXPECT_EQ(w32test::SoundBuffers().size(), 3u);
  EXPECT_EQ(Bank().Find(3), 2);
  Bank().RemoveEffect(1);
  EXPECT_EQ(w32test::SoundBuffers().size(), 2u);
  EXPECT_EQ(Bank().Find(1), -1);
  EXPECT_EQ(Bank().Find(3), 0);
  EXPECT_EQ(Bank().Find(2), 1);
}

TEST_F(SoundBankTest, EffectVolumeReadsBackAndScalesTheAmplitude) {
  Bank().AddEffect(4, "SFX/4.ogg");
  Bank().Play(4, true);
  const int full = Peak(PumpLeft(kEffectFrames));
  ASSERT_GT(full, 5000);
  struct Case {
    int volume;
    LONG attenuation;
    double ratio;
  };
  constexpr Case kCases[] = {{5000, -602, 0.5}, {10001, -602, 0.5}, {1000, -2000, 0.1},
                             {0, -10000, 0.0},  {-1, -10000, 0.0},  {10000, 0, 1.0}};
  for (const Case& c : kCases) {
    Bank().SetEffectVolume(4, c.volume);
    EXPECT_EQ(w32test::SoundBuffers()[0].volume, c.attenuation) << c.volume;
    Bank().Play(4, true);
    EXPECT_NEAR(Peak(PumpLeft(kEffectFrames)) / static_cast<double>(full), c.ratio, 0.01) << c.volume;
  }
}

TEST_F(SoundBankTest, FinishedEffectIsHeardWholeWhenPlayedAgain) {
  Bank().AddEffect(2, "SFX/2.ogg");
  const std::vector<int16_t> effect = Decoded("SFX/2.ogg");
  for (int round = 0; round < 2; ++round) {
    Bank().Play(2, false);
    std::vector<int16_t> out = PumpLeft(kEffectFrames + 500);
    EXPECT_TRUE(std::equal(effect.begin(), effect.end(), out.begin())) << "round " << round;
    EXPECT_EQ(Peak(std::vector<int16_t>(out.begin() + kEffectFrames, out.end())), 0);
    EXPECT_FALSE(Bank().IsPlaying(2));
  }
}

TEST_F(SoundBankTest, RestartCutsAPlayingEffectAndStartsItOver) {
  Bank().AddEffect(2, "SFX/2.ogg");
  const std::vector<int16_t> effect = Decoded("SFX/2.ogg");
  Bank().Play(2, true);
  PumpLeft(kEffectFrames / 2);
  Bank().Play(2, true);
  std::vector<int16_t> out = PumpLeft(kEffectFrames);
  EXPECT_TRUE(std::equal(effect.begin(), effect.end(), out.begin()));
}

TEST_F(SoundBankTest, PlayingStateFollowsPlayStopAndEnable) {
  Bank().LoadEffects(3);
  EXPECT_FALSE(Bank().IsPlaying(-1));
  Bank().Play(1, true);
  Bank().Play(2, true);
  EXPECT_TRUE(Bank().IsPlaying(-1));
  EXPECT_TRUE(Bank().IsPlaying(99)) << "an id not in the bank asks about all";
  EXPECT_FALSE(Bank().IsPlaying(0));
  Bank().Stop(1);
  EXPECT_FALSE(Bank().IsPlaying(1));
  EXPECT_TRUE(Bank().IsPlaying(-1));
  Bank().Stop(-1);
  EXPECT_FALSE(Bank().IsPlaying(-1));

  Bank().Play(0, true);
  Bank().Enable(false);
  EXPECT_FALSE(Bank().IsPlaying(-1));
  Bank().Play(0, true);
  EXPECT_FALSE(Bank().IsPlaying(-1)) << "disabled";
  EXPECT_EQ(Peak(PumpLeft(256)), 0);
  Bank().Enable(true);
  Bank().Play(0, true);
  EXPECT_TRUE(Bank().IsPlaying(0));
}

// A game with its sound off holds no decoded sound: disabling lets every
// buffer go, effects added meanwhile are checked but not kept, and enabling
// decodes the files again, each heard whole. An effect whose file went away
// meanwhile stays in the bank, silent.
TEST_F(SoundBankTest, DisabledBankHoldsNoSoundAndEnablingDecodesTheFilesAgain) {
  Bank().LoadEffects(3);
  ASSERT_EQ(w32test::SoundBuffers().size(), 3u);
  Bank().Play(1, true);
  Bank().Enable(false);
  EXPECT_TRUE(w32test::SoundBuffers().empty());
  EXPECT_FALSE(Bank().IsPlaying(-1));
  EXPECT_EQ(Bank().AddEffect(4, "SFX/4.ogg"), 1);
  EXPECT_EQ(Bank().AddEffect(8, "SFX/missing.ogg"), 0) << "still checked while disabled";
  EXPECT_TRUE(w32test::SoundBuffers().empty());
  Bank().SetEffectVolume(4, 5000);
  Bank().Stop(-1);

  Bank().Enable(true);
  const std::vector<w32test::SoundBufferState> buffers = w32test::SoundBuffers();
  ASSERT_EQ(buffers.size(), 4u);
  for (const w32test::SoundBufferState& b : buffers) EXPECT_EQ(b.frequency, DSBFREQUENCY_ORIGINAL);
  for (const char* id : {"0", "4"}) {
    const std::vector<int16_t> effect = Decoded((std::string("SFX/") + id + ".ogg").c_str());
    Bank().SetEffectVolume(std::atoi(id), 10000);
    Bank().Play(std::atoi(id), true);
    std::vector<int16_t> out = PumpLeft(kEffectFrames);
    EXPECT_TRUE(std::equal(effect.begin(), effect.end(), out.begin())) << id;
  }

  Bank().Enable(false);
  ASSERT_EQ(std::remove("SFX/2.ogg"), 0);
  Bank().Enable(true);
  EXPECT_EQ(w32test::SoundBuffers().size(), 3u);
  EXPECT_GE(Bank().Find(2), 0);
  Bank().Play(2, true);
  EXPECT_FALSE(Bank().IsPlaying(2));
  EXPECT_EQ(Peak(PumpLeft(256)), 0);
}

// Events often play one file through several effects: the file is decoded
// once, and every effect sounds like it, enabled or after re-enabling.
TEST_F(SoundBankTest, EffectsOfOneFileDecodeItOnceAndAllSoundLikeIt) {
  const std::vector<int16_t> effect = Decoded("SFX/3.ogg");
  ASSERT_EQ(Bank().AddEffect(0, "SFX/3.ogg"), 1);
  ASSERT_EQ(Bank().AddEffect(1, "SFX/3.ogg"), 1);
  ASSERT_EQ(std::remove("SFX/3.ogg"), 0);
  EXPECT_EQ(Bank().AddEffect(2, "SFX/3.ogg"), 1) << "made from the samples held, not the file";
  Bank().Enable(false);
  EXPECT_EQ(Bank().AddEffect(3, "SFX/3.ogg"), 1) << "as when the file was read";
  EXPECT_EQ(Bank().AddEffect(5, "SFX/5.ogg"), 1);
  EXPECT_TRUE(w32test::SoundBuffers().empty());

  folder_.Write("SFX/3.ogg", EncodeOgg(Tone(kEffectFrames, 1, 44100, 600), 1, 44100));
  Bank().Enable(true);
  ASSERT_EQ(w32test::SoundBuffers().size(), 5u);
  for (const w32test::SoundBufferState& b : w32test::SoundBuffers())
    EXPECT_EQ(b.frequency, DSBFREQUENCY_ORIGINAL);
  for (int id : {0, 1, 2, 3}) {
    Bank().Play(id, true);
    std::vector<int16_t> out = PumpLeft(kEffectFrames);
    EXPECT_TRUE(std::equal(effect.begin(), effect.end(), out.begin())) << id;
  }
  Bank().RemoveEffect(0);
  Bank().Enable(false);
  ASSERT_EQ(std::remove("SFX/3.ogg"), 0);
  Bank().Enable(true);
  EXPECT_EQ(w32test::SoundBuffers().size(), 1u) << "the copies of a file that is gone stay silent";
  for (int id : {1, 2, 3}) {
    Bank().Play(id, true);
    EXPECT_FALSE(Bank().IsPlaying(id)) << id;
  }
}

TEST_F(SoundBankTest, LostEffectIsRestoredAndRefilledWhenPlayed) {
  Bank().AddEffect(5, "SFX/5.ogg");
  const std::vector<int16_t> effect = Decoded("SFX/5.ogg");
  w32test::LoseSoundBuffers(0);
  Bank().Play(5, true);
  std::vector<int16_t> out = PumpLeft(kEffectFrames);
  EXPECT_TRUE(std::equal(effect.begin(), effect.end(), out.begin()));
}

// A lost buffer is emptied: an effect cut at the cap is decoded again from
// its file to the cap when played, each of the effects that share it.
TEST_F(SoundBankTest, LostEffectCutAtTheCapIsRefilledWhole) {
  folder_.Write("SFX/long.ogg", LongTone());
  ASSERT_EQ(Bank().AddEffect(10, "SFX/long.ogg"), 1);
  ASSERT_EQ(Bank().AddEffect(11, "SFX/long.ogg"), 1);
  w32test::LoseSoundBuffers(0);
  ExpectToneToTheCap(11);
  ExpectToneToTheCap(10);
}

}  // namespace
