#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "host/shell/BoxTextWrap.h"

namespace {

struct WrapCase {
  const char* what;
  std::string text;
  size_t columns;
  std::string wrapped;
};

const WrapCase kCases[] = {
    {"a short text is unchanged", "Error initializing DirectSound", 40, "Error initializing DirectSound"},
    {"a line of exactly the width is unchanged", "abcde fghij", 11, "abcde fghij"},
    {"an empty text stays empty", "", 10, ""},
    {"lines break at spaces", "the quick brown fox jumps", 10, "the quick\nbrown fox\njumps"},
    {"a space at a break goes, others stay", "ab  cd efgh", 6, "ab  cd\nefgh"},
    {"every space at a break goes", "aaaa  b", 4, "aaaa\nb"},
    {"two spaces after a sentence go at a break", "Sentence one.  Sentence two is here", 14,
     "Sentence one.\nSentence two\nis here"},
    {"spaces at a line's end that no word follows go", "abc def   ", 7, "abc def"},
    {"line feeds in the text stay", "short\n\nthe quick brown fox", 10, "short\n\nthe quick\nbrown fox"},
    {"a long path breaks after slashes", "in /home/ann/games/quorvel/ (app)", 12,
     "in\n/home/ann/\ngames/\nquorvel/\n(app)"},
    {"a word without a slash breaks hard", "abcdefghijklmnopqrstuvwxyz", 10,
     "abcdefghij\nklmnopqrst\nuvwxyz"},
    {"a leading slash alone is no break", "/abcdefghijkl", 5, "/abcd\nefghi\njkl"},
    {"letters count, not bytes", "Загрузка из XML", 15, "Загрузка из XML"},
    {"two-byte letters are not split", "ЖЖЖЖЖЖЖЖЖЖЖЖ", 5, "ЖЖЖЖЖ\nЖЖЖЖЖ\nЖЖ"},
    {"three- and four-byte letters are not split", "€€€€ЖЖЖ𝔸𝔸 ab", 3, "€€€\n€ЖЖ\nЖ𝔸𝔸\nab"},
    {"Chinese letters take two columns", "中文的文件夹 名字", 8, "中文的文\n件夹\n名字"},
    {"Japanese, Korean and fullwidth letters take two columns", "ひらがな 한국어 ＡＢＣ", 6,
     "ひらが\nな\n한국어\nＡＢＣ"},
    {"pictographs take two columns", "ab😀😀 cd", 4, "ab😀\n😀\ncd"},
    {"a wide letter never straddles the line's end", "ab中文", 3, "ab\n中\n文"},
    {"a wide letter wider than the line stands alone", "中文", 1, "中\n文"},
    {"a path of Chinese folders breaks after a slash that fits",
     "in /home/用户/游戏文件夹/数据/", 12, "in\n/home/用户/\n游戏文件夹/\n数据/"},
    {"the saver's box with a long folder",
     "Cannot initialize the screen saver! Please reinstall. The game's data is "
     "in neither /tmp/a-rather-long-folder-name/that/was/removed/ (app_path) nor /opt/zembra/ (beside the "
     "program).",
     40,
     "Cannot initialize the screen saver!\nPlease reinstall. The game's data is in\nneither\n"
     "/tmp/a-rather-long-folder-name/that/was/\nremoved/ (app_path) nor /opt/zembra/\n(beside the program)."},
};

// Failures name the case by what it shows.
void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.what; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Characters of a line, or -1 when it is not whole UTF-8 (a sequence cut).
int Letters(const std::string& line) {
  int letters = 0;
  for (size_t i = 0; i < line.size(); ++letters) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > line.size()) return -1;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return -1;
    i += length;
  }
  return letters;
}

std::string WithoutBlanks(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }),
             text.end());
  return text;
}

class BoxTextWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(BoxTextWrapTest, LinesFitAndKeepEveryLetter) {
  const WrapCase& c = GetParam();
  const std::string wrapped = host::WrapBoxText(c.text, c.columns);
  EXPECT_EQ(wrapped, c.wrapped) << c.what;
  for (const std::string& line : Lines(wrapped)) {
    const int letters = Letters(line);
    EXPECT_GE(letters, 0) << c.what << ": a letter split in \"" << line << "\"";
    EXPECT_LE(letters, static_cast<int>(c.columns)) << c.what << ": \"" << line << "\" is too long";
  }
  EXPECT_EQ(WithoutBlanks(wrapped), WithoutBlanks(c.text)) << c.what << ": letters lost or moved";
}

INSTANTIATE_TEST_SUITE_P(Texts, BoxTextWrapTest, testing::ValuesIn(kCases));

// Whatever the width, no line is longer, nothing is lost, and wrapping
// again changes nothing.
TEST(BoxTextWrap, EveryWidthFitsAndWrapsOnce) {
  const std::string text =
      "Your progress could not be saved in\n/home/ann/.local/share/Tervanik/Quorvel/"
      "PROFILES/\nCheck that the folder can be written — das Verzeichnis prüfen.";
  for (size_t columns = 1; columns <= 90; ++columns) {
    const std::string wrapped = host::WrapBoxText(text, columns);
    for (const std::string& line : Lines(wrapped)) {
      ASSERT_GE(Letters(line), 0) << columns << ": \"" << line << "\"";
      ASSERT_LE(Letters(line), static_cast<int>(columns)) << columns << ": \"" << line << "\"";
    }
    ASSERT_EQ(WithoutBlanks(wrapped), WithoutBlanks(text)) << columns;
    ASSERT_EQ(host::WrapBoxText(wrapped, columns), wrapped) << columns;
  }
}

}  // namespace
