// Loads the input as a scrambled XML file, as the game loads every data file
// and the profiles file, and walks the whole tree through the typed getters.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"

namespace {

// The file each input is written to, removed when the process ends.
struct InputFile {
  // The random number keeps processes running side by side from overwriting each other's input.
  InputFile()
      : path((std::filesystem::temp_directory_path() /
              ("fuzz_xml_dataset_" + std::to_string(std::random_device()())))
                 .string()) {}
  ~InputFile() { std::filesystem::remove(path); }
  const std::string path;
};

const std::string& InputPath() {
  // Built on the first call and destroyed at normal exit, so all inputs of a process share one
  // path.
  static const InputFile file;
  return file.path;
}

// The results are dropped: the same text is read as number, string and list, whatever it holds, to
// run each parser.
void ReadValue(GDataset* node) {
  GArray<int32_t> ints;
  GArray<float> floats;
  node->GetInt(7);
  node->GetFloat(7.0f);
  node->GetString("default");
  node->GetIntList(ints, " ,\t\n\r[]");
  node->GetFloatList(floats, " ,\t\n");
  node->GetName();
}

void ReadAttributes(GDataset* element) {
  for (GDataset* a = element->FirstAttribute(); a != nullptr; a = element->NextAttribute(a)) {
    ReadValue(a);
    // Looking the attribute up again by its own name runs the element's by-name getters too; the
    // copy keeps the pointer valid for all five calls.
    const std::string name = a->GetName().Narrow();
    GArray<int32_t> ints;
    GArray<float> floats;
    element->GetAttributeInt(name.c_str(), 7);
    element->GetAttributeFloat(name.c_str(), 7.0f);
    element->GetAttributeString(name.c_str(), "default");
    element->GetAttributeIntList(name.c_str(), ints, " ,\t\n\r[]");
    element->GetAttributeFloatList(name.c_str(), floats, " ,\t\n");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    // The inner scope closes and flushes the stream before Load opens the file; truncating drops
    // the tail of a longer earlier input.
    std::ofstream file(InputPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  GXmlDataset root;
  if (root.Load(InputPath().c_str(), 219) == 0) return 0;
  // An explicit stack, so that deep nesting does not deepen this function's calls. With children b
  // and c, c and its descendants are read before b.
  std::vector<GDataset*> pending;
  if (GDataset* top = root.Child(nullptr)) pending.push_back(top);
  while (!pending.empty()) {
    GDataset* element = pending.back();
    pending.pop_back();
    ReadValue(element);
    ReadAttributes(element);
    for (GDataset* child = element->Child(nullptr); child != nullptr;
         child = element->NextChild(child, nullptr))
      pending.push_back(child);
  }
  return 0;
}
