// The game application's saves of the players' files: the top-ten tables,
// what a damaged profiles or top-ten file is told as, and the Alert boxes of
// saves that failed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "base/text/TextRoutines.h"
#include "host/files/w32registry.h"
#include "platform/files/PlatformUtils.h"
#include "platform/log/GHtmlLog.h"

namespace {

// A path as the player's system writes it.
std::string Shown(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// How the log says where a damaged file went.
std::string KeptLine(const DamagedSave& damage) {
  const std::string file = Shown(damage.path);
  const std::string copy = Shown(DamagedCopyName(damage.path));
  switch (damage.kept) {
    case KeptAside::kCopied:
      return file + " is kept as " + copy;
    case KeptAside::kRenamed:
      return file + " was renamed " + copy + ", where it is kept";
    case KeptAside::kNot:
      break;
  }
  return file + " could not be kept aside";
}

// `text` with its backslash-n pairs made line feeds (dictionary texts break
// lines so; the box at a line feed) and its "%s" markers replaced by
// `values` in turn (a marker in a value stays as it is).
std::string Filled(const GWideString& text, const std::vector<std::string>& values) {
  std::string pattern = text.Narrow();
  for (size_t at = pattern.find("\\n"); at != std::string::npos; at = pattern.find("\\n", at + 1))
    pattern.replace(at, 2, "\n");
  std::string out;
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = pattern.find("%s", from);
    if (at == std::string::npos) break;
    out += pattern.substr(from, at - from) + value;
    from = at + 2;
  }
  out += pattern.substr(from);
  return out;
}

}  // namespace

// --- damaged files ---

void GGameApp::ReportProfilesLoad(GProfileStore::LoadResult result) {
  if (result == GProfileStore::kMissing) {
    if (log != nullptr) log->Message("No profiles file yet in %s", profileFolder.c_str());
    return;
  }
  if (result == GProfileStore::kLoaded) return;
  const DamagedSave& damage = profiles.GetDamage();
  const int kept = profiles.GetSalvagedCount();
  const int lost = profiles.GetLostCount();
  const std::string tail = std::to_string(damage.tail);
  std::string line;
  DamageTold told;
  if (result == GProfileStore::kEmpty) {
    line = "The profiles file is empty: no profile could be read";
    told = {"msgProfilesEmpty", "The players' file\\n%s\\nwas empty: no player could be read from it.", {}};
  } else if (result == GProfileStore::kLongTail) {
    line = "The profiles file has " + tail + " bytes after its end, which were not read; every profile in it was read";
    told = {"msgProfilesTail",
            "The players' file\\n%s\\nhad %s bytes of unknown data after its end. Every player in it was read.",
            {tail}};
  } else if (kept + lost == 0) {
    line = "The profiles file was damaged: no profile could be read from it";
    told = {"msgProfilesUnreadable", "The players' file\\n%s\\nwas damaged: no player could be read from it.", {}};
  } else {
    line = "The profiles file was damaged: " + std::to_string(kept) + " profile(s) read back, " +
           std::to_string(lost) + " could not be read";
    if (!profiles.GetLostDefault().IsEmpty())
      line += std::string(" (the current player ") + profiles.GetLostDefault().Narrow() + " among them)";
    told = {"msgProfilesDamaged",
            "The players' file\\n%s\\nwas damaged. Players read back from it: %s. Players lost: %s.",
            {std::to_string(kept), std::to_string(lost)}};
  }
  if (log != nullptr) log->Error("%s; %s", line.c_str(), KeptLine(damage).c_str());
  TellDamagedSave(told, damage);
}

void GGameApp::CheckTopTen(GTopScores& tables) {
  topTenChecked = true;
  DamagedSave damage;
  const GTopScores::LoadResult result = tables.LoadChecked(0, profileFolder.c_str(), &damage);
  if (result == GTopScores::kLoaded || result == GTopScores::kMissing) return;
  topTenDamageTold = true;
  const std::string tail = std::to_string(damage.tail);
  std::string line;
  DamageTold told;
  if (result == GTopScores::kLongTail) {
    line = "The top-ten file has " + tail + " bytes after its end, which were not read; its scores were read";
    told = {"msgTopTenTail",
            "The top-ten file\\n%s\\nhad %s bytes of unknown data after its end. Its scores were read.", {tail}};
  } else if (result == GTopScores::kShort && damage.length == 0) {
    line = "The top-ten file is empty: no score could be read";
    told = {"msgTopTenEmpty", "The top-ten file\\n%s\\nwas empty: no score could be read from it.", {}};
  } else if (result == GTopScores::kShort) {
    line = "The top-ten file is too short (" + std::to_string(damage.length) + " of " +
           std::to_string(GTopScores::kBytes) + " bytes): the scores it held are not read";
    told = {"msgTopTenShort", "The top-ten file\\n%s\\nwas cut short: the scores it held could not be read.", {}};
  } else {
    line = "The top-ten file is damaged: the scores it held are not read";
    told = {"msgTopTenDamaged", "The top-ten file\\n%s\\nwas damaged: the scores it held could not be read.", {}};
  }
  if (log != nullptr) log->Error("%s; %s", line.c_str(), KeptLine(damage).c_str());
  TellDamagedSave(told, damage);
}

