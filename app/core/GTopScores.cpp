/*
 * Keeps score tables sorted and moves them to and from a fixed-size byte record on disk. Insert
 * puts an entry into a free or beaten place and calls Sort to restore the descending order. Save
 * goes through ToBytes to a record file; LoadChecked comes back through FromBytes, which checks
 * the record before it touches the tables. Code that changes a score through the pointer from
 * GetEntry has to call Sort itself.
 */
#include "app/core/GTopScores.h"

#include <cstdio>
#include <string>
#include <utility>

#include "host/core/Closers.h"
#include "host/files/w32file.h"
#include "platform/files/RecordFiles.h"

void GTopScoreEntry::Make(uint32_t value, const GWideString& text) {
  *this = GTopScoreEntry();
  score = value;
  SetName(text);
}

void GTopScoreEntry::SetName(const GWideString& text) {
  // The whole array is cleared first because GetName stops at the first zero unit; a shorter new
  // name would otherwise keep the tail of the old one.
  for (char16_t& unit : name) unit = 0;
  for (int i = 0; i < kNameUnits && i < text.Length(); ++i) name[i] = text.At(i);
}

GWideString GTopScoreEntry::GetName() const {
  GWideString text;
  for (int i = 0; i < kNameUnits && name[i] != 0; ++i) text.Append(name[i]);
  return text;
}

GWideString GTopScoreEntry::Cut(const GWideString& text) {
  GTopScoreEntry entry;
  entry.SetName(text);
  return entry.GetName();
}

GTopScoreEntry* GTopScores::GetEntry(int mode, int index) {
  const int m = static_cast<int16_t>(mode);
  const int i = static_cast<int16_t>(index);
  if (!ValidMode(m) || i < 0 || i >= kEntriesPerMode) return nullptr;
  return &entries[m][i];
}

void GTopScores::ToBytes(uint8_t* out) const {
  uint8_t* p = out;
  for (const auto& mode : entries) {
    for (const GTopScoreEntry& e : mode) {
      for (char16_t unit : e.name) {
        *p++ = static_cast<uint8_t>(unit);
        *p++ = static_cast<uint8_t>(unit >> 8);
      }
      // Bytes are written one at a time, lowest first, so the record depends on neither the host's
      // byte order nor struct padding: score 258 becomes 2, 1, 0, 0.
      for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<uint8_t>(e.score >> shift);
    }
  }
  *p++ = kModes;
  *p++ = 0;
  *p++ = kEntriesPerMode;
  *p++ = 0;
}

GTopScores::LoadResult GTopScores::FromBytes(const uint8_t* bytes) {
  const uint8_t* counts = bytes + kBytes - 4;
  const int16_t modes = static_cast<int16_t>(counts[0] | counts[1] << 8);
  const int16_t perMode = static_cast<int16_t>(counts[2] | counts[3] << 8);
  // The counts are the last four bytes, at offset 720, and are tested before the first entry is
  // stored, so a refused record leaves the tables untouched.
  if (modes != kModes || perMode != kEntriesPerMode) return kBadCounts;
  const uint8_t* p = bytes;
  for (auto& mode : entries) {
    for (GTopScoreEntry& e : mode) {
      for (char16_t& unit : e.name) {
        unit = static_cast<char16_t>(p[0] | p[1] << 8);
        p += 2;
      }
      e.score = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      p += 4;
    }
  }
  return kLoaded;
}

int GTopScores::Save(int32_t number, const char* folder) const {
  uint8_t bytes[kBytes];
  ToBytes(bytes);
  return WriteRecordFile(number, bytes, kBytes, folder);
}

GTopScores::LoadResult GTopScores::LoadChecked(int32_t number, const char* folder, DamagedSave* damage) {
  uint8_t bytes[kBytes];
  char name[16];
  std::snprintf(name, sizeof name, "/%08d.bin", number);
  const std::string path = std::string(folder != nullptr ? folder : "") + name;
  int64_t length = -1;
  {
    const host::UniqueFile file(host::FOpen(path.c_str(), "rb"));
    if (file == nullptr) return kMissing;
    length = host::FileLength(file.get());
  }
  LoadResult result = ReadRecordFile(number, bytes, kBytes, folder) == 0 ? kShort : FromBytes(bytes);
  // The read asks for 724 bytes, so the length measured above is what reveals extra ones: a
  // 730-byte file gives kLongTail and a tail of 6, with its entries still loaded.
  if (result == kLoaded && length > kBytes) result = kLongTail;
  if (result == kLoaded) return result;
  // The next save replaces the file: the player keeps what it held.
  DamagedSave found;
  found.path = path;
  found.length = length;
  found.tail = result == kLongTail ? length - kBytes : 0;
  found.kept = KeepDamagedCopy(path.c_str());
  if (damage != nullptr) *damage = found;
  return result;
}

int GTopScores::Insert(int mode, const GTopScoreEntry& entry) {
  if (!ValidMode(mode)) return 0;
  const GTopScoreEntry copy = entry;
  GTopScoreEntry* row = entries[mode];
  int lowest = 0;
  for (int i = 0; i < kEntriesPerMode; ++i) {
    if (row[i].score == 0) {
      row[i] = copy;
      Sort(mode);
      return 1;
    }
    if (row[i].score < row[lowest].score) lowest = i;
  }
  // Reached only with a full table; an equal score does not displace the lowest one.
  if (copy.score <= row[lowest].score) return 0;
  row[lowest] = copy;
  Sort(mode);
  return 1;
}

// Stable: equal scores never swap, so the older entry stays in front.
void GTopScores::Sort(int mode) {
  if (!ValidMode(mode)) return;
  GTopScoreEntry* row = entries[mode];
  for (int i = 0; i + 1 < kEntriesPerMode; ++i) {
    // Entries 0 to i are already in order here, so a higher neighbour is swapped in and walked up
    // past lower scores: 90, 70, 70, 80 becomes 90, 80, 70, 70.
    if (!(row[i].score < row[i + 1].score)) continue;
    std::swap(row[i], row[i + 1]);
    for (int j = i; j > 0 && row[j - 1].score < row[j].score; --j) std::swap(row[j - 1], row[j]);
  }
}

void GTopScores::ClearMode(int mode) {
  if (!ValidMode(mode)) return;
  for (GTopScoreEntry& e : entries[mode]) e = GTopScoreEntry();
}
