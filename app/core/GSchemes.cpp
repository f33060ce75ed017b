/*
 * Turns event names and ids into sound, with one scheme for music tracks and one for effects. Init
 * stores the profile store and the player or bank, then parses a scrambled XML scheme into records
 * that pair an event id with tracks or effect ids. Play looks an id up in those records, so it
 * finds nothing until a parse has succeeded. Both schemes read volumes from the profile store at
 * the time of playing, so a changed setting needs no new parse.
 */
#include "app/core/GSchemes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/GProfileStore.h"
#include "base/data/GXmlDataset.h"
#include "platform/sound/GOggMusicPlayer.h"
#include "platform/sound/GSoundBank.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr uint8_t kScrambleKey = 219;

int IndexIn(const char* const* names, int count, const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(names[i], name) == 0) return i;
  return -1;
}

}  // namespace

// --- music ---

int GMusicScheme::GetEventId(const char* name) {
  // The position in this table is the event id, so "win" is 3 and "Game3" is 4; inserting a name
  // in the middle would renumber those after it. The count passed below must match the table.
  static const char* const kNames[] = {"Menu", "Game1", "Game2", "win", "Game3"};
  return IndexIn(kNames, 5, name);
}

int GMusicScheme::Init(GProfileStore* store, GOggMusicPlayer* musicPlayer, const char* path) {
  if (store == nullptr || musicPlayer == nullptr || path == nullptr) return 0;
  profiles = store;
  player = musicPlayer;
  return Parse(path);
}

int GMusicScheme::Parse(const char* path) {
  // Cleared before the load, so a failed parse leaves no records rather than the previous
  // scheme's.
  records.Clear();
  GXmlDataset file;
  if (file.Load(path, kScrambleKey) == 0) return 0;
  GDataset* scheme = file.Child("Scheme");
  if (scheme == nullptr) {
    AlertBox("Failed to get music scheme node!\nReinstall game, please.");
    return 0;
  }
  // Every element from the first `Event` on makes a record, whatever its name.
  for (GDataset* e = scheme->Child("Event"); e != nullptr; e = scheme->NextChild(e, nullptr)) {
    Record record;
    record.eventId = GetEventId(e->GetAttributeString("Name", "").Narrow());
    e->GetAttributeIntList("Music", record.tracks, " ,\t\n");
    records.Add(record);
  }
  return 1;
}

int GMusicScheme::IsMusicPlaying() const { return player != nullptr && player->IsPlaying() ? 1 : 0; }

int GMusicScheme::IsPlaying(int eventId) const {
  return IsMusicPlaying() != 0 && eventId == currentEvent ? 1 : 0;
}

void GMusicScheme::Play(int eventId) {
  if (profiles == nullptr || IsPlaying(eventId) != 0) return;
  // Remembered before the music switch is checked, so an event requested while music is off is the
  // one SetEnabled starts later.
  currentEvent = eventId;
  if (profiles->iMusic == 0 || player == nullptr) return;
  for (int i = 0; i < records.Count(); ++i) {
    const Record& record = *records.At(i);
    if (record.eventId != eventId) continue;
    const int count = record.tracks.Count();
    // The first record of the event decides, even an empty one; this also keeps the modulo below
    // from dividing by zero.
    if (count == 0) return;
    for (int t = 0; t < count; ++t) player->AddToPlaylist(static_cast<int16_t>(*record.tracks.At(t)));
    // The mode first: starting a track fills the whole buffer, and a track
    // started in another mode would stop at its end.
    player->SetMode(GOggMusicPlayer::kRepeat);
    // With three tracks, a random value of 7 picks index 1.
    player->PlayTrack(static_cast<int16_t>(*record.tracks.At(std::rand() % count)));
    player->SetVolume(static_cast<int16_t>(profiles->iMusicVolume));
    return;
  }
}

void GMusicScheme::SetEnabled(int on) {
  if (profiles == nullptr) return;
  // Stored first because Play reads this switch and would return without starting anything.
  profiles->iMusic = on;
  if (on != 0) {
    Play(currentEvent);
  } else if (player != nullptr) {
    player->Stop();
  }
}

