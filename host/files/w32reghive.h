#pragma once
// The in-memory form of one registry hive and its text file, shared by the
// registry functions and the fuzz target of the file reader.
//
// The file is our own line-based text, readable and editable by hand:
//
//   QUORVEL-REGISTRY 1
//   [SOFTWARE\Tervanik\Quorvel\ScreenSaver]
//   "app_path"=sz:"\\opt\\quorvel\\"
//   "ScreenSaverIsAble"=binary:54 72 75 65 00
//   "Count"=dword:0000002a
//   "Other"=hex(7):61 00 00
//
// Strings keep exactly the bytes stored ("True" is 4 bytes, "True\0" 5);
// '"', '\' and control bytes are escaped as \" \\ and \xHH. A line that does
// not parse is skipped, so a hand-edited mistake loses that line only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/w32base.h"

namespace host {

struct RegValue {
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct RegKey {
  std::string path;  // as first created, levels separated by '\'
  std::vector<RegValue> values;

  const RegValue* FindValue(std::string_view name) const;
  // Replaces the value of that name or appends it.
  void SetValue(std::string_view name, DWORD type, std::string_view data);
  // False when there is no such value.
  bool DeleteValue(std::string_view name);
};

class RegHive {
 public:
  // The key at `path` (levels separated by '\', no leading or trailing one).
  RegKey* Find(std::string_view path);
  const RegKey* Find(std::string_view path) const;
  // Finds the key or makes it with every missing level above it.
  RegKey& Create(std::string_view path);
  size_t KeyCount() const { return keys_.size(); }
  // Every key, in the order of their compared paths.
  std::vector<const RegKey*> Keys() const;

  std::string Serialise() const;
  static RegHive Parse(std::string_view text);

  bool operator==(const RegHive& other) const;

 private:
  std::map<std::string, RegKey> keys_;  // by ASCII-lower-case path
};

// ASCII lower case, the comparison form of key and value names.
std::string FoldCase(std::string_view text);

}  // namespace host
