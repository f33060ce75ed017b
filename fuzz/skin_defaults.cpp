// The skins file's bubble sets for a new player, as the profile store reads
// them when it starts (the bytes are the file's text; the target scrambles
// them as the data set keeps it). Whatever the bytes, reading must not
// fault, and a new player saved with those defaults reads back with them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/GProfileStore.h"
#include "base/data/Scrambling.h"
#include "fuzz/AbsolutePaths.h"
#include "fuzz/FuzzFolder.h"

// The first input makes a folder of the target's own the working folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The store reads the file from the working folder, which is the game's.
  static const bool inFolder = [] {
    std::filesystem::create_directories(fuzz::Folder() / "800x600/Game");
    std::filesystem::create_directories(fuzz::Folder() / "profiles");
    std::filesystem::current_path(fuzz::Folder());
    return true;
  }();
  (void)inFolder;
  std::string text(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(text.data(), nullptr, text.size(), GProfileStore::kScrambleKey);
  fuzz::WriteFile("800x600/Game/skins.xml", text.data(), text.size());
  std::filesystem::remove(fuzz::Folder() / "profiles" / GProfileStore::kFileName);

  const std::string folder = (fuzz::Folder() / "profiles").string();
  GProfileStore store;
  store.SetFolder(folder.c_str());
  store.SetDefault("Ann");
  if (store.SaveCurrentProfile() == 0) std::abort();
  GProfileStore again;
  again.SetFolder(folder.c_str());
  again.iCurrBubleSkin0 = ~store.iCurrBubleSkin0;
  again.iCurrBubleSkin1 = ~store.iCurrBubleSkin1;
  again.iCurrBubleSkin2 = ~store.iCurrBubleSkin2;
  if (again.LoadProfiles() != GProfileStore::kLoaded) std::abort();
  again.LoadCurrentProfile();
  if (again.iCurrBubleSkin0 != store.iCurrBubleSkin0 || again.iCurrBubleSkin1 != store.iCurrBubleSkin1 ||
      again.iCurrBubleSkin2 != store.iCurrBubleSkin2)
    std::abort();
  return 0;
}
