#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Scrambling.h"

namespace {

namespace fs = std::filesystem;

class QScramble : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (std::string("qscramble_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const char* name) const { return (folder_ / name).string(); }

  static int Run(const std::string& arguments) {
    const std::string command =
        std::string(QUORVEL_BINARY_DIR) + "/tools/qscramble " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path folder_;
};

TEST_F(QScramble, WritesWhatTheReaderUnscramblesAndRoundTrips) {
  std::string plain = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dictionary>";
  plain += std::string(300, 'x') + std::string("\0\xFF", 2) + "</Dictionary>\n";
  Write(PathOf("plain.xml"), plain);
  struct Case {
    const char* arguments;
    uint8_t key;
  } cases[] = {{"", 219}, {"--key 219 ", 219}, {"--key 0 ", 0}, {"--key 7 ", 7}};
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.arguments + PathOf("plain.xml") + " " + PathOf("scrambled.xml")), 0) << c.arguments;
    const std::string scrambled = Read(PathOf("scrambled.xml"));
    ASSERT_EQ(scrambled.size(), plain.size());
    std::string unscrambled(scrambled.size(), '\0');
    UnscrambleCopy(scrambled.data(), unscrambled.data(), scrambled.size(), c.key);
    EXPECT_EQ(unscrambled, plain) << c.arguments;
    ASSERT_EQ(Run(c.arguments + PathOf("scrambled.xml") + " " + PathOf("back.xml")), 0);
    EXPECT_EQ(Read(PathOf("back.xml")), plain) << c.arguments;
  }
}

TEST_F(QScramble, RefusesBadArguments) {
  Write(PathOf("in"), "abc");
  const std::string files = PathOf("in") + " " + PathOf("out");
  for (const std::string& arguments :
       {std::string(""), PathOf("in"), "--key 256 " + files, "--key -1 " + files, "--key x " + files,
        "--key " + files, PathOf("missing") + " " + PathOf("out"),
        PathOf("in") + " " + PathOf("no/such/folder")}) {
    EXPECT_NE(Run(arguments), 0) << arguments;
  }
  EXPECT_FALSE(fs::exists(PathOf("out")));
}

}  // namespace
