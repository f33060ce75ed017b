#pragma once
// Pieces the game-application tests share: a profile folder in a fresh
// working folder, and the game's scrambled XML and record files written and
// read back the way the game stores them.

#include <filesystem>
#include <string>

#include "base/data/Scrambling.h"
#include "tests/TempFolder.h"

namespace app_test {

// The game's XML files are scrambled with 219.
inline std::string Scramble(std::string text, uint8_t key = 219) {
  UnscrambleBytes(text.data(), nullptr, text.size(), key);
  return text;
}

inline void WriteXml(const quorvel_test::TempFolder& folder, const std::string& relative,
                     const std::string& xml) {
  folder.Write(relative, Scramble(xml));
}

inline std::string ReadXml(const std::filesystem::path& file) {
  return Scramble(quorvel_test::TempFolder::Read(file));
}

// A record file's bytes, descrambled with its number.
inline std::string ReadRecord(const std::filesystem::path& file, int number) {
  return Scramble(quorvel_test::TempFolder::Read(file), static_cast<uint8_t>(number));
}

}  // namespace app_test
