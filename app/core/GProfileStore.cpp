#include "app/core/GProfileStore.h"

#include <cstring>
#include <memory>

#include "base/data/FileReading.h"
#include "base/data/Scrambling.h"
#include "host/core/Closers.h"
#include "host/core/w32codepage.h"
#include "host/files/w32file.h"
#include "host/files/w32atomic.h"
#include "platform/files/DamagedSave.h"

namespace {

// How a stored number is cut into its member.
enum class Cut { kByte, kShort, kNone };

struct IntField {
  const char* name;
  int32_t loadDefault;
  Cut cut;
};

int32_t CutValue(int32_t value, Cut cut) {
  switch (cut) {
    case Cut::kByte:
      return static_cast<uint8_t>(value);
    case Cut::kShort:
      return static_cast<int16_t>(value);
    case Cut::kNone:
      break;
  }
  return value;
}

const char* const kProfileTag = "Profile";
const char* const kRootTag = "UserProfiles";

GWideString NameOf(GDataset* profile) { return profile->GetAttributeString("iProfileName", ""); }

// A new `Profile` under `root` with every attribute of `source`; false when
// it cannot be made.
bool AppendProfileCopy(GDataset* root, GDataset* source) {
  GDataset* target = static_cast<GXmlDataset*>(root)->AddChild(kProfileTag);
  if (target == nullptr) return false;
  for (GDataset* a = source->FirstAttribute(); a != nullptr; a = source->NextAttribute(a))
    target->SetAttributeString(a->GetName().Narrow(), a->GetString(""));
  return true;
}

bool HasProfileNamed(GDataset* root, const GWideString& name) {
  for (GDataset* p = root->Child(kProfileTag); p != nullptr; p = root->NextChild(p, kProfileTag))
    if (NameOf(p) == name) return true;
  return false;
}

// The default that the root's start tag in a damaged text names, when that
// tag can still be read.
GWideString SalvagedDefault(const std::string& text) {
  const size_t rootAt = text.find(std::string("<") + kRootTag);
  if (rootAt == std::string::npos) return GWideString();
  const size_t close = text.find('>', rootAt);
  if (close == std::string::npos) return GWideString();
  std::string tag = text.substr(rootAt, close - rootAt);
  if (!tag.empty() && tag.back() == '/') tag.pop_back();
  GXmlDataset piece;
  if (piece.LoadFromText((tag + "/>").c_str()) == 0) return GWideString();
  GDataset* root = piece.Child(kRootTag);
  return root != nullptr ? root->GetAttributeString("Default", "") : GWideString();
}

}  // namespace

GProfileStore::GProfileStore() {
  SetDefaults();
  current.name = "Anonymous";
  current.avatarId = 6;
  iCurrSkin = 0;
}

void GProfileStore::SetDefaults() {
  iSound = 1;
  iMusic = 1;
  iMusicVolume = 4000;
  iSoundVolume = 4000;
  iFullScreen = 1;
  iAbleScreensaver = 0;
  solo = GLevelRecord{};
  duel = GLevelRecord{};
  solo.mode = 0;
  duel.mode = 1;
  iShowHelp = 1;
  iTop10Mode = 0;
  current.login = " ";
  current.password = " ";
  iEgoList10 = "0";
  iCurrBubleSkin0 = iCurrBubleSkin1 = iCurrBubleSkin2 = 0;
  GXmlDataset skins;
  if (skins.Load("800x600/Game/skins.xml", kScrambleKey) == 0) return;
  GDataset* root = skins.Child("Skins");
  GDataset* defaults = root != nullptr ? root->Child("BubblesDefault") : nullptr;
  if (defaults == nullptr) return;
  iCurrBubleSkin0 = static_cast<uint8_t>(defaults->GetAttributeInt("Skin1", 0));
  iCurrBubleSkin1 = static_cast<uint8_t>(defaults->GetAttributeInt("Skin2", 0));
  iCurrBubleSkin2 = static_cast<uint8_t>(defaults->GetAttributeInt("Skin3", 0));
}

std::string GProfileStore::FilePath() const { return std::string(folder.Narrow()) + "/" + kFileName; }

int GProfileStore::LoadFile(GXmlDataset& dataset) { return dataset.Load(FilePath().c_str(), kScrambleKey); }

