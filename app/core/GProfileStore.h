#pragma once
// The players' profiles: one scrambled XML file, "profiles.xml" in the
// profile folder, with a `Profile` element per player under `UserProfiles`,
// whose `Default` attribute names the current player. The store keeps the
// whole file in memory (and a snapshot that the options and profile screens
// restore on cancel), and the current player's settings as public members
// that the screens, commands and the game form read and write directly.
// Nothing reaches the disk until a save; every save replaces the file whole.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"
#include "base/data/GXmlDataset.h"
#include "platform/files/DamagedSave.h"

// One mode's saved level.
struct GLevelRecord {
  int32_t totalScore = 0;
  int32_t levelScore = 0;
  int16_t level = 0;
  int32_t mode = 0;  // 0 solo, 1 duel; never saved
  GWideString data;  // the field's saved state
};

struct GProfileEntry {
  GWideString name;
  int32_t avatarId = 0;
  GWideString login;
  GWideString password;
};

// Told the current player's name whenever it changes (the online lobby).
class GUserNameSink {
 public:
  virtual ~GUserNameSink() = default;
  virtual void SetUserName(const GWideString& name) = 0;
};

class GProfileStore {
 public:
  static constexpr uint8_t kScrambleKey = 219;
  static constexpr const char* kFileName = "profiles.xml";
  static constexpr const char* kNewDocument =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UserProfiles/>\n";

  // How the last LoadProfiles went: the file read whole, or none there; or
  // damaged: a salvage, an empty file (no profile), a whole document with
  // bytes after it (every profile read, those bytes not).
  enum LoadResult { kLoaded, kMissing, kSalvaged, kEmpty, kLongTail };

  GProfileStore();
  GProfileStore(const GProfileStore&) = delete;
  GProfileStore& operator=(const GProfileStore&) = delete;

  void SetDefaults();
  void SetFolder(const char* folder) { this->folder = folder; }
  const GWideString& GetFolder() const { return folder; }
  void SetMultiplayerClient(GUserNameSink* client) { this->client = client; }
  // Called after every write of the profiles file that failed.
  void SetSaveFailureHandler(std::function<void()> handler) { onSaveFailure = std::move(handler); }

  int LoadFile(GXmlDataset& dataset);
  int SaveFile(GXmlDataset& dataset);
  // Loads the live document. A damaged file is kept aside first
  // (KeepDamagedCopy: "profiles.xml.damaged") and told by the result and
  // GetDamage. One that does not parse, or holds no `UserProfiles` list,
  // keeps every complete `Profile` that can be read from it (kSalvaged), so
  // a damaged file never costs the players whose entries survived; the
  // default is kept only when its profile is among them.
  LoadResult LoadProfiles();
  // What the last LoadProfiles found damaged (a path only when it did).
  const DamagedSave& GetDamage() const { return damage; }
  // The number of profiles a salvage kept, and of those it found but could
  // not read.
  int GetSalvagedCount() const { return salvaged; }
  int GetLostCount() const { return lost; }
  // The default that a salvage found but dropped, its profile being lost.
  const GWideString& GetLostDefault() const { return lostDefault; }
  // Removes the temporaries that saves of the profiles file (or of its
  // damaged copy) left in the folder when their process ended half-way.
  int RemoveStaleTemporaries();

  GWideString GetDefaultName();
  void SetDefault(const GWideString& name);
  int ProfileExists(const GWideString& name);
  void ListProfiles(GArray<GProfileEntry>& list);
  void LoadCurrentProfile();
  // Writes the current settings into the profile `name` (a nameless one an
  // older file holds is taken for it) and saves the file. Without a name
  // (no player yet) the file is saved as it stands: no profile is made.
  int SaveProfileAs(const GWideString& name);
  int SaveCurrentProfile() { return SaveProfileAs(GetDefaultName()); }
  GWideString RemoveProfile(const GWideString& name);
  void DeleteProfile(const GWideString& name) { SetDefault(RemoveProfile(name)); }
  void DeleteCurrentProfile() { DeleteProfile(GetDefaultName()); }
  int CommitSnapshot();
  int RestoreSnapshot();
  // RestoreSnapshot, but the profiles made since the snapshot (those whose
  // names it lacks) are kept: a player created on a screen that is then
  // cancelled stays.
  int RestoreSnapshotKeepingNew();
  // Writes the cached current name back as the default when such a profile
  // exists (after a cancelled screen left the document without it).
  void ReassertDefault();

  GXmlDataset& GetDocument() { return live; }

  // The current profile.
  int32_t iSound = 1;
  int32_t iMusic = 1;
  int32_t iMusicVolume = 4000;
  int32_t iSoundVolume = 4000;
  int32_t iFullScreen = 1;
  int32_t iAbleScreensaver = 0;
  int32_t iCurrBubleSkin0 = 0;
  int32_t iCurrBubleSkin1 = 0;
  int32_t iCurrBubleSkin2 = 0;
  GWideString iEgoList10;
  GLevelRecord solo;
  GLevelRecord duel;
  GProfileEntry current;
  int32_t iShowHelp = 1;
  int32_t iTop10Mode = 0;
  int32_t iCurrSkin = 0;

 private:
  GDataset* Root();
  GDataset* FindProfile(const GWideString& name, bool reuseNameless);
  void ReadProfile(GDataset* profile);
  void WriteProfile(GDataset* profile);
  void Salvage(const char* text, size_t length);
  LoadResult LoadDamaged(LoadResult result);
  std::string FilePath() const;

  GXmlDataset live;
  GXmlDataset snapshot;
  GUserNameSink* client = nullptr;
  std::function<void()> onSaveFailure;
  GWideString cachedName;
  GWideString folder;
  DamagedSave damage;
  int salvaged = 0;
  int lost = 0;
  GWideString lostDefault;
};
