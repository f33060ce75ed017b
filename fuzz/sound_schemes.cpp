// The music and effect schemes "MUSIC\scheme.xml" and "SFX\scheme.xml" as a
// user could change them. The first byte picks the scheme (even: music, odd:
// effects); the rest is its plain XML, scrambled here as the file lies on
// disk. The scheme is read as the game reads it and every event is played.
// Tracks 0 to 4 are short tones, and so is every effect the scheme names by a
// plain file name (the first four), so that the loops over tracks and
// copies really load.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/core/GProfileStore.h"
#include "app/core/GSchemes.h"
#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "fuzz/AbsolutePaths.h"
#include "host/test/w32test.h"
#include "platform/sound/GOggMusicPlayer.h"
#include "platform/sound/GSoundBank.h"
#include "tests/TempFolder.h"
#include "tests/platform/OggTestFiles.h"

namespace {

constexpr size_t kMaxNamedEffects = 4;
constexpr int64_t kMaxCopies = 40;

// An effect: a short tone.
const std::string& EffectFile() {
  static const std::string tone = quorvel_test::EncodeOgg(quorvel_test::Tone(300, 1, 22050, 440), 1, 22050);
  return tone;
}

// A track longer than the player's buffer, which a shorter one would fill
// by opening the track again and again.
const std::string& TrackFile() {
  static const std::string tone = quorvel_test::EncodeOgg(quorvel_test::Tone(70000, 2, 44100, 330), 2, 44100);
  return tone;
}

struct Fixture {
  quorvel_test::TempFolder folder;  // the working folder: "MUSIC" and "SFX" lie in it
  IDirectSound* device = nullptr;

  Fixture() {
    setenv("QUORVEL_HEADLESS", "1", 1);  // alerts are recorded, never shown
    w32test::SetAudioManualMode(true);
    DirectSoundCreate(nullptr, &device, nullptr);
    for (int track = 0; track < 5; ++track)
      folder.Write("MUSIC/" + std::to_string(track) + ".ogg", TrackFile());
  }
};

Fixture& TheFixture() {
  static Fixture* fixture = new Fixture;  // never destroyed: the device outlives every input
  return *fixture;
}

bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 16) return false;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
  return true;
}

// A fresh "SFX" folder with a tone for each of the first plain names the
// scheme's events give. False when the scheme asks for more copies of those
// than kMaxCopies: each copy decodes its file anew, which makes such inputs
// slow without reaching more of the reader.
bool WriteNamedEffects(const std::string& plain) {
  std::error_code ignored;
  std::filesystem::remove_all("SFX", ignored);
  std::filesystem::create_directories("SFX");
  GXmlDataset document;
  if (!document.LoadFromText(GWideString(plain.c_str()))) return true;
  GDataset* scheme = document.Child("Scheme");
  std::set<std::string> names;
  int64_t copies = 0;
  for (GDataset* e = scheme != nullptr ? scheme->Child("Event") : nullptr; e != nullptr;
       e = scheme->NextChild(e, "Event")) {
    const std::string name = e->GetAttributeString("Sound", "").Narrow();
    if (!PlainName(name)) continue;
    if (names.size() < kMaxNamedEffects && names.insert(name).second)
      TheFixture().folder.Write("SFX/" + name + ".ogg", EffectFile());
    if (names.count(name) != 0) copies += std::max(0, e->GetAttributeInt("Count", 1));
  }
  return copies <= kMaxCopies;
}

void PlayMusic(const char* path) {
  GProfileStore profiles;
  GOggMusicPlayer player(TheFixture().device, nullptr, "MUSIC\\");
  if (!player.StartThread()) return;
  GMusicScheme scheme;
  if (scheme.Init(&profiles, &player, path) == 0) return;
  for (int event = -1; event <= GMusicScheme::kNoEvent; ++event) {
    scheme.Play(event);
    scheme.IsPlaying(event);
  }
  scheme.SetEnabled(0);
  scheme.SetEnabled(1);
  scheme.ApplyVolume();
  player.Stop();
}

void PlayEffects(const char* path) {
  GProfileStore profiles;
  GSoundBank bank(TheFixture().device, nullptr, "SFX\\");
  GSfxScheme scheme;
  if (scheme.Init(&profiles, &bank, path) == 0) return;
  for (int round = 0; round < 2; ++round)
    for (int event = -1; event <= 17; ++event) {
      scheme.Play(event);
      scheme.GetEffects(event);
    }
  scheme.SetEnabled(0);
  scheme.Play(0);
  bank.Stop(-1);
}

}  // namespace

// The first input makes a folder of the target's own the working folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  Fixture& fixture = TheFixture();
  const bool music = data[0] % 2 == 0;
  const std::string plain(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string scrambled = plain;
  UnscrambleBytes(scrambled.data(), nullptr, scrambled.size(), 219);
  fixture.folder.Write("scheme.xml", scrambled);
  if (music) {
    PlayMusic("scheme.xml");
  } else {
    if (WriteNamedEffects(plain)) PlayEffects("scheme.xml");
  }
  w32test::ResetMessageBoxes();
  return 0;
}