int GProfileStore::SaveFile(GXmlDataset& dataset) {
  const int saved = dataset.Save(FilePath().c_str(), kScrambleKey);
  if (saved == 0 && onSaveFailure) onSaveFailure();
  return saved;
}

int GProfileStore::RemoveStaleTemporaries() {
  return host::RemoveStaleTemporaries(
      folder.Narrow(), [](const std::string& name) { return NamesFileOrDamagedCopy(name, kFileName); });
}

GProfileStore::LoadResult GProfileStore::LoadProfiles() {
  damage = DamagedSave{};
  salvaged = lost = 0;
  lostDefault.Clear();
  {
    const host::UniqueFile file(host::FOpen(FilePath().c_str(), "rb"));
    if (file == nullptr) return kMissing;
    damage.length = host::FileLength(file.get());
  }
  if (LoadFile(live) != 0 && Root() != nullptr) {
    if (live.GetUnreadBytes() == 0) return kLoaded;
    // Every profile was read; what follows the document is no part of it,
    // and the next save leaves it out.
    damage.tail = static_cast<int64_t>(live.GetUnreadBytes());
    return LoadDamaged(kLongTail);
  }
  int32_t length = 0;
  std::unique_ptr<char[]> text(ReadWholeFile(FilePath().c_str(), &length));
  const LoadResult result = LoadDamaged(damage.length == 0 ? kEmpty : kSalvaged);
  if (result == kEmpty || text == nullptr || length <= 0) return result;
  UnscrambleBytes(text.get(), nullptr, static_cast<size_t>(length), kScrambleKey);
  Salvage(text.get(), static_cast<size_t>(length));
  return result;
}

// Keeps the damaged file for the player before anything replaces it.
GProfileStore::LoadResult GProfileStore::LoadDamaged(LoadResult result) {
  damage.path = FilePath();
  damage.kept = KeepDamagedCopy(damage.path.c_str());
  return result;
}

// Rebuilds a document from the pieces of a damaged file that still parse:
// the root's start tag (for the default name) and each `Profile` element,
// which the store always writes as one empty-element tag. The text is made
// UTF-8 first, as a load makes it, so a name and the default that names it
// keep the same letters. A `Profile` that cannot be read counts as lost.
void GProfileStore::Salvage(const char* text, size_t length) {
  const std::string all = host::ValidUtf8(std::string_view(text, length));
  const GWideString defaultName = SalvagedDefault(all);
  live.LoadFromText(kNewDocument);
  GDataset* root = live.Child(kRootTag);
  if (root == nullptr) return;
  GXmlDataset piece;
  const std::string open = std::string("<") + kProfileTag + " ";
  for (size_t at = all.find(open); at != std::string::npos; at = all.find(open, at + 1)) {
    const size_t end = all.find("/>", at);
    if (end == std::string::npos) {
      ++lost;
      break;
    }
    GDataset* source =
        piece.LoadFromText(all.substr(at, end + 2 - at).c_str()) != 0 ? piece.Child(kProfileTag) : nullptr;
    if (source != nullptr && AppendProfileCopy(root, source)) {
      ++salvaged;
    } else {
      ++lost;
    }
  }
  // A default whose profile is lost would greet a player who is not there.
  if (defaultName.IsEmpty()) return;
  if (HasProfileNamed(root, defaultName)) {
    root->SetAttributeString("Default", defaultName);
  } else {
    lostDefault = defaultName;
  }
}

GDataset* GProfileStore::Root() { return live.Child(kRootTag); }

GWideString GProfileStore::GetDefaultName() {
  GDataset* root = Root();
  return root != nullptr ? root->GetAttributeString("Default", "") : GWideString();
}

// The attribute is written whenever the document's differs, so a document
// replaced by a load or a restored snapshot never keeps a stale default; the
// cache only keeps the lobby from being told the same name twice.
void GProfileStore::SetDefault(const GWideString& name) {
  if (name != cachedName) {
    cachedName = name;
    if (client != nullptr) client->SetUserName(name);
  }
  GDataset* root = Root();
  if (root == nullptr) root = live.AddChild(kRootTag);
  // No document at all (no file was read): a new one holds the default.
  if (root == nullptr && live.LoadFromText(kNewDocument) != 0) root = Root();
  if (root == nullptr) return;
  if (root->GetAttributeString("Default", "") == name && !name.IsEmpty()) return;
  root->SetAttributeString("Default", name);
}