void GGameApp::TellDamagedSave(const DamageTold& told, const DamagedSave& damage) const {
  std::vector<std::string> values = told.values;
  values.insert(values.begin(), Shown(damage.path));
  std::string text = Filled(DictionaryText(told.key, told.fallback), values);
  if (damage.kept == KeptAside::kNot) {
    text += "\n" + Filled(DictionaryText("msgDamagedNotKept", "No copy of it could be kept."), {});
  } else {
    text += "\n" + Filled(DictionaryText("msgDamagedKept", "The damaged file is kept as\\n%s"),
                          {Shown(DamagedCopyName(damage.path))});
  }
  AlertBox(text.c_str());
}

// --- top ten ---

void GGameApp::LoadTopScores() {
  // A damaged file, once told, stays as it was until a save replaces it:
  // read again, it would give nothing new and be told again.
  if (!topTenDamageTold) CheckTopTen(topScores);
  if (profiles.iEgoList10.IsEmpty()) return;
  topScores.ClearMode(0);
  const GArray<GWideString> fields = profiles.iEgoList10.Split(";");
  for (int i = 0; i < fields.Count() && i < 10; ++i) {
    const int32_t value = StrToInt(fields.At(i)->Narrow());
    if (value <= 0) continue;
    GTopScoreEntry entry;
    entry.Make(static_cast<uint32_t>(value), profiles.current.name);
    topScores.Insert(0, entry);
  }
}

void GGameApp::SubmitScoreAndSave(int score) {
  if (score < 1) return;
  const uint32_t value = static_cast<uint32_t>(score);
  // Compared as an entry holds the name, so a long name still finds its row.
  const GWideString name = GTopScoreEntry::Cut(profiles.current.name);
  GTopScoreEntry* mine = nullptr;
  for (int i = 0; i < GTopScores::kEntriesPerMode && mine == nullptr; ++i) {
    GTopScoreEntry* e = topScores.GetEntry(1, i);
    if (e->GetScore() != 0 && e->GetName() == name) mine = e;
  }
  GTopScoreEntry entry;
  entry.Make(value, profiles.current.name);
  if (mine == nullptr) {
    topScores.Insert(1, entry);
  } else {
    if (mine->GetScore() < value) mine->SetScore(value);
    topScores.Sort(1);
  }
  bool known = false;
  for (int i = 0; i < GTopScores::kEntriesPerMode; ++i)
    known = known || topScores.GetEntry(0, i)->GetScore() == value;
  if (!known) topScores.Insert(0, entry);
  SaveTopScores();
  profiles.SaveCurrentProfile();
}

void GGameApp::SaveTopScores() {
  // A save before any screen read the tables still keeps a damaged file
  // aside first (the tables are not touched).
  if (!topTenChecked) {
    GTopScores unread;
    CheckTopTen(unread);
  }
  bool saved = topScores.Save(0, profileFolder.c_str()) != 0;
  if (!saved) {
    MakeDirectory(profileFolder.c_str());
    saved = topScores.Save(0, profileFolder.c_str()) != 0;
  }
  if (saved) {
    topTenDamageTold = false;  // the file is whole again
  } else {
    if (log != nullptr) log->Error("Cannot write the top-ten file in %s", profileFolder.c_str());
    ReportSaveFailure();
  }
  GWideString list;
  for (int i = 0; i < GTopScores::kEntriesPerMode; ++i) {
    if (i > 0) list.Append(';');
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(topScores.GetEntry(0, i)->GetScore()));
    list.Append(number);
  }
  profiles.iEgoList10 = list;
}

// --- failed saves ---

// A folder that cannot be written (read-only, or a full disk) fails every
// save after the first as well: one box says it, the log has each failure.
void GGameApp::ReportSaveFailure() {
  if (saveFailureTold) return;
  saveFailureTold = true;
  if (log != nullptr) log->Error("Progress not saved in %s", profileFolder.c_str());
  TellNotSaved("msgNotSaved",
               "Your progress could not be saved in\\n%s\\nCheck that the folder "
               "can be written and that the disk has room.\\nThe game goes on.",
               profileFolder);
}

void GGameApp::ReportSettingsSaveFailure() {
  if (settingsFailureTold) return;
  settingsFailureTold = true;
  const std::string folder = host::RegistryFolder();
  if (log != nullptr) log->Error("Settings not saved in %s", folder.c_str());
  TellNotSaved("msgSettingsNotSaved",
               "Your settings could not be saved in\\n%s\\nCheck that the folder "
               "can be written and that the disk has room.\\nThe game goes on.",
               folder);
}

void GGameApp::TellNotSaved(const char* key, const char* fallback, std::string folder) const {
  // The folder as the player's system writes it.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  GWideString text = FillIn(DictionaryText(key, fallback), "%s", GWideString(folder.c_str()));
  // Dictionary texts break lines at a backslash and an n; the box at a line feed.
  text.ReplaceAll(GWideString("\\n"), GWideString("\n"));
  AlertBox(text.Narrow());
}
