#pragma once
// Which glyph of a bitmap font draws a character: entry i of the table is
// the UTF-16 code unit that glyph position i draws (0 for none). A code that
// no entry holds draws the default glyph. The space has no glyph in any map;
// text layout advances over it.
//
// The default map holds the codes 33 ('!') to 127 at positions 0 to 94. A
// map whose table is empty becomes the default map at its first lookup.

#include <cstdint>

#include "base/text/GWideString.h"

class GDataset;

class GCharMap {
 public:
  // Positions above this are refused: the entry count must stay a positive
  // 16-bit number.
  static constexpr int kMaxPosition = 32766;

  // The default map.
  GCharMap();
  GCharMap(const GCharMap&) = delete;
  GCharMap& operator=(const GCharMap&) = delete;
  virtual ~GCharMap();

  // Replaces the table with the default one; default glyph 0.
  virtual void BuildDefault();

  // The lowest position whose entry is the code, else the default glyph.
  int16_t IndexOf(char16_t code);
  // The code of the entry at a position; 0 for none.
  char16_t CodeAt(int position) const {
    return position >= 0 && position < entryCount ? table[position] : char16_t{0};
  }
  // The default glyph becomes the position of that code.
  void SetDefaultByCode(char16_t code);
  int16_t GetDefaultIndex() const { return defaultIndex; }
  int16_t GetEntryCount() const { return entryCount; }

  // The map of a "CodePage" element: "Symbols" (one code unit per glyph),
  // "Indexes" (the glyph position of each symbol, separated by any of
  // " ,\t\n"; without it the symbols take positions 0, 1, ...) and
  // "BaseSymbol" (whose first code unit names the default glyph). Never null
  // unless memory runs out.
  static GCharMap* FromDataset(GDataset* node);
  // A map in which symbol i is drawn by glyph positions[i], for i below n.
  // A pair whose position is negative or above kMaxPosition, or that has no
  // symbol, is ignored; of two symbols at one position the later one stays.
  // The default glyph is that of base's first code unit (0 when base is
  // empty or that unit is in no entry).
  static GCharMap* Build(const int* positions, int n, const GWideString& symbols, const GWideString& base);

 private:
  // A table of `count` entries, all 0; false when out of memory.
  bool AllocateTable(int count);

  int16_t defaultIndex = 0;
  char16_t* table = nullptr;  // owned
  int16_t entryCount = 0;
};
