#include "game/field/GShotLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/core/Closers.h"
#include "host/files/w32file.h"

namespace {

// The decimal value of n characters; a character that is not a digit counts
// as 0, so a damaged record still reads as a record of the right length.
int Decimal(const char* text, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) value = value * 10 + (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
  return value;
}

}  // namespace

GShotLog::~GShotLog() { Clear(); }

void GShotLog::Add(int32_t time, int16_t x, int16_t y, int16_t row, int16_t column) {
  records.Append(new GShotRecord{time, x, y, row, column});
}

void GShotLog::Clear() {
  for (int i = 0; i < records.Count(); ++i) delete *records.At(i);
  records.Clear();
  cursor = 0;
}

GShotRecord* GShotLog::Next() {
  if (cursor >= records.Count()) return nullptr;
  return *records.At(cursor++);
}

char* GShotLog::Build() const {
  const int n = records.Count();
  char* text = new char[n * kRecordLength + 1];
  for (int i = 0; i < n; ++i) {
    const GShotRecord& r = **records.At(i);
    char* out = text + i * kRecordLength;
    const int time = r.time > 19998 ? 99 : std::max(0, r.time / 200);
    // Coordinates outside 0..999 would not fit their three digits and shift
    // every later record, so they are kept at the nearest edge.
    std::snprintf(out, 9, "%02d%03d%03d", time, std::clamp<int>(r.x, 0, 999), std::clamp<int>(r.y, 0, 999));
    out[8] = static_cast<char>('a' + r.row);
    out[9] = static_cast<char>('a' + r.column);
  }
  text[n * kRecordLength] = '\0';
  return text;
}

void GShotLog::ParseRecord(const char* piece) {
  Add(Decimal(piece, 2) * 200, static_cast<int16_t>(Decimal(piece + 2, 3)),
      static_cast<int16_t>(Decimal(piece + 5, 3)), static_cast<int16_t>(piece[8] - 'a'),
      static_cast<int16_t>(piece[9] - 'a'));
}

void GShotLog::Parse(const char* text) {
  Clear();
  // The text comes from the network: it is read, never echoed anywhere.
  const int length = static_cast<int>(std::strlen(text));
  for (int at = 0; at + kRecordLength <= length && records.Count() < kMaxRecords; at += kRecordLength)
    ParseRecord(text + at);
}

int GShotLog::LoadFromFile(const char* path) {
  host::UniqueFile file(host::FOpen(path, "rt"));
  if (file == nullptr) return 0;
  Clear();
  char block[kRecordLength];
  while (records.Count() < kMaxRecords && std::fread(block, 1, kRecordLength, file.get()) == kRecordLength)
    ParseRecord(block);
  return 1;
}
