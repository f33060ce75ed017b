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
    {"a joined emoji sequence is never split", "ab 👨\u200D👩\u200D👧", 4, "ab\n👨\u200D👩\u200D👧"},
    {"a joined sequence that fits a line is kept whole", "👨\u200D👩\u200D👧👨\u200D👩\u200D👧", 8,
     "👨\u200D👩\u200D👧\n👨\u200D👩\u200D👧"},
    {"a variation selector stays with its letter", "✌\uFE0F✌\uFE0F✌\uFE0F", 2, "✌\uFE0F✌\uFE0F\n✌\uFE0F"},
    {"a skin tone stays with its letter", "👍🏽👍🏽 ok", 3, "👍🏽\n👍🏽\nok"},
    {"an accent stays with its letter", "e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301\ne\u0301"},
    {"a flag's two halves stay together", "🇫🇷🇫🇷🇫🇷", 5, "🇫🇷🇫🇷\n🇫🇷"},
    {"a closing full stop never starts a line", "中文中文。", 8, "中文中\n文。"},
    {"closing marks in a row stay with the letter before", "中文中文」。", 8, "中文中\n文」。"},
    {"a closing mark after the line's only letter starts the next", "中。", 2, "中\n。"},
    {"a path of Chinese folders breaks after a slash that fits", "in /home/用户/游戏文件夹/数据/", 12,
     "in\n/home/用户/\n游戏文件夹/\n数据/"},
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

// The code points of a line; empty when it is not whole UTF-8 (a sequence
// cut).
std::vector<char32_t> Letters(const std::string& line) {
  std::vector<char32_t> letters;
  for (size_t i = 0; i < line.size();) {
    const unsigned char lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > line.size()) return {};
    char32_t letter = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return {};
      letter = (letter << 6) | (line[i + k] & 0x3F);
    }
    letters.push_back(letter);
    i += length;
  }
  return letters;
}

constexpr char32_t kJoiner = 0x200D;
bool Regional(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
// A letter drawn with the one before it: an accent, a variation selector, a
// skin tone, the joiner.
bool Joining(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         c == kJoiner;
}

// What a reader takes for letters in a line (a letter with those joined to
// it counts once), or -1 when the line is not whole UTF-8 or a cluster is
// cut at its start or end.
int Clusters(const std::string& line) {
  const std::vector<char32_t> letters = Letters(line);
  if (letters.empty()) return line.empty() ? 0 : -1;
  if (Joining(letters.front()) || letters.back() == kJoiner) return -1;
  int clusters = 0, regional = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    const bool joined = i > 0 && (Joining(letters[i]) || letters[i - 1] == kJoiner ||
                                  (Regional(letters[i]) && regional % 2 == 1));
    regional = Regional(letters[i]) ? regional + 1 : 0;
    if (!joined) ++clusters;
  }
  // A flag's first half alone ends the line: the second went to the next.
  return regional % 2 == 1 ? -1 : clusters;
}

bool ClosingMark(char32_t c) {
  for (char32_t mark : {U'。', U'、', U'」', U'』', U'）', U'！', U'？', U'，', U'．'})
    if (c == mark) return true;
  return false;
}

// Every line of `wrapped` is whole and has at most `columns` clusters; none
// starts with a closing mark, unless the line before is one cluster.
void ExpectLinesFit(const std::string& wrapped, size_t columns) {
  const std::vector<std::string> lines = Lines(wrapped);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int clusters = Clusters(lines[i]);
    EXPECT_GE(clusters, 0) << "a letter or cluster split in \"" << lines[i] << "\"";
    EXPECT_LE(clusters, static_cast<int>(columns)) << "\"" << lines[i] << "\" is too long";
    const std::vector<char32_t> letters = Letters(lines[i]);
    if (i > 0 && !letters.empty() && ClosingMark(letters.front())) {
      EXPECT_EQ(Clusters(lines[i - 1]), 1) << "\"" << lines[i] << "\" starts with a closing mark";
    }
  }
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
  SCOPED_TRACE(c.what);
  EXPECT_EQ(wrapped, c.wrapped);
  ExpectLinesFit(wrapped, c.columns);
  EXPECT_EQ(WithoutBlanks(wrapped), WithoutBlanks(c.text)) << c.what << ": letters lost or moved";
}

INSTANTIATE_TEST_SUITE_P(Texts, BoxTextWrapTest, testing::ValuesIn(kCases));

// Whatever the width, no line is longer, no letter or cluster is split,
// nothing is lost, and wrapping again changes nothing.
TEST(BoxTextWrap, EveryWidthFitsAndWrapsOnce) {
  const std::string texts[] = {
      "Your progress could not be saved in\n/home/ann/.local/share/Tervanik/Quorvel/"
      "PROFILES/\nCheck that the folder can be written — das Verzeichnis prüfen.",
      "保存できませんでした。フォルダ「データ」を確かめてください、お願いします！ "
      "👨\u200D👩\u200D👧\u200D👦👍🏽✌\uFE0F🇫🇷😀 in /home/안나/🎮🎮🎮/",
  };
  for (const std::string& text : texts) {
    for (size_t columns = 1; columns <= 90; ++columns) {
      SCOPED_TRACE(testing::Message() << columns << " columns: " << text);
      const std::string wrapped = host::WrapBoxText(text, columns);
      ExpectLinesFit(wrapped, columns);
      ASSERT_EQ(WithoutBlanks(wrapped), WithoutBlanks(text));
      ASSERT_EQ(host::WrapBoxText(wrapped, columns), wrapped);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Measured widths: a narrow letter takes less of the line than a wide one.
TEST(BoxTextWrap, LinesFitMeasuredWidths) {
  const host::ClusterWidth pixels = [](const std::string& cluster) -> size_t {
    return cluster == "i" ? 3 : cluster == "m" ? 11 : cluster == " " ? 4 : 7;
  };
  EXPECT_EQ(host::WrapBoxText("iiii iiii mmm", 35, pixels), "iiii iiii\nmmm");
  EXPECT_EQ(host::WrapBoxText("mmmmmmmm", 35, pixels), "mmm\nmmm\nmm");
  // The joined sequence is measured whole: 7, not 7 for each of its letters.
  EXPECT_EQ(host::WrapBoxText("ab 👨\u200D👩\u200D👧 c", 20, pixels), "ab\n👨\u200D👩\u200D👧 c");
}

}  // namespace
