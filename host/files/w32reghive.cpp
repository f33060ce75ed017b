/*
 * Keeps a registry hive as a sorted map of keys and turns it into text and back. Serialise writes
 * a header, then each key's path in brackets with one line per value; Parse splits the text into
 * lines and feeds them through Create and SetValue, so a parsed hive follows the same rules as one
 * built by calls. Names are looked up without regard to ASCII case, but the spelling first stored
 * is the one kept and written.
 */
#include "host/files/w32reghive.h"

#include <cstdio>

namespace host {

namespace {

constexpr std::string_view kHeader = "QUORVEL-REGISTRY 1";
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegBinary = 3;
constexpr DWORD kRegDword = 4;

bool SameName(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

// A newline becomes \x0a, which keeps each value on one line, as Parse needs. Bytes from 0x80 up
// go out unchanged.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

void AppendHexBytes(std::string& out, std::string_view data) {
  for (size_t i = 0; i < data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", static_cast<unsigned char>(data[i]));
    out += byte;
  }
}

// The dword form needs exactly 4 bytes of data; with another length the value goes out as hex(4),
// so that no byte is lost or made up.
void AppendValue(std::string& out, const RegValue& value) {
  AppendQuoted(out, value.name);
  out.push_back('=');
  if (value.type == kRegSz) {
    out += "sz:";
    AppendQuoted(out, value.data);
  } else if (value.type == kRegDword && value.data.size() == 4) {
    // The data is little-endian, so the loop starts at the last byte: 2a 00 00 00 gives 0x2a,
    // written as 0000002a.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", v);
    out += "dword:";
    out += hex;
  } else {
    if (value.type == kRegBinary) {
      out += "binary:";
    } else {
      out += "hex(" + std::to_string(value.type) + "):";
    }
    AppendHexBytes(out, value.data);
  }
  out.push_back('\n');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted, escaped text at the start of `s` and removes it from `s`.
bool TakeQuoted(std::string_view& s, std::string& out) {
  if (s.empty() || s[0] != '"') return false;
  size_t i = 1;
  while (i < s.size() && s[i] != '"') {
    if (s[i] != '\\') {
      out.push_back(s[i++]);
    } else if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out.push_back(s[i + 1]);
      i += 2;
    } else if (i + 3 < s.size() && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3])));
      i += 4;
    } else {
      // An unknown or cut-off escape fails the whole text. `out` may then hold a part of it, so a
      // caller must drop it on failure.
      return false;
    }
  }
  if (i >= s.size()) return false;
  s.remove_prefix(i + 1);
  return true;
}

