/*
 * Tests the effect and music schemes on an emulated DirectSound device in manual mode, where sound
 * advances as a test pumps it, so buffer positions and samples can be compared exactly. A test
 * writes ogg files and a scheme.xml to a temporary folder, lets Init tie them to the bank or the
 * player, and then watches the device's buffers. The schemes use the profile through the pointer
 * given to Init, so changes made afterwards still count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/GProfileStore.h"
#include "app/core/GSchemes.h"
#include "host/shell/w32msgbox.h"
#include "host/test/w32test.h"
#include "platform/sound/GOggFile.h"
#include "platform/sound/GOggMusicPlayer.h"
#include "platform/sound/GSoundBank.h"
#include "tests/app/AppFixtures.h"
#include "tests/platform/OggTestFiles.h"

namespace {

using quorvel_test::EncodeOgg;
using quorvel_test::TempFolder;
using quorvel_test::Tone;

// Frames in one pumped segment: 0x8000 bytes at 4 bytes a frame, two channels of 16 bits, make
// 8192.
constexpr size_t kSegmentFrames = 0x8000 / 4;

class SchemesTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::SetAudioManualMode(true);
    w32test::ResetMessageBoxes();
    ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
  }
  // The player and the bank were built on device_, so both go before it is released.
  void TearDown() override {
    player_.reset();
    bank_.reset();
    device_->Release();
    w32test::SetAudioManualMode(false);
  }

  GSoundBank& Bank() {
    if (!bank_) bank_ = std::make_unique<GSoundBank>(device_, nullptr, "SFX\\");
    return *bank_;
  }
  // Creates the player on first use and starts its thread. The check is an EXPECT because an
  // ASSERT returns without a value and would not compile in a function that returns one.
  GOggMusicPlayer& Player() {
    if (!player_) {
      player_ = std::make_unique<GOggMusicPlayer>(device_, nullptr, "MUSIC\\");
      EXPECT_TRUE(player_->StartThread());
    }
    return *player_;
  }
  // Writes MUSIC/<n>.ogg and returns its decoded samples.
  std::vector<int16_t> WriteTrack(int n, double hertz) {
    const std::string path = "MUSIC/" + std::to_string(n) + ".ogg";
    folder_.Write(path, EncodeOgg(Tone(2560, 2, 44100, hertz), 2, 44100));
    GOggFile file;
    EXPECT_EQ(file.Open(path.c_str()), S_OK);
    // GetLength counts bytes, hence half as many 16-bit samples. Vorbis is lossy, so tests compare
    // with this decoded data and not with the tone.
    std::vector<int16_t> decoded(file.GetLength() / 2);
    DWORD read = 0;
    file.ReadAll(reinterpret_cast<uint8_t*>(decoded.data()), file.GetLength(), &read);
    return decoded;
  }
  // Waits after the pump until the notifications are served, so that the next step does not race
  // with the player's thread.
  static std::vector<int16_t> PumpSegment() {
    std::vector<int16_t> out = w32test::AudioPump(kSegmentFrames);
    EXPECT_TRUE(w32test::AwaitNotificationsServed());
    return out;
  }

  TempFolder folder_;
  IDirectSound* device_ = nullptr;
  std::unique_ptr<GSoundBank> bank_;
  std::unique_ptr<GOggMusicPlayer> player_;
  GProfileStore profile_;
};

TEST_F(SchemesTest, AnEffectWithThreeCopiesRestartsTheFirstWhenAllPlay) {
  folder_.Write("SFX/pop.ogg", EncodeOgg(Tone(20000, 1, 44100, 500), 1, 44100));
  folder_.Write("SFX/hit.ogg", EncodeOgg(Tone(20000, 1, 44100, 700), 1, 44100));
  // Only OnShoot is usable: Unknown is no event name, and OnStick names a sound that has no file.
  // Neither makes Init fail.
  app_test::WriteXml(folder_, "SFX/scheme.xml",
                     "<Scheme><Event Name=\"Unknown\" Sound=\"hit\"/><Event Name=\"OnShoot\" Sound=\"pop\" "
                     "Count=\"3\"/><Event Name=\"OnStick\" Sound=\"missing\" Count=\"2\"/></Scheme>");
  GSfxScheme scheme;
  ASSERT_EQ(scheme.Init(&profile_, &Bank(), "SFX\\scheme.xml"), 1);
  const GArray<int16_t> copies = scheme.GetEffects(GSfxScheme::GetEventId("OnShoot"));
  ASSERT_EQ(copies.Count(), 3);
  EXPECT_EQ(*copies.At(0), 1) << "the unknown event took id 0";
  EXPECT_EQ(scheme.Play(GSfxScheme::GetEventId("OnStick")), 0) << "no copy loaded";
  EXPECT_EQ(scheme.Play(-1), 0);

  // Buffers in bank order: 0 is "hit", 1..3 the copies of "pop".
  std::vector<DWORD> positions;
  for (int shot = 0; shot < 4; ++shot) {
    EXPECT_EQ(scheme.Play(eeShoot), 1);
    const auto buffers = w32test::SoundBuffers();
    ASSERT_EQ(buffers.size(), 4u);
    positions.clear();
    // Positions are taken before the pump, so the last round shows the state right after the
    // fourth shot. 99999 marks a silent copy and equals none of the expected values.
    for (size_t i = 1; i < 4; ++i) positions.push_back(buffers[i].playing ? buffers[i].position : 99999);
    w32test::AudioPump(100);
  }
  // After the fourth shot copy 1 starts again while 2 and 3 play on.
  EXPECT_EQ(positions[0], 0u);
  // Copy 2 started at the second shot and was pumped twice since, 200 frames of 2 bytes in mono.
  // Copy 3 had one pump of 100 frames.
  EXPECT_EQ(positions[1], 200u * 2);
  EXPECT_EQ(positions[2], 100u * 2);

  scheme.SetEnabled(0);
  EXPECT_EQ(scheme.Play(eeShoot), 0);
  EXPECT_FALSE(Bank().IsPlaying(-1)) << "disabling stops every effect";
}

TEST_F(SchemesTest, MusicFollowsTheProfileSwitch) {
  WriteTrack(1, 440);
  const std::vector<int16_t> game2 = WriteTrack(2, 880);
  app_test::WriteXml(
      folder_, "MUSIC/scheme.xml",
      "<Scheme><Event Name=\"Menu\" Music=\"1\"/><Event Name=\"Game2\" Music=\"2\"/></Scheme>");
  GMusicScheme scheme;
  ASSERT_EQ(scheme.Init(&profile_, &Player(), "MUSIC\\scheme.xml"), 1);
  profile_.iMusicVolume = 10000;  // full volume: the samples pass unchanged
  profile_.iMusic = 0;
  // Nothing starts while the switch is off, yet the scheme keeps the event: SetEnabled(1) below
  // starts Game2 without another Play and writes the switch back to the profile.
  scheme.Play(GMusicScheme::kGame2);
  EXPECT_EQ(scheme.IsMusicPlaying(), 0);
  EXPECT_TRUE(w32test::SoundBuffers().empty()) << "nothing was started";

  scheme.SetEnabled(1);
  EXPECT_EQ(profile_.iMusic, 1);
  EXPECT_EQ(scheme.IsPlaying(GMusicScheme::kGame2), 1);
  const std::vector<int16_t> out = PumpSegment();
  ASSERT_GE(out.size(), game2.size());
  EXPECT_TRUE(std::equal(game2.begin(), game2.end(), out.begin())) << "the Game2 track plays";

  scheme.SetEnabled(0);
  EXPECT_EQ(scheme.IsMusicPlaying(), 0);
}

TEST_F(SchemesTest, PlayingTheEventThatPlaysDoesNotRestartIt) {
  WriteTrack(1, 440);
  app_test::WriteXml(folder_, "MUSIC/scheme.xml", "<Scheme><Event Name=\"Menu\" Music=\"1, 1\"/></Scheme>");
  GMusicScheme scheme;
  ASSERT_EQ(scheme.Init(&profile_, &Player(), "MUSIC\\scheme.xml"), 1);
  scheme.Play(GMusicScheme::kMenu);
  ASSERT_EQ(scheme.IsPlaying(GMusicScheme::kMenu), 1);
  for (int i = 0; i < 9; ++i) PumpSegment();  // past the buffer's end: the track loops on
  // The position has to be above 0 here, or a restart by the second Play could go unnoticed.
  const DWORD before = w32test::SoundBuffers().at(0).position;
  EXPECT_GT(before, 0u);
  EXPECT_EQ(scheme.IsMusicPlaying(), 1);
  EXPECT_EQ(w32test::SoundBuffers().size(), 1u);
  scheme.Play(GMusicScheme::kMenu);
  EXPECT_EQ(w32test::SoundBuffers().at(0).position, before);
  EXPECT_EQ(scheme.IsPlaying(GMusicScheme::kGame1), 0);
}

TEST_F(SchemesTest, SchemeFilesThatDoNotFit) {
  struct Case {
    const char* name;
    const char* xml;  // null: no file
    int musicResult;
    int alerts;
  };
  const Case kCases[] = {
      {"no file", nullptr, 0, 0},
      {"no Scheme element", "<Other/>", 0, 1},
      {"empty scheme", "<Scheme/>", 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    w32test::ResetMessageBoxes();
    // The file of the case before must not serve the "no file" case. Removing a file that does not
    // exist is no error.
    std::filesystem::remove(folder_.path() / "MUSIC" / "scheme.xml");
    if (c.xml != nullptr) app_test::WriteXml(folder_, "MUSIC/scheme.xml", c.xml);
    GMusicScheme scheme;
    EXPECT_EQ(scheme.Init(&profile_, &Player(), "MUSIC\\scheme.xml"), c.musicResult);
    EXPECT_EQ(static_cast<int>(w32test::MessageBoxes().size()), c.alerts);
    scheme.Play(GMusicScheme::kMenu);
    EXPECT_EQ(scheme.IsMusicPlaying(), 0);
  }
  GMusicScheme withoutPlayer;
  // The valid empty scheme of the last case is still on disk, so it is the null player that makes
  // Init return 0.
  EXPECT_EQ(withoutPlayer.Init(&profile_, nullptr, "MUSIC\\scheme.xml"), 0);
  withoutPlayer.Play(GMusicScheme::kMenu);
  EXPECT_EQ(withoutPlayer.IsEnabled(), 0);
  GSfxScheme silent;
  EXPECT_EQ(silent.Init(&profile_, nullptr, "SFX\\scheme.xml"), 0);
  EXPECT_EQ(silent.Play(eeShoot), 0);
}

// A name without an exact match gives -1, an id that GSfxScheme::Play answers with 0.
TEST(SchemeNamesTest, EventNamesAreCaseSensitive) {
  EXPECT_EQ(GMusicScheme::GetEventId("win"), 3);
  EXPECT_EQ(GMusicScheme::GetEventId("Win"), -1);
  EXPECT_EQ(GMusicScheme::GetEventId("Game3"), 4);
  EXPECT_EQ(GSfxScheme::GetEventId("OnColor_out"), 16);
  EXPECT_EQ(GSfxScheme::GetEventId("OnShoot"), eeShoot);
  EXPECT_EQ(GSfxScheme::GetEventId("onshoot"), -1);
}

}  // namespace