int GMusicScheme::IsEnabled() const { return profiles != nullptr ? profiles->iMusic : 0; }

void GMusicScheme::ApplyVolume() {
  if (player != nullptr && profiles != nullptr)
    player->SetVolume(static_cast<int16_t>(profiles->iMusicVolume));
}

// --- effects ---

int GSfxScheme::GetEventId(const char* name) {
  static const char* const kNames[] = {
      "OnButtonSelect", "OnButtonClick",   "OnIntro1",   "OnIntro2",    "OnIntro3",   "OnIntro4",
      "OnIntro5",       "OnLevelComplete", "OnShoot",    "OnExplosion", "OnStick",    "OnDropDown",
      "OnDropBigDown",  "OnCollision",     "OnFirework", "OnFirework0", "OnColor_out"};
  return IndexIn(kNames, 17, name);
}

int GSfxScheme::Init(GProfileStore* store, GSoundBank* effectBank, const char* path) {
  if (store == nullptr || effectBank == nullptr || path == nullptr) return 0;
  profiles = store;
  // Set before Parse, which registers the effects with the bank.
  bank = effectBank;
  return Parse(path);
}

int GSfxScheme::Parse(const char* path) {
  records.Clear();
  GXmlDataset file;
  if (file.Load(path, kScrambleKey) == 0) return 0;
  GDataset* scheme = file.Child("Scheme");
  if (scheme == nullptr) return 0;
  int nextId = 0;
  for (GDataset* e = scheme->Child("Event"); e != nullptr; e = scheme->NextChild(e, "Event")) {
    Record record;
    record.eventId = GetEventId(e->GetAttributeString("Name", "").Narrow());
    const GWideString sound = e->GetAttributeString("Sound", "");
    const int count = e->GetAttributeInt("Count", 1);
    if (!sound.IsEmpty() && bank != nullptr) {
      char file[1100];
      std::snprintf(file, sizeof file, "SFX/%s.ogg", sound.Narrow());
      for (int i = 0; i < count && nextId < GSoundBank::kMaxEffects; ++i) {
        // A failed add leaves nextId unchanged, so the next attempt reuses it and ids stay
        // consecutive. An event with a Count of 3 that loads fully takes 0, 1 and 2, and the next
        // event starts at 3.
        if (bank->AddEffect(nextId, file) == 0) continue;
        record.effects.Add(static_cast<int16_t>(nextId));
        ++nextId;
      }
    }
    records.Add(record);
  }
  return 1;
}

// Skips records without effects, so a later record of the same event can still serve. The pointer
// leads into the records and holds only until the next Parse.
const GArray<int16_t>* GSfxScheme::FindEffects(int eventId) const {
  for (int i = 0; i < records.Count(); ++i)
    if (records.At(i)->eventId == eventId && records.At(i)->effects.Count() > 0)
      return &records.At(i)->effects;
  return nullptr;
}

GArray<int16_t> GSfxScheme::GetEffects(int eventId) const {
  const GArray<int16_t>* found = FindEffects(eventId);
  return found != nullptr ? *found : GArray<int16_t>();
}

int GSfxScheme::Play(int eventId) {
  // Events the game does not know hold effects that nothing may play.
  if (bank == nullptr || enabled == 0 || eventId < 0) return 0;
  const GArray<int16_t>* found = FindEffects(eventId);
  if (found == nullptr) return 0;
  const GArray<int16_t>& effects = *found;
  // The fallback when every copy is busy; otherwise the first idle copy is taken, so quick repeats
  // of one event can overlap up to its number of copies.
  int16_t chosen = *effects.At(0);
  for (int i = 0; i < effects.Count(); ++i) {
    if (!bank->IsPlaying(*effects.At(i))) {
      chosen = *effects.At(i);
      break;
    }
  }
  bank->Play(chosen, true);
  if (profiles != nullptr) bank->SetEffectVolume(chosen, profiles->iSoundVolume);
  return 1;
}

// The switch is kept here even without a bank. Unlike the music switch, it is not written to the
// profile.
void GSfxScheme::SetEnabled(int on) {
  if (bank != nullptr) bank->Enable(on != 0);
  enabled = on;
}
