/*
 * Answers dotted-path queries on a tree of named texts and sub-objects. Descend walks to the tree
 * that holds the last name, FindValues and FindObjects look the name up there, and the getters
 * convert what was found. Failures go into one error code shared by all trees, so a caller must
 * read LastError before another query can overwrite it.
 */
#include "base/data/GCfgTree.h"

#include <cstdlib>
#include <cstring>

#include "base/text/TextRoutines.h"

namespace {

int32_t g_lastError = GCfgTree::kNoError;

// What a number may start with; anything else is a conversion error.
bool LooksNumeric(const char* text) {
  // strchr also finds the terminator, so an empty text has to be ruled out first. Only the first
  // character is tested.
  return text[0] != '\0' && std::strchr("0123456789+-oO", text[0]) != nullptr;
}

// The second character is read only after a '0', so an empty text is not read past its end.
bool IsHex(const char* text) { return text[0] == '0' && text[1] == 'x'; }

// A hexadecimal text wrapped to 32 bits, or `fallback` when no digit is read.
int32_t ParseHexWrapped(const char* text, int32_t fallback) {
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 16);
  // The cast through uint32_t keeps the low 32 bits: "0xFFFFFFFF" becomes -1.
  return end == text ? fallback : static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

GCfgObjectCursor& GCfgObjectCursor::Next() {
  // Stepping past the last sub-object gives -1, which compares equal to End().
  index_ = list_ != nullptr && index_ + 1 < static_cast<int>(list_->size()) ? index_ + 1 : -1;
  return *this;
}

GCfgTree* GCfgObjectCursor::Current() const {
  return list_ != nullptr && index_ >= 0 && index_ < static_cast<int>(list_->size()) ? (*list_)[index_].get()
                                                                                     : nullptr;
}

GCfgTree* GCfgObjectRef::At(int i) const { return GCfgObjectCursor(list_, i).Current(); }

const GCfgTree* GCfgTree::Descend(const char* path, std::string& name) const {
  const GCfgTree* tree = this;
  // For "a.b.c" this enters the first "a", then its first "b", and leaves "c" in name. A path
  // without a dot stays in this tree.
  for (const char* dot; (dot = std::strchr(path, '.')) != nullptr; path = dot + 1) {
    auto entry = tree->objects.find(std::string(path, dot));
    if (entry == tree->objects.end() || entry->second.empty()) return nullptr;
    tree = entry->second.front().get();
  }
  name = path;
  return tree;
}

const std::vector<std::string>* GCfgTree::FindValues(const char* path) const {
  std::string name;
  const GCfgTree* tree = Descend(path, name);
  if (tree == nullptr) return nullptr;
  auto entry = tree->values.find(name);
  return entry == tree->values.end() ? nullptr : &entry->second;
}

// The comparison is by list pointer, so a name stored with an empty list still counts as present.
bool GCfgTree::HasObject(const char* path) const { return FindObjects(path) != ObjectsEnd(); }

bool GCfgTree::HasValue(const char* path) const { return FindValues(path) != nullptr; }

const char* GCfgTree::Get(const char* path, const char* defaultText) const {
  const std::vector<std::string>* texts = FindValues(path);
  if (texts == nullptr || texts->empty()) {
    g_lastError = kNoSuchName;
    return defaultText;
  }
  // The pointer refers to the tree's own string and lasts only as long as that text is unchanged.
  return texts->front().c_str();
}

int32_t GCfgTree::GetArray(const char* path, GArray<GString>& texts) const {
  texts.Clear();
  const std::vector<std::string>* found = FindValues(path);
  if (found == nullptr) return g_lastError = kNoSuchName;
  for (const std::string& text : *found) texts.Append(GString(text.c_str()));
  return kNoError;
}

int32_t GCfgTree::GetI(const char* path, int32_t defaultValue) const {
  // Get leaves the error alone on success, so without this an old error would force the default
  // below.
  g_lastError = kNoError;
  const char* text = Get(path, "");
  if (!LooksNumeric(text)) g_lastError = kNotANumber;
  if (g_lastError != kNoError) return defaultValue;
  return IsHex(text) ? ParseHexWrapped(text, defaultValue) : StrToIntRadix(text, nullptr, 10);
}

int32_t GCfgTree::GetIArray(const char* path, GArray<int32_t>& numbers) const {
  GArray<GString> texts;
  // Nothing clears the error here, so a code left by an earlier query can be returned although
  // every text converts.
  GetArray(path, texts);
  numbers.Clear();
  for (int i = 0; i < texts.Count(); ++i) {
    const char* text = texts.At(i)->Text();
    if (!LooksNumeric(text)) g_lastError = kNotANumber;
    // A text that fails the check still adds a number, which keeps numbers and texts at the same
    // indexes.
    numbers.Append(IsHex(text) ? ParseHexWrapped(text, 0) : ParseDecimal(text));
  }
  return g_lastError;
}

GCfgObjectRef GCfgTree::FindObjects(const char* path) const {
  std::string name;
  const GCfgTree* tree = Descend(path, name);
  if (tree == nullptr) return ObjectsEnd();
  auto entry = tree->objects.find(name);
  return entry == tree->objects.end() ? ObjectsEnd() : GCfgObjectRef(&entry->second);
}

int32_t GCfgTree::LastError() { return g_lastError; }
