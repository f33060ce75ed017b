#pragma once
// Music and sound effects named by event. "MUSIC\scheme.xml" maps each music
// event to a list of track numbers, one of which plays, looping, when the
// event starts; "SFX\scheme.xml" maps each effect event to an Ogg file loaded
// `Count` times into the effect bank, so that the same effect can sound
// several times at once. Switches and volumes come from the current profile.

#include <cstdint>

#include "base/containers/GArray.h"
#include "game/field/GEffectPlayer.h"

class GOggMusicPlayer;
class GProfileStore;
class GSoundBank;

class GMusicScheme {
 public:
  // The music events.
  enum Event { kMenu = 0, kGame1 = 1, kGame2 = 2, kWin = 3, kGame3 = 4 };
  static constexpr int kNoEvent = 5;

  // 0 when any argument is null (then nothing is kept).
  int Init(GProfileStore* profiles, GOggMusicPlayer* player, const char* path);
  int Parse(const char* path);
  void Play(int eventId);
  void SetEnabled(int on);
  int IsEnabled() const;
  void ApplyVolume();
  int IsMusicPlaying() const;
  int IsPlaying(int eventId) const;
  int GetCurrentEvent() const { return currentEvent; }
  static int GetEventId(const char* name);

 private:
  struct Record {
    int32_t eventId;
    GArray<int32_t> tracks;
  };
  GOggMusicPlayer* player = nullptr;
  GProfileStore* profiles = nullptr;
  GArray<Record> records;
  int32_t currentEvent = kNoEvent;
};

class GSfxScheme : public GEffectPlayer {
 public:
  int Init(GProfileStore* profiles, GSoundBank* bank, const char* path);
  int Parse(const char* path);
  // 1 when an effect was started: the first copy of the event's effect that
  // is not playing, else the first copy again.
  int Play(int eventId) override;
  void SetEnabled(int on);
  int IsEnabled() const { return enabled; }
  static int GetEventId(const char* name);
  // The bank ids loaded for the event, in loading order (empty when none).
  GArray<int16_t> GetEffects(int eventId) const;

 private:
  struct Record {
    int32_t eventId;
    GArray<int16_t> effects;
  };
  const GArray<int16_t>* FindEffects(int eventId) const;
  GSoundBank* bank = nullptr;
  GProfileStore* profiles = nullptr;
  GArray<Record> records;
  int32_t enabled = 1;
};
