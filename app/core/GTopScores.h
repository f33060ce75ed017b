#pragma once
// The three top-ten tables (the current player's own ten best scores, the
// best score of each player, the online ranking), kept as one 724-byte
// record: 30 entries of a 10-unit UTF-16LE name and a 32-bit score, then the
// counts 3 and 10 as 16-bit values. Each table is held in descending order of
// score, free entries (score 0) last, older entries first among equal ones.

#include <cstdint>

#include "base/text/GWideString.h"
#include "platform/files/DamagedSave.h"

class GTopScoreEntry {
 public:
  static constexpr int kNameUnits = 10;
  static constexpr int kBytes = 24;

  GTopScoreEntry() = default;
  void Make(uint32_t score, const GWideString& name);
  // Keeps the first 10 units of the name; the rest is cut.
  void SetName(const GWideString& name);
  GWideString GetName() const;
  void SetScore(uint32_t value) { score = value; }
  uint32_t GetScore() const { return score; }
  int Beats(const GTopScoreEntry& other) const { return other.score < score ? 1 : 0; }
  int Below(const GTopScoreEntry& other) const { return score < other.score ? 1 : 0; }
  // The name as an entry would hold it.
  static GWideString Cut(const GWideString& name);

  char16_t name[kNameUnits] = {};
  uint32_t score = 0;
};

class GTopScores {
 public:
  static constexpr int kModes = 3;
  static constexpr int kEntriesPerMode = 10;
  static constexpr int kBytes = kModes * kEntriesPerMode * GTopScoreEntry::kBytes + 4;  // 724

  // The outcome of a Load: read (kLoaded, and kLongTail for a whole record
  // with bytes after it, which are not read), no file, or refused.
  enum LoadResult { kLoaded = 1, kLongTail = 2, kMissing = 0, kShort = -1, kBadCounts = -2 };

  int GetEntriesPerMode() const { return kEntriesPerMode; }
  GTopScoreEntry* GetEntry(int mode, int index);
  // Record `number` in `folder`; 1 when written.
  int Save(int32_t number, const char* folder) const;
  // Reads the record into the tables only when it is whole and its counts
  // are 3 and 10; anything else leaves the tables as they were.
  int Load(int32_t number, const char* folder) {
    const LoadResult result = LoadChecked(number, folder);
    return result == kLoaded || result == kLongTail ? 1 : 0;
  }
  // Load, saying how it went. A file that is refused, or holds more than a
  // record, is damaged: it is kept aside (KeepDamagedCopy) before the next
  // save can replace it, and `damage`, when given, tells what was found.
  LoadResult LoadChecked(int32_t number, const char* folder, DamagedSave* damage = nullptr);
  int Insert(int mode, const GTopScoreEntry& entry);
  void Sort(int mode);
  void ClearMode(int mode);

  // The stored layout, and back; FromBytes refuses what Load refuses.
  void ToBytes(uint8_t* out) const;
  LoadResult FromBytes(const uint8_t* bytes);

 private:
  static bool ValidMode(int mode) { return mode >= 0 && mode < kModes; }
  GTopScoreEntry entries[kModes][kEntriesPerMode];
};
