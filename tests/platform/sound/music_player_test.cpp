/*
 * Plays short Ogg tracks through GOggMusicPlayer and compares the mixed output sample by sample
 * with the decoded files. The mixer moves only when a test pumps it, while the player's real
 * refill thread runs beside it. PumpSegments therefore waits for that thread after each segment,
 * which makes the output repeatable. WriteTrack supplies both the file to play and the samples to
 * expect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "platform/sound/GOggFile.h"
#include "platform/sound/GOggMusicPlayer.h"
#include "tests/TempFolder.h"
#include "tests/platform/OggTestFiles.h"

namespace {

using quorvel_test::EncodeOgg;
using quorvel_test::TempFolder;
using quorvel_test::Tone;

// One segment is 32768 bytes, and a frame of 16-bit stereo takes 4, so a segment holds 8192
// frames.
constexpr size_t kSegmentFrames = 0x8000 / 4;
// Scales how long the tests pump: 3 * 8 segments are 196608 frames, so a track of 2560 frames
// comes round more than 76 times.
constexpr size_t kBufferSegments = 8;

// `from` must not exceed the number of samples. When it equals that number the range is empty and
// the answer is true.
bool AllZero(const std::vector<int16_t>& samples, size_t from = 0) {
  return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                     [](int16_t s) { return s == 0; });
}

// A player with its real refill thread, fed by the manually pumped mixer.
class MusicPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Manual mode is on before the device and the player exist, so no output runs by itself.
    w32test::SetAudioManualMode(true);
    w32test::ResetMessageBoxes();
    ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
    player_ = std::make_unique<GOggMusicPlayer>(device_, nullptr, "MUSIC\\");
    ASSERT_TRUE(player_->StartThread());
  }
  void TearDown() override {
    // The player was built on the device and goes first, so its thread cannot touch a device that
    // is already released.
    player_.reset();
    device_->Release();
    w32test::SetAudioManualMode(false);
    // Holds for every test here, including those with missing files: the player reports failure
    // without showing a message box.
    EXPECT_TRUE(w32test::MessageBoxes().empty());
  }

  // Writes MUSIC/<n>.ogg and returns its decoded samples, interleaved.
  std::vector<int16_t> WriteTrack(int n, const std::vector<int16_t>& samples, int channels, int rate) {
    const std::string path = "MUSIC/" + std::to_string(n) + ".ogg";
    folder_.Write(path, EncodeOgg(samples, channels, rate));
    // Vorbis is lossy, so the encoded samples do not come back exactly. The expected output has to
    // be the decoded file.
    GOggFile file;
    EXPECT_EQ(file.Open(path.c_str()), S_OK);
    // GetLength counts bytes, and a sample takes two.
    std::vector<int16_t> decoded(file.GetLength() / 2);
    DWORD read = 0;
    file.ReadAll(reinterpret_cast<uint8_t*>(decoded.data()), file.GetLength(), &read);
    return decoded;
  }

  // Plays `segments` segments of 32 KB, letting the refill thread finish its
  // work after each, and returns the output.
  static std::vector<int16_t> PumpSegments(size_t segments) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < segments; ++i) {
      std::vector<int16_t> part = w32test::AudioPump(kSegmentFrames);
      // Without this wait the next pump could overtake the refill and play old data, and the
      // comparisons would depend on thread timing.
      EXPECT_TRUE(w32test::AwaitNotificationsServed()) << "the refill thread is stuck";
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }

  TempFolder folder_;
  IDirectSound* device_ = nullptr;
  std::unique_ptr<GOggMusicPlayer> player_;
};

TEST_F(MusicPlayerTest, RepeatModePlaysAShortTrackOverAndOverWithoutGap) {
  const std::vector<int16_t> track = WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  ASSERT_EQ(track.size() * 2, 10240u) << "a track of 10 KB";
  player_->SetMode(GOggMusicPlayer::kRepeat);
  ASSERT_TRUE(player_->PlayTrack(1));
  const std::vector<int16_t> out = PumpSegments(3 * kBufferSegments);
  // A segment holds 16384 samples and the track 5120, so the repeats fall across segment borders,
  // where a gap or a lost piece would show.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], track[i % track.size()]) << "sample " << i;
  EXPECT_TRUE(player_->IsPlaying());
}

TEST_F(MusicPlayerTest, PlaylistModeChainsTheEntries) {
  const std::vector<int16_t> first = WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  const std::vector<int16_t> second = WriteTrack(2, Tone(3000, 2, 44100, 660), 2, 44100);
  player_->AddToPlaylist(2);
  player_->SetMode(GOggMusicPlayer::kPlaylist);
  ASSERT_TRUE(player_->PlayTrack(1));  // playlist 2, 1: track 1 first, then 2, 1, 2...
  std::vector<int16_t> pair = first;
  pair.insert(pair.end(), second.begin(), second.end());
  const std::vector<int16_t> out = PumpSegments(2 * kBufferSegments);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pair[i % pair.size()]) << "sample " << i;
}

TEST_F(MusicPlayerTest, StopModeEndsAtTheSegmentAfterTheTrack) {
  const std::vector<int16_t> track = WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  // No mode is set here: a new player stops after its track.
  ASSERT_TRUE(player_->PlayTrack(1));
  EXPECT_TRUE(player_->IsPlaying());
  const std::vector<int16_t> out = PumpSegments(1);
  EXPECT_TRUE(std::equal(track.begin(), track.end(), out.begin()));
  EXPECT_TRUE(AllZero(out, track.size())) << "silence after the track";
  EXPECT_FALSE(player_->IsPlaying());
  ASSERT_EQ(w32test::SoundBuffers().size(), 1u);
  // The buffer stays in existence after the stop, with its position at the start of the second
  // segment, not at the end of the 10 KB track.
  EXPECT_EQ(w32test::SoundBuffers()[0].position / 0x8000, 1u);
  EXPECT_TRUE(AllZero(PumpSegments(1)));
}

TEST_F(MusicPlayerTest, PlayTrackOfAMissingFileFails) {
  EXPECT_FALSE(player_->PlayTrack(9));
  EXPECT_FALSE(player_->IsPlaying());
  // The file is opened before any sound buffer is made, so a failure leaves nothing behind.
  EXPECT_TRUE(w32test::SoundBuffers().empty());
}

TEST_F(MusicPlayerTest, PlaylistThatYieldsNothingStopsTheMusic) {
  // Without a bound, the fill would look for a next track for ever.
  struct Case {
    const char* name;
    int16_t mode;
    bool empty_track;  // else: the playing file disappears, and the rest of the playlist is missing
  };
  constexpr Case kCases[] = {{"empty track repeated", GOggMusicPlayer::kRepeat, true},
                             {"unreadable playlist", GOggMusicPlayer::kPlaylist, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteTrack(1, c.empty_track ? std::vector<int16_t>() : Tone(2560, 2, 44100, 440), 2, 44100);
    player_->AddToPlaylist(7);
    player_->AddToPlaylist(8);
    player_->SetMode(c.mode);
    ASSERT_TRUE(player_->PlayTrack(1));
    // Taken away after playback has begun, so a later attempt to open the track finds nothing.
    std::filesystem::remove(folder_.path() / "MUSIC" / "1.ogg");
    size_t segments = 0;
    // The limit of 24 segments turns music that never stops into a failed check instead of an
    // endless loop.
    while (player_->IsPlaying() && segments < 3 * kBufferSegments)
      segments += PumpSegments(1).empty() ? 0 : 1;
    EXPECT_FALSE(player_->IsPlaying());
    // The empty track must stop within two segments, while the real track must play for longer
    // than that before the music ends.
    EXPECT_EQ(segments <= 2, c.empty_track) << segments << " segments";
  }
}

TEST_F(MusicPlayerTest, VolumeReachesTheBufferWithinItsRange) {
  WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  ASSERT_TRUE(player_->PlayTrack(1));
  struct Case {
    int16_t volume;
    LONG attenuation;
  };
  // The attenuation is in hundredths of a decibel, 2000 * log10(volume / 10000): 5000 gives -602
  // and 100 gives -4000. Zero has no logarithm and maps to the minimum, -10000. The order of the
  // rows matters: 10001 is out of range and ignored, so it still shows the -602 of the row before.
  constexpr Case kCases[] = {{5000, -602}, {10001, -602}, {100, -4000}, {0, -10000}, {10000, 0}, {1, -8000}};
  for (const Case& c : kCases) {
    player_->SetVolume(c.volume);
    EXPECT_EQ(w32test::SoundBuffers()[0].volume, c.attenuation) << c.volume;
  }
  // The volume set last holds for the next track too.
  player_->SetVolume(1000);
  ASSERT_TRUE(player_->PlayTrack(1));
  EXPECT_EQ(w32test::SoundBuffers()[0].volume, -2000);
}

TEST_F(MusicPlayerTest, LostBufferIsRestoredBeforeItIsWritten) {
  const std::vector<int16_t> track = WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  player_->SetMode(GOggMusicPlayer::kRepeat);
  ASSERT_TRUE(player_->PlayTrack(1));
  w32test::LoseSoundBuffers(3);
  EXPECT_FALSE(player_->IsPlaying());
  ASSERT_TRUE(player_->PlayTrack(1));
  // Playback starts over from the first sample, so the restored buffer must have been filled anew.
  const std::vector<int16_t> out = PumpSegments(1);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], track[i % track.size()]) << "sample " << i;
}

TEST_F(MusicPlayerTest, TrackOfAnotherFormatRestartsPlaybackInItsOwnBuffer) {
  const std::vector<int16_t> first = WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  const std::vector<int16_t> second = WriteTrack(2, Tone(3000, 1, 22050, 330), 1, 22050);
  player_->AddToPlaylist(2);
  player_->SetMode(GOggMusicPlayer::kPlaylist);
  ASSERT_TRUE(player_->PlayTrack(1));
  // The first track plays whole, then silence to the end of its segment.
  std::vector<int16_t> out = PumpSegments(1);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
  // The other format cannot follow in the same segment: after the 5120 samples of the first track,
  // the remaining 11264 are silent.
  EXPECT_TRUE(AllZero(out, first.size()));
  const std::vector<w32test::SoundBufferState> buffers = w32test::SoundBuffers();
  // The stereo buffer is gone by now; the mono one has replaced it and is not an addition.
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0].channels, 1);
  EXPECT_EQ(buffers[0].samples_per_second, 22050u);
  EXPECT_TRUE(buffers[0].playing);
  // The mono track at half the rate: every other output frame is one of its
  // samples, on both sides.
  out = PumpSegments(1);
  for (size_t k = 0; k < second.size(); ++k) {
    // Mono sample k fills output frames 2k and 2k + 1, which are samples 4k to 4k + 3. The left
    // and right side of the first frame are compared. All 3000 samples fit, since one segment
    // covers 4096 of them.
    ASSERT_EQ(out[4 * k], second[k]) << k;
    ASSERT_EQ(out[4 * k + 1], second[k]) << k;
  }
}

TEST_F(MusicPlayerTest, OnlyOnePlayerIsActiveAtATime) {
  GOggMusicPlayer other(device_, nullptr, "MUSIC\\");
  EXPECT_FALSE(other.StartThread());
  EXPECT_FALSE(player_->StartThread()) << "already running";
  WriteTrack(1, Tone(2560, 2, 44100, 440), 2, 44100);
  EXPECT_FALSE(other.PlayTrack(1)) << "an inactive player plays nothing";
  // Shutdown gives up the active place without destroying the player, and only then can the other
  // one start its thread.
  player_->Shutdown();
  EXPECT_FALSE(player_->IsPlaying());
  ASSERT_TRUE(other.StartThread());
  EXPECT_TRUE(other.PlayTrack(1));
}

}  // namespace
