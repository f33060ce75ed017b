#pragma once
// Cuts a text into fields at a separator character without copying it: it
// records where the separators lie and copies one field at a time into its
// own buffer. At most 25 separators are taken: a text with more yields 25
// fields with text and one empty field, and the rest is dropped.

#include <cstdint>

class GCommandArgs {
 public:
  static constexpr int kMaxSeparators = 25;
  static constexpr int kFieldSize = 300;
  // The longest field (and command text) that is kept; longer ones are cut.
  static constexpr int kMaxFieldLength = 298;

  explicit GCommandArgs(char separator = ',') : separator(separator) {}

  void Reset();
  void SetSeparator(char c) { separator = c; }
  // Records the separators of the text; a null or empty text has no field.
  int Split(const char* text);
  int Count() const { return count; }
  // Field i of the text that was split (the same text must be passed),
  // copied into the field buffer, which the next call overwrites; null when
  // i is out of range.
  char* GetField(int i, const char* text);

 private:
  char separator;
  int16_t count = 0;
  int16_t bounds[kMaxSeparators + 1] = {};
  char field[kFieldSize] = {};
};
