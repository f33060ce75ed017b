/*
 * Takes GSoundEngine from Init to its effect bank and music player, with short tones written to a
 * temporary folder as the files to load. Init has to succeed before either service can be had, and
 * a second request for a service returns the one already made. The fixture's tests read back
 * buffer counts and message boxes under manual audio, while the last test plays through SDL in
 * real time and measures the bytes written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/test/w32test.h"
#include "host/shell/w32msgbox.h"
#include "platform/sound/GSoundEngine.h"
#include "tests/TempFolder.h"
#include "tests/platform/OggTestFiles.h"

namespace {

using quorvel_test::EncodeOgg;
using quorvel_test::TempFolder;
using quorvel_test::Tone;

class SoundEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::SetAudioManualMode(true);
    w32test::ResetMessageBoxes();
    folder_.Write("SFX/0.ogg", EncodeOgg(Tone(4000, 1, 44100, 500), 1, 44100));
    folder_.Write("SFX/1.ogg", EncodeOgg(Tone(4000, 2, 44100, 700), 2, 44100));
  }
  // Both switches outlive a test, so they are put back here. The device test outside the fixture
  // waits for playback in real time and needs manual mode off.
  void TearDown() override {
    w32test::SetDirectSoundFails(false);
    w32test::SetAudioManualMode(false);
  }

  TempFolder folder_;
};

TEST_F(SoundEngineTest, InitOnceThenEachServiceIsMadeOnce) {
  GSoundEngine engine(nullptr);
  ASSERT_TRUE(engine.Init());
  EXPECT_FALSE(engine.Init()) << "a device exists already";
  GSoundBank* bank = engine.CreateEffectBank(40, "SFX\\");
  ASSERT_NE(bank, nullptr);
  EXPECT_GE(bank->Find(0), 0);
  EXPECT_GE(bank->Find(1), 0);
  // The count and folder of a second request are ignored: the buffers stay at 2, one for each file
  // found among the 40 ids.
  EXPECT_EQ(engine.CreateEffectBank(3, "OTHER\\"), bank);
  EXPECT_EQ(w32test::SoundBuffers().size(), 2u) << "nothing loaded again";
  GOggMusicPlayer* player = engine.CreateMusicPlayer("MUSIC\\");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(engine.CreateMusicPlayer("OTHER\\"), player);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

TEST_F(SoundEngineTest, WithoutDirectSoundTheGameRunsSilently) {
  w32test::SetDirectSoundFails(true);
  GSoundEngine engine(nullptr);
  EXPECT_FALSE(engine.Init());
  const std::vector<w32test::MessageBoxRecord> boxes = w32test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error initializing DirectSound");
  EXPECT_EQ(boxes[0].caption, "Viv Eruvez");
  EXPECT_EQ(boxes[0].flags, MB_ICONERROR);
  EXPECT_EQ(engine.CreateEffectBank(40, "SFX\\"), nullptr);
  EXPECT_EQ(engine.CreateMusicPlayer("MUSIC\\"), nullptr);
}

TEST_F(SoundEngineTest, PlayerWhoseThreadCannotStartIsDropped) {
  // The first engine has to stay alive to the end, since its active player is what makes the
  // second engine's request fail.
  GSoundEngine first(nullptr);
  ASSERT_TRUE(first.Init());
  ASSERT_NE(first.CreateMusicPlayer("MUSIC\\"), nullptr);
  GSoundEngine second(nullptr);
  ASSERT_TRUE(second.Init());
  EXPECT_EQ(second.CreateMusicPlayer("MUSIC\\"), nullptr) << "the first player is active";
  EXPECT_NE(second.CreateEffectBank(2, "SFX\\"), nullptr) << "the bank does not depend on the player";
}

// A real device: SDL's disk driver writes what the mixer plays to a file.
TEST(SoundEngineDeviceTest, EffectReachesTheAudioDevice) {
  TempFolder folder;
  folder.Write("SFX/0.ogg", EncodeOgg(Tone(8000, 1, 44100, 500), 1, 44100));
  const std::string output = (folder.path() / "out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  {
    GSoundEngine engine(nullptr);
    ASSERT_TRUE(engine.Init());
    GSoundBank* bank = engine.CreateEffectBank(1, "SFX\\");
    ASSERT_NE(bank, nullptr);
    bank->Play(0, true);
    // 8000 frames at 44.1 kHz last about 181 ms; the loop gives up after 100 waits of 20 ms, some
    // 2 seconds.
    for (int i = 0; i < 100 && bank->IsPlaying(0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bank->IsPlaying(0)) << "the effect plays through in real time";
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Read after the block above has destroyed the engine, so the output is no longer being played
  // into.
  const std::string raw = TempFolder::Read(output);
  ASSERT_GT(raw.size(), 4u * 8000);
  size_t loud = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    // Low byte first. The casts to uint8_t keep a negative char from spreading its sign over the
    // other byte: 0x17, 0xFC gives 0xFC17, which is -1001 and counts as loud.
    int16_t sample =
        static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
    if (sample > 1000 || sample < -1000) ++loud;
  }
  EXPECT_GT(loud, 2000u) << "the effect is in the output";
}

}  // namespace
