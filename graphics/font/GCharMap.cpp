/*
 * Turns a character into a glyph position by a linear search of a table of code units. FromDataset
 * reads the attributes and hands them to Build, which sizes the table by the highest usable
 * position, fills it, and only then looks up the default glyph. Build and BuildDefault both get
 * their table from AllocateTable.
 */
#include "graphics/font/GCharMap.h"

#include <algorithm>
#include <new>

#include "base/containers/GArray.h"
#include "base/data/GDataset.h"

namespace {

constexpr int kDefaultCount = 95;
constexpr char16_t kDefaultFirstCode = 33;

bool IsUsablePosition(int position) { return position >= 0 && position <= GCharMap::kMaxPosition; }

}  // namespace

GCharMap::GCharMap() { BuildDefault(); }

GCharMap::~GCharMap() { delete[] table; }

bool GCharMap::AllocateTable(int count) {
  delete[] table;
  entryCount = 0;
  // One entry more than counted, as the default table has always had.
  table = new (std::nothrow) char16_t[count + 1]();
  // The count is still 0 here, so lookups never touch the null table.
  if (table == nullptr) return false;
  entryCount = static_cast<int16_t>(count);
  return true;
}

void GCharMap::BuildDefault() {
  if (AllocateTable(kDefaultCount)) {
    for (int i = 0; i < kDefaultCount; ++i) table[i] = static_cast<char16_t>(kDefaultFirstCode + i);
  }
  defaultIndex = 0;
}

int16_t GCharMap::IndexOf(char16_t code) {
  if (entryCount <= 0) BuildDefault();
  for (int i = 0; i < entryCount; ++i) {
    if (table[i] == code) return static_cast<int16_t>(i);
  }
  return defaultIndex;
}

void GCharMap::SetDefaultByCode(char16_t code) { defaultIndex = IndexOf(code); }

GCharMap* GCharMap::FromDataset(GDataset* node) {
  const GWideString symbols = node->GetAttributeString("Symbols", "");
  GArray<int32_t> positions;
  node->GetAttributeIntList("Indexes", positions, " ,\t\n");
  if (positions.Count() == 0) {
    for (int i = 0; i < symbols.Length(); ++i) positions.Append(i);
  }
  const GWideString base = node->GetAttributeString("BaseSymbol", "");
  return Build(positions.Data(), positions.Count(), symbols, base);
}

GCharMap* GCharMap::Build(const int* positions, int n, const GWideString& symbols, const GWideString& base) {
  auto* map = new (std::nothrow) GCharMap;
  if (map == nullptr) return nullptr;
  const int pairs = std::min(n, symbols.Length());
  int count = 0;
  for (int i = 0; i < pairs; ++i) {
    // Positions 2 and 5 give a count of 6; entries 0, 1, 3 and 4 stay 0.
    if (IsUsablePosition(positions[i])) count = std::max(count, positions[i] + 1);
  }
  if (!map->AllocateTable(count)) {
    delete map;
    return nullptr;
  }
  for (int i = 0; i < pairs; ++i) {
    if (IsUsablePosition(positions[i])) map->table[positions[i]] = symbols.At(i);
  }
  map->defaultIndex = 0;
  // This must follow the filling, since it searches the table. If the table is empty, the lookup
  // builds the default map first, where 'A' (65) gives 32.
  if (!base.IsEmpty()) map->SetDefaultByCode(base.At(0));
  return map;
}
