#pragma once
// A fresh folder for one test, made the working folder while the test runs
// and removed afterwards together with everything in it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace quorvel_test {

class TempFolder {
 public:
  TempFolder() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("quorvel-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a file (relative to the folder), making its folders first.
  void Write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
  }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// A folder under `under` whose path is exactly `length` bytes long, made of
// levels of at most 101 bytes (a level may hold 255).
inline std::string PathOfLength(const std::filesystem::path& under, size_t length) {
  std::string path = under.string();
  while (length - path.size() > 202) path += "/" + std::string(100, 'd');
  const size_t rest = length - path.size();
  if (rest > 101) path += "/" + std::string(rest / 2 - 1, 'e');
  path += "/" + std::string(length - path.size() - 1, 'f');
  return path;
}

}  // namespace quorvel_test