void GProfileStore::ReassertDefault() {
  if (!cachedName.IsEmpty() && ProfileExists(cachedName) != 0) SetDefault(cachedName);
}

GDataset* GProfileStore::FindProfile(const GWideString& name, bool reuseNameless) {
  GDataset* root = Root();
  if (root == nullptr) return nullptr;
  for (GDataset* p = root->Child(kProfileTag); p != nullptr; p = root->NextChild(p, kProfileTag)) {
    const GWideString found = NameOf(p);
    if (found == name || (reuseNameless && found.IsEmpty())) return p;
  }
  return nullptr;
}

int GProfileStore::ProfileExists(const GWideString& name) {
  GDataset* root = Root();
  return root != nullptr && HasProfileNamed(root, name) ? 1 : 0;
}

void GProfileStore::ListProfiles(GArray<GProfileEntry>& list) {
  list.Clear();
  GDataset* root = Root();
  if (root == nullptr) return;
  for (GDataset* p = root->Child(kProfileTag); p != nullptr; p = root->NextChild(p, kProfileTag)) {
    GProfileEntry entry;
    entry.name = NameOf(p);
    if (entry.name.IsEmpty()) continue;
    entry.avatarId = p->GetAttributeInt("iAvID", 0);
    if (entry.avatarId < 0) entry.avatarId = 0;
    list.Add(entry);
  }
}

void GProfileStore::LoadCurrentProfile() {
  const GWideString name = GetDefaultName();
  GDataset* profile = FindProfile(name, false);
  if (profile == nullptr) return;
  cachedName = name;
  current.name = name;
  ReadProfile(profile);
}

void GProfileStore::ReadProfile(GDataset* p) {
  auto get = [p](const char* name, int32_t fallback, Cut cut) {
    return CutValue(p->GetAttributeInt(name, fallback), cut);
  };
  iSound = get("iSound", 1, Cut::kByte);
  iMusic = get("iMusic", 1, Cut::kByte);
  iMusicVolume = get("iMusicVolume", 4000, Cut::kNone);
  iSoundVolume = get("iSoundVolume", 4000, Cut::kNone);
  iFullScreen = get("iFullScreen", 1, Cut::kByte);
  iAbleScreensaver = get("iAbleScreensaver", 0, Cut::kByte);
  iCurrBubleSkin0 = get("iCurrBubleSkin0", 0, Cut::kByte);
  iCurrBubleSkin1 = get("iCurrBubleSkin1", 0, Cut::kByte);
  iCurrBubleSkin2 = get("iCurrBubleSkin2", 0, Cut::kByte);
  solo.level = static_cast<int16_t>(get("iSoloLevel", 0, Cut::kShort));
  solo.totalScore = get("iSoloTotalScore", 0, Cut::kNone);
  solo.levelScore = get("iSoloLevelScore", 0, Cut::kNone);
  solo.data = p->GetAttributeString("iCurrentSoloLevelData", "");
  duel.level = static_cast<int16_t>(get("iDuelLevel", 0, Cut::kShort));
  duel.totalScore = get("iDuelTotalScore", 0, Cut::kNone);
  duel.levelScore = get("iDuelLevelScore", 0, Cut::kNone);
  duel.data = p->GetAttributeString("iCurrentDuelLevelData", "");
  iShowHelp = get("iShowHelp", 1, Cut::kNone);
  iTop10Mode = get("iTop10Mode", 0, Cut::kByte);
  iCurrSkin = get("iCurrSkin", 0, Cut::kByte);
  current.avatarId = get("iAvID", -3, Cut::kNone);
  iEgoList10 = p->GetAttributeString("iEgoList10", "");
}

