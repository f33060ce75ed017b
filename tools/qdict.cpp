// Merges the dictionary sources of the data set into one "Dict.xml":
//
//   qdict OUT.xml SOURCE.xml... [--plain]
//
// Each SOURCE is a plain XML file whose root "Dictionary" holds "Row"
// elements with "Key" and "Value"; the rows of all sources are written in
// the order given, scrambled as the game reads its XML files unless --plain
// is given. A row without a key, a key that two rows share, or a source
// that does not parse fails the merge. Exit status: 0 done, 1 failed, 2
// wrong arguments.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"

namespace {

constexpr uint8_t kScrambleStart = 219;

struct Row {
  GWideString key, value;
};

bool ReadSource(const std::string& path, std::vector<Row>* rows, std::map<std::string, std::string>* seen) {
  GXmlDataset doc;
  if (doc.Load(path.c_str(), 0) != 1) {
    std::fprintf(stderr, "qdict: %s: cannot read or parse\n", path.c_str());
    return false;
  }
  GXmlDataset* dictionary = doc.Child("Dictionary");
  if (dictionary == nullptr) {
    std::fprintf(stderr, "qdict: %s: no Dictionary element\n", path.c_str());
    return false;
  }
  int number = 0;
  for (GXmlDataset* row = dictionary->Child("Row"); row != nullptr; row = dictionary->NextChild(row, "Row")) {
    ++number;
    Row entry;
    entry.key = row->GetAttributeString("Key", "");
    entry.value = row->GetAttributeString("Value", "");
    const auto utf8 = entry.key.ToUtf8();
    const std::string key = utf8 ? utf8.get() : "";
    if (key.empty()) {
      std::fprintf(stderr, "qdict: %s: row %d has no Key\n", path.c_str(), number);
      return false;
    }
    const auto [where, fresh] = seen->emplace(key, path);
    if (!fresh) {
      std::fprintf(stderr, "qdict: %s: key %s is already in %s\n", path.c_str(), key.c_str(),
                   where->second.c_str());
      return false;
    }
    rows->push_back(entry);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint8_t key = kScrambleStart;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--plain") {
      key = 0;
    } else if (arg.rfind("--", 0) == 0) {
      paths.clear();
      break;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() < 2) {
    std::fprintf(stderr, "usage: qdict OUT.xml SOURCE.xml... [--plain]\n");
    return 2;
  }
  std::vector<Row> rows;
  std::map<std::string, std::string> seen;
  for (size_t i = 1; i < paths.size(); ++i) {
    if (!ReadSource(paths[i], &rows, &seen)) return 1;
  }
  GXmlDataset doc;
  if (doc.LoadFromText(GWideString("<?xml version=\"1.0\" encoding=\"utf-8\"?><Dictionary/>")) != 1) return 1;
  GXmlDataset* dictionary = doc.Child("Dictionary");
  for (const Row& row : rows) {
    GXmlDataset* entry = dictionary->AddChild(GWideString("Row"));
    entry->SetAttributeString("Key", row.key);
    entry->SetAttributeString("Value", row.value);
  }
  if (doc.Save(paths[0].c_str(), key) != 1) {
    std::fprintf(stderr, "qdict: cannot write %s\n", paths[0].c_str());
    return 1;
  }
  return 0;
}
