#pragma once
// The shots of one game on one field: when each was fired after the field
// became ready, where the player aimed (in the log's coordinates) and the cell
// it landed in. The text form, ten characters per shot with no separators,
// is how a recorded game travels between players and how the how-to-play
// demo is stored:
//   "%02d" time / 200 ms (99 above 19998 ms), "%03d" x, "%03d" y,
//   'a' + row, 'a' + column.

#include <cstdint>

#include "base/containers/GArray.h"

struct GShotRecord {
  int32_t time;  // milliseconds since the field became ready
  int16_t x;     // aim in the log's coordinates
  int16_t y;
  int16_t row;  // landing cell
  int16_t column;
};

class GShotLog {
 public:
  // Longer texts are cut here; a game of this many shots does not happen.
  static constexpr int kMaxRecords = 4096;
  static constexpr int kRecordLength = 10;

  GShotLog() = default;
  ~GShotLog();
  GShotLog(const GShotLog&) = delete;
  GShotLog& operator=(const GShotLog&) = delete;

  void Add(int32_t time, int16_t x, int16_t y, int16_t row, int16_t column);
  // Deletes every record; the next replay starts from the first.
  void Clear();
  // The record at the cursor, moving the cursor on; null past the end.
  GShotRecord* Next();
  // A new zero-terminated text of ten characters per record; the caller
  // frees it with delete[].
  char* Build() const;
  // Clears the log and reads every complete ten-character piece of the text,
  // up to kMaxRecords. The text (a received game) is not echoed anywhere.
  void Parse(const char* text);
  // Reads the file (path as given, relative to the working folder) in
  // ten-character blocks; a file that cannot be opened leaves the log as it
  // was. 1 when the file was read.
  int LoadFromFile(const char* path);

  int Count() const { return records.Count(); }
  const GShotRecord* At(int index) const { return *records.At(index); }

  GArray<GShotRecord*> records;  // owned
  int cursor = 0;

 private:
  void ParseRecord(const char* piece);
};