// In the file's attribute order; an attribute already there keeps its place.
void GProfileStore::WriteProfile(GDataset* p) {
  p->SetAttributeString("iProfileName", current.name);
  p->SetAttributeInt("iSound", iSound);
  p->SetAttributeInt("iMusic", iMusic);
  p->SetAttributeInt("iMusicVolume", iMusicVolume);
  p->SetAttributeInt("iSoundVolume", iSoundVolume);
  p->SetAttributeInt("iFullScreen", iFullScreen);
  p->SetAttributeInt("iAbleScreensaver", iAbleScreensaver);
  p->SetAttributeInt("iCurrBubleSkin0", iCurrBubleSkin0);
  p->SetAttributeInt("iCurrBubleSkin1", iCurrBubleSkin1);
  p->SetAttributeInt("iCurrBubleSkin2", iCurrBubleSkin2);
  p->SetAttributeInt("iSoloLevel", solo.level);
  p->SetAttributeInt("iSoloTotalScore", solo.totalScore);
  p->SetAttributeInt("iSoloLevelScore", solo.levelScore);
  p->SetAttributeString("iCurrentSoloLevelData", solo.data);
  p->SetAttributeInt("iDuelLevel", duel.level);
  p->SetAttributeInt("iDuelTotalScore", duel.totalScore);
  p->SetAttributeInt("iDuelLevelScore", duel.levelScore);
  p->SetAttributeString("iCurrentDuelLevelData", duel.data);
  p->SetAttributeInt("iShowHelp", iShowHelp);
  p->SetAttributeInt("iTop10Mode", iTop10Mode);
  p->SetAttributeInt("iCurrSkin", iCurrSkin);
  p->SetAttributeInt("iAvID", current.avatarId);
  p->SetAttributeString("iEgoList10", iEgoList10);
}

// Without a name there is no player yet (a new player's name box still
// open, the last player deleted): the document is written as it stands,
// made new when there is none, and no profile is made for nobody. A file
// that lost its default keeps its other profiles.
int GProfileStore::SaveProfileAs(const GWideString& name) {
  if (name.IsEmpty()) {
    if (Root() == nullptr && live.LoadFromText(kNewDocument) == 0) return 0;
    return SaveFile(live);
  }
  GDataset* root = Root();
  if (root == nullptr) return 0;
  // A nameless profile is reused only when none has the name already, so a
  // save never makes a second profile of one name.
  GDataset* profile = FindProfile(name, false);
  if (profile == nullptr) profile = FindProfile(name, true);
  if (profile == nullptr) profile = static_cast<GXmlDataset*>(root)->AddChild(kProfileTag);
  if (profile == nullptr) return 0;
  current.name = name;
  WriteProfile(profile);
  return SaveFile(live);
}

GWideString GProfileStore::RemoveProfile(const GWideString& name) {
  GDataset* root = Root();
  if (root == nullptr) return GWideString();
  GWideString previous;
  for (GDataset* p = root->Child(kProfileTag); p != nullptr; p = root->NextChild(p, kProfileTag)) {
    const GWideString found = NameOf(p);
    if (found.IsEmpty()) continue;
    if (found != name) {
      previous = found;
      continue;
    }
    if (previous.IsEmpty()) {
      // The next named profile, so that a nameless one after it never
      // becomes the default.
      for (GDataset* n = root->NextChild(p, kProfileTag); n != nullptr && previous.IsEmpty();
           n = root->NextChild(n, kProfileTag)) {
        previous = NameOf(n);
      }
    }
    static_cast<GXmlDataset*>(p)->RemoveNode();
    break;
  }
  return previous;
}

int GProfileStore::CommitSnapshot() {
  const int saved = SaveFile(live);
  LoadFile(snapshot);
  return saved;
}

int GProfileStore::RestoreSnapshot() {
  if (snapshot.Child(nullptr) == nullptr) return 0;
  SaveFile(snapshot);
  return LoadFile(live);
}

int GProfileStore::RestoreSnapshotKeepingNew() {
  GDataset* kept = snapshot.Child(kRootTag);
  GDataset* root = Root();
  if (kept != nullptr && root != nullptr) {
    for (GDataset* p = root->Child(kProfileTag); p != nullptr; p = root->NextChild(p, kProfileTag)) {
      const GWideString name = NameOf(p);
      if (!name.IsEmpty() && !HasProfileNamed(kept, name)) AppendProfileCopy(kept, p);
    }
  }
  return RestoreSnapshot();
}
