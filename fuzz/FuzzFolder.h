#pragma once
// A folder of its own for a fuzz target that must hand its input to a
// reader of files, made once per process and emptied at exit.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fuzz {

inline const std::filesystem::path& Folder() {
  struct Made {
    std::filesystem::path path;
    Made() {
      path =
          std::filesystem::temp_directory_path() / ("quorvel-fuzz-" + std::to_string(std::random_device()()));
      std::filesystem::create_directories(path);
    }
    ~Made() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Made made;
  return made.path;
}

inline void WriteFile(const std::string& name, const void* data, size_t size) {
  std::ofstream(Folder() / name, std::ios::binary)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