// Leaves `s` as it was when the prefix is absent, so ParseTypedData can try one form after
// another.
bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// Space-separated pairs of hex digits, nothing else.
bool ParseHexBytes(std::string_view s, std::string& out) {
  size_t i = 0;
  while (i < s.size()) {
    // Each pair but the first needs exactly one space before it: "54 72" parses, a doubled or
    // trailing space fails.
    if (i > 0 && s[i++] != ' ') return false;
    if (i + 2 > s.size()) return false;
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

bool ParseTypedData(std::string_view s, DWORD& type, std::string& data) {
  if (TakePrefix(s, "sz:")) {
    type = kRegSz;
    return TakeQuoted(s, data) && s.empty();
  }
  if (TakePrefix(s, "dword:")) {
    if (s.size() != 8) return false;
    uint32_t v = 0;
    for (char c : s) {
      if (HexDigit(c) < 0) return false;
      v = v * 16 + static_cast<uint32_t>(HexDigit(c));
    }
    type = kRegDword;
    // Low byte first, undoing AppendValue: 0000002a becomes 2a 00 00 00.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return true;
  }
  if (TakePrefix(s, "binary:")) {
    type = kRegBinary;
    return ParseHexBytes(s, data);
  }
  if (TakePrefix(s, "hex(")) {
    size_t close = s.find("):");
    // At most ten digits, the length of 4294967295, so the 64-bit sum below cannot overflow before
    // its range is checked.
    if (close == 0 || close == std::string_view::npos || close > 10) return false;
    uint64_t t = 0;
    for (char c : s.substr(0, close)) {
      if (c < '0' || c > '9') return false;
      t = t * 10 + static_cast<uint64_t>(c - '0');
    }
    if (t > 0xFFFFFFFFu) return false;
    type = static_cast<DWORD>(t);
    return ParseHexBytes(s.substr(close + 2), data);
  }
  return false;
}

bool ParseValueLine(std::string_view line, RegValue& value) {
  return TakeQuoted(line, value.name) && TakePrefix(line, "=") &&
         ParseTypedData(line, value.type, value.data);
}

// A key path from a file: levels separated by '\', none of them empty.
bool ValidKeyPath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
  if (path.find("\\\\") != std::string_view::npos) return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

// Folds A to Z whatever the locale is; bytes outside ASCII must match exactly.
std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The pointer holds until `values` next changes, as appending or erasing can move the elements.
const RegValue* RegKey::FindValue(std::string_view name) const {
  for (const RegValue& v : values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

// Replacing keeps the value's position and its first spelling; only type and data change.
void RegKey::SetValue(std::string_view name, DWORD type, std::string_view data) {
  for (RegValue& v : values) {
    if (SameName(v.name, name)) {
      v.type = type;
      v.data.assign(data);
      return;
    }
  }
  values.push_back(RegValue{std::string(name), type, std::string(data)});
}

bool RegKey::DeleteValue(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (SameName(it->name, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

RegKey* RegHive::Find(std::string_view path) {
  auto it = keys_.find(FoldCase(path));
  return it == keys_.end() ? nullptr : &it->second;
}

const RegKey* RegHive::Find(std::string_view path) const {
  auto it = keys_.find(FoldCase(path));
  return it == keys_.end() ? nullptr : &it->second;
}

// The pointers lead into this hive's own map, so they must not outlive it.
std::vector<const RegKey*> RegHive::Keys() const {
  std::vector<const RegKey*> keys;
  for (const auto& [ignored, key] : keys_) keys.push_back(&key);
  return keys;
}

// For A\B\C the loop makes A and A\B, and the last statement A\B\C. try_emplace leaves an existing
// key alone, with its values and spelling.
RegKey& RegHive::Create(std::string_view path) {
  for (size_t end = path.find('\\'); end != std::string_view::npos; end = path.find('\\', end + 1)) {
    std::string_view level = path.substr(0, end);
    keys_.try_emplace(FoldCase(level), RegKey{std::string(level), {}});
  }
  return keys_.try_emplace(FoldCase(path), RegKey{std::string(path), {}}).first->second;
}

// The map's order puts a parent before its children and makes the text the same for equal hives.
std::string RegHive::Serialise() const {
  std::string out(kHeader);
  out.push_back('\n');
  for (const auto& entry : keys_) {
    const RegKey& key = entry.second;
    out += "\n[" + key.path + "]\n";
    for (const RegValue& value : key.values) AppendValue(out, value);
  }
  return out;
}

RegHive RegHive::Parse(std::string_view text) {
  RegHive hive;
  RegKey* current = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string_view path = line.substr(1, line.size() - 2);
      // A bad key line clears `current`, so the values under it are skipped instead of landing in
      // the key before.
      current = ValidKeyPath(path) ? &hive.Create(path) : nullptr;
    } else if (current != nullptr && !line.empty() && line.front() == '"') {
      RegValue value;
      // When a name comes twice under one key, the later line wins.
      if (ParseValueLine(line, value)) current->SetValue(value.name, value.type, value.data);
    }
  }
  return hive;
}

// Stricter than look-up: the case of names and paths and the order of values all count. Walking
// both maps in step works because both are sorted by folded path.
bool RegHive::operator==(const RegHive& other) const {
  if (keys_.size() != other.keys_.size()) return false;
  for (auto a = keys_.begin(), b = other.keys_.begin(); a != keys_.end(); ++a, ++b) {
    if (a->first != b->first || a->second.path != b->second.path) return false;
    const auto& va = a->second.values;
    const auto& vb = b->second.values;
    if (va.size() != vb.size()) return false;
    for (size_t i = 0; i < va.size(); ++i)
      if (va[i].name != vb[i].name || va[i].type != vb[i].type || va[i].data != vb[i].data) return false;
  }
  return true;
}

}  // namespace host
