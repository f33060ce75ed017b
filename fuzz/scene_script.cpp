// Scene scripts as the scene renderer reads them: any text is either refused
// with a reason or drawn through the sprite layer, whatever positions,
// frames, modes, mirrors, alignments and tables it names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/lib/SceneScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer scripts only repeat what short ones reach, more slowly.
  if (size > 4096) return 0;
  scene::SceneScript script;
  std::string error;
  if (!script.Run(std::string(reinterpret_cast<const char*>(data), size), error) && error.empty())
    std::abort();
  return 0;
}
