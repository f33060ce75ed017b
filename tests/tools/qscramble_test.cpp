/*
 * Runs the qscramble tool on files in a temporary folder and checks its output against the
 * engine's own unscrambling and XML loading. The fixture supplies full paths and the command line,
 * and each key goes through the same chain: scramble, unscramble in memory, load as a dataset,
 * then run the tool again to get the original back. Bad arguments must fail without leaving an
 * output file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class QScramble : public testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (folder_.path() / name).string(); }

  // Returns the raw status of system(), not an exit code, so callers may only compare it with 0.
  static int Run(const std::string& arguments) {
    const std::string command =
        std::string(QUORVEL_BINARY_DIR) + "/tools/qscramble " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
  }

  static std::string Read(const std::string& path) { return quorvel_test::TempFolder::Read(path); }

  quorvel_test::TempFolder folder_;
};

TEST_F(QScramble, WritesWhatTheReaderUnscramblesAndRoundTrips) {
  std::string plain = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Dictionary>";
  plain += "<Row Key=\"" + std::string(300, 'x') + "\" Value=\"\xC3\x9C\" /></Dictionary>\n";
  folder_.Write("plain.xml", plain);
  // The arguments end in a space because the input path is appended directly. Without an option
  // the key is 219.
  struct Case {
    const char* arguments;
    uint8_t key;
  } cases[] = {{"", 219}, {"--key 219 ", 219}, {"--key 0 ", 0}, {"--key 7 ", 7}};
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.arguments + PathOf("plain.xml") + " " + PathOf("scrambled.xml")), 0) << c.arguments;
    const std::string scrambled = Read(PathOf("scrambled.xml"));
    ASSERT_EQ(scrambled.size(), plain.size());
    std::string unscrambled = scrambled;
    // Key 0 means no scrambling, so the copy made above is already the text to compare.
    if (c.key != 0) UnscrambleCopy(scrambled.data(), unscrambled.data(), scrambled.size(), c.key);
    EXPECT_EQ(unscrambled, plain) << c.arguments;
    EXPECT_EQ(scrambled == plain, c.key == 0) << c.arguments;
    GXmlDataset loaded;
    ASSERT_EQ(loaded.Load(PathOf("scrambled.xml").c_str(), c.key), 1) << c.arguments;
    ASSERT_NE(loaded.Child("Dictionary"), nullptr);
    EXPECT_EQ(loaded.Child("Dictionary")->Child("Row")->GetAttributeString("Value", ""),
              GWideString(u"\u00DC"));
    // The same run with the same key also unscrambles, so there is no separate mode for the way
    // back.
    ASSERT_EQ(Run(c.arguments + PathOf("scrambled.xml") + " " + PathOf("back.xml")), 0);
    EXPECT_EQ(Read(PathOf("back.xml")), plain) << c.arguments;
  }
}

TEST_F(QScramble, RefusesBadArguments) {
  folder_.Write("in", "abc");
  const std::string files = PathOf("in") + " " + PathOf("out");
  // In the case with --key directly before the files, the input path is taken as the key, which is
  // not a number and leaves one file too few.
  for (const std::string& arguments :
       {std::string(""), PathOf("in"), "--key 256 " + files, "--key -1 " + files, "--key x " + files,
        "--key " + files, PathOf("missing") + " " + PathOf("out"),
        PathOf("in") + " " + PathOf("no/such/folder")}) {
    EXPECT_NE(Run(arguments), 0) << arguments;
  }
  EXPECT_FALSE(fs::exists(PathOf("out")));
}

}  // namespace
