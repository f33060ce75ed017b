#pragma once
// The built game folder, as the data tests read it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace data_test {

inline std::filesystem::path GameDir() { return QUORVEL_GAME_DIR; }

// Every regular file under `relative` of the game folder whose name ends in
// one of the suffixes, as paths relative to the game folder, sorted.
inline std::vector<std::string> FilesOf(const std::string& relative,
                                        const std::vector<std::string>& suffixes) {
  std::vector<std::string> found;
  const std::filesystem::path root = GameDir() / relative;
  if (!std::filesystem::is_directory(root)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    for (const std::string& suffix : suffixes) {
      if (name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found.push_back(std::filesystem::relative(entry.path(), GameDir()).string());
        break;
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

inline std::string Interface(int skin) { return "800x600/Interface/Skin" + std::to_string(skin); }

}  // namespace data_test
