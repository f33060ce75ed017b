// The game's sounds as built into the game folder: both scheme files read
// through the engine's XML dataset after scrambling, name every event the
// game plays and only files that decode through the engine's Ogg sources;
// the effects are short and clean, the music tracks share one format, loop
// without a seam and sit below the effects; and a rebuild gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/containers/GArray.h"
#include "base/data/GXmlDataset.h"
#include "tests/TempFolder.h"
#include "tests/tools/DecodedSound.h"

namespace {

using quorvel_test::DecodedSound;
using quorvel_test::TempFolder;

const std::string kGameDir = QUORVEL_GAME_DIR;
const std::string kSources = std::string(QUORVEL_SOURCE_DIR) + "/data/sound/";
constexpr uint8_t kXmlKey = 219;

const char* const kEffectEvents[] = {
    "OnButtonSelect", "OnButtonClick",   "OnIntro1",   "OnIntro2",    "OnIntro3",   "OnIntro4",
    "OnIntro5",       "OnLevelComplete", "OnShoot",    "OnExplosion", "OnStick",    "OnDropDown",
    "OnDropBigDown",  "OnCollision",     "OnFirework", "OnFirework0", "OnColor_out"};
const char* const kMusicEvents[] = {"Menu", "Game1", "Game2", "win", "Game3"};

struct EffectEvent {
  std::string sound;
  int count = 0;
};

// Walks SFX/scheme.xml as the game does: contiguous Event elements under Scheme.
std::map<std::string, EffectEvent> ReadEffectScheme() {
  std::map<std::string, EffectEvent> events;
  GXmlDataset scheme;
  if (scheme.Load((kGameDir + "/SFX/scheme.xml").c_str(), kXmlKey) != 1) return events;
  GXmlDataset* root = scheme.Child("Scheme");
  if (root == nullptr) return events;
  for (GXmlDataset* e = root->Child("Event"); e != nullptr; e = root->NextChild(e, "Event")) {
    EffectEvent& event = events[e->GetAttributeString("Name", "").Narrow()];
    event.sound = e->GetAttributeString("Sound", "").Narrow();
    event.count += e->GetAttributeInt("Count", 1);
  }
  return events;
}

// Walks MUSIC/scheme.xml as the game does: every element from the first Event on.
std::map<std::string, std::vector<int>> ReadMusicScheme() {
  std::map<std::string, std::vector<int>> events;
  GXmlDataset scheme;
  if (scheme.Load((kGameDir + "/MUSIC/scheme.xml").c_str(), kXmlKey) != 1) return events;
  GXmlDataset* root = scheme.Child("Scheme");
  if (root == nullptr) return events;
  for (GXmlDataset* e = root->Child("Event"); e != nullptr; e = root->NextChild(e, nullptr)) {
    GArray<int32_t> tracks;
    e->GetAttributeIntList("Music", tracks, " ,\t\n");
    std::vector<int>& list = events[e->GetAttributeString("Name", "").Narrow()];
    for (int i = 0; i < tracks.Count(); ++i) list.push_back(*tracks.At(i));
  }
  return events;
}

TEST(SoundData, SchemesAreScrambledAndNameEveryEvent) {
  for (const char* file : {"/SFX/scheme.xml", "/MUSIC/scheme.xml"}) {
    GXmlDataset plain;
    EXPECT_NE(plain.Load((kGameDir + file).c_str(), 0), 1) << file << " is not scrambled";
  }
  const auto effects = ReadEffectScheme();
  EXPECT_EQ(effects.size(), std::size(kEffectEvents));
  int copies = 0;
  for (const char* name : kEffectEvents) {
    const auto found = effects.find(name);
    ASSERT_NE(found, effects.end()) << name;
    EXPECT_FALSE(found->second.sound.empty()) << name;
    EXPECT_GE(found->second.count, 1) << name;
    copies += found->second.count;
  }
  EXPECT_LE(copies, 256);  // the bank's limit
  // The frequent sounds can overlap themselves.
  for (const char* name : {"OnShoot", "OnExplosion", "OnStick", "OnCollision"})
    EXPECT_GE(effects.at(name).count, 2) << name;

  const auto music = ReadMusicScheme();
  EXPECT_EQ(music.size(), std::size(kMusicEvents));
  std::set<int> tracks;
  for (const char* name : kMusicEvents) {
    const auto found = music.find(name);
    ASSERT_NE(found, music.end()) << name;
    EXPECT_FALSE(found->second.empty()) << name;
    tracks.insert(found->second.begin(), found->second.end());
  }
  EXPECT_GE(tracks.size(), 4u) << "at least four distinct tunes";
  // The bank also tries SFX/0.ogg .. 39.ogg first; none are shipped.
  for (int i = 0; i < 40; ++i)
    EXPECT_FALSE(std::filesystem::exists(kGameDir + "/SFX/" + std::to_string(i) + ".ogg"));
}

TEST(SoundData, EffectsAreShortCleanMonoFiles) {
  for (const auto& [name, event] : ReadEffectScheme()) {
    const DecodedSound sound = quorvel_test::DecodeEffect(kGameDir + "/SFX/" + event.sound + ".ogg");
    ASSERT_TRUE(sound.opened) << name << ": SFX/" << event.sound << ".ogg";
    EXPECT_EQ(sound.channels, 1) << name;
    EXPECT_EQ(sound.rate, 44100) << name;
    EXPECT_EQ(sound.bits, 16) << name;
    EXPECT_EQ(sound.samples.size() * 2, sound.length) << name;
    EXPECT_GT(sound.Seconds(), 0.03) << name;
    EXPECT_LT(sound.Seconds(), 3.0) << name;
    EXPECT_LT(quorvel_test::Peak(sound), 32767 * 0.9) << name << " clips";
    // Heard over the music, whose level is -20 dBFS RMS.
    EXPECT_GT(quorvel_test::Peak(sound), 32767 * 0.14) << name << " is too quiet";
    EXPECT_LT(std::abs(sound.samples.front()), 400) << name << " starts with a click";
    EXPECT_LT(std::abs(sound.samples.back()), 400) << name << " ends with a click";
  }
}

TEST(SoundData, MusicTracksShareOneFormatLoopCleanlyAndSitBelowTheEffects) {
  std::set<int> tracks;
  for (const auto& [name, list] : ReadMusicScheme()) tracks.insert(list.begin(), list.end());
  ASSERT_FALSE(tracks.empty());
  for (int track : tracks) {
    const std::string file = "MUSIC/" + std::to_string(track) + ".ogg";
    const DecodedSound music = quorvel_test::DecodeTrack(kGameDir + "/" + file);
    ASSERT_TRUE(music.opened) << file;
    EXPECT_EQ(music.channels, 2) << file;
    EXPECT_EQ(music.rate, 44100) << file;
    EXPECT_EQ(music.bits, 16) << file;
    EXPECT_GE(music.Seconds(), 25.0) << file;
    EXPECT_LE(music.Seconds(), 60.0) << file;
    EXPECT_LT(quorvel_test::SeamJumpRatio(music), 2.0) << file << " clicks where it repeats";
    EXPECT_LT(quorvel_test::Peak(music), 32767 * 0.85) << file;
    // Loud enough to carry, quiet enough that the effects stand out above it.
    EXPECT_NEAR(quorvel_test::RmsDb(music), -20, 1.5) << file;
  }
}

TEST(SoundData, ARebuildWritesTheSameBytes) {
  TempFolder folder;
  const auto run = [](const std::string& tool, const std::string& args) {
    return std::system((std::string(QUORVEL_BINARY_DIR) + "/tools/" + tool + " " + args).c_str());
  };
  for (const auto& entry : std::filesystem::directory_iterator(kSources + "sfx")) {
    if (entry.path().extension() != ".sfx") continue;
    const std::string stem = entry.path().stem().string();
    ASSERT_EQ(run("qsynth", "--quality 0.4 " + entry.path().string() + " again.ogg"), 0) << stem;
    EXPECT_EQ(TempFolder::Read("again.ogg"), TempFolder::Read(kGameDir + "/SFX/" + stem + ".ogg")) << stem;
  }
  // One track is enough to show that the renderer repeats itself: track 2 is
  // the score game2 (see data/sound/CMakeLists.txt).
  ASSERT_EQ(run("qmusic", "--quality 0.35 --serial 2 " + kSources + "music/game2.score " +
                              QUORVEL_GM_SOUNDFONT + " again.ogg"),
            0);
  EXPECT_EQ(TempFolder::Read("again.ogg"), TempFolder::Read(kGameDir + "/MUSIC/2.ogg"));
}

}  // namespace
