#include "host/shell/BoxTextWrap.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct CodeRange {
  char32_t first;
  char32_t last;
};

// The letters a fixed-pitch font draws two cells wide: the East Asian Wide
// and Fullwidth blocks (ideographs, kana, Hangul, Yi, fullwidth forms) and
// the pictograph blocks, in order. Our own table rather than the C library's
// wcwidth, which answers only under a UTF-8 locale the program would have to
// set for the whole process, and answers by the library's Unicode version:
// the table gives every machine the same lines.
constexpr CodeRange kWideLetters[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

size_t LetterColumns(char32_t letter) {
  const CodeRange* after = std::upper_bound(std::begin(kWideLetters), std::end(kWideLetters), letter,
                                            [](char32_t c, const CodeRange& range) { return c < range.first; });
  return after != std::begin(kWideLetters) && letter <= std::prev(after)->last ? 2 : 1;
}

// The letter starting at `at` (a stray continuation byte counts with its
// lead): its code point, and `at` moved past it.
char32_t NextLetter(const std::string& text, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at++]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t letter = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; at < text.size() && IsContinuation(text[at]); ++at)
    letter = (letter << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
  return letter;
}

// The columns `text` takes: one a letter, two a wide one.
size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (size_t at = 0; at < text.size();) columns += LetterColumns(NextLetter(text, at));
  return columns;
}

// The byte length of the longest start of `text` that takes at most
// `columns` columns, and never less than its first letter.
size_t PrefixBytes(const std::string& text, size_t columns) {
  size_t bytes = 0;
  for (size_t used = 0, at = 0; at < text.size();) {
    used += LetterColumns(NextLetter(text, at));
    if (used > columns && bytes > 0) break;
    bytes = at;
  }
  return bytes;
}

// Where a word longer than a line breaks: after its last '/' within the
// first `columns` columns (never at its very start), else after them.
size_t WordBreak(const std::string& word, size_t columns) {
  const size_t limit = PrefixBytes(word, columns);
  const size_t slash = word.rfind('/', limit - 1);
  return slash != std::string::npos && slash > 0 ? slash + 1 : limit;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The lines of one paragraph (a text without line feeds), given word by
// word with the spaces before each.
class LineFiller {
 public:
  explicit LineFiller(size_t columns) : columns_(columns) {}

  void Add(size_t spaces, std::string word) {
    if (Columns(line_) + spaces + Columns(word) <= columns_) {
      line_ += std::string(spaces, ' ') + word;
      return;
    }
    // The line breaks here, and the spaces at the break go.
    if (word.empty()) return;
    if (!line_.empty()) Flush();
    while (Columns(word) > columns_) {
      const size_t cut = WordBreak(word, columns_);
      line_ = word.substr(0, cut);
      word.erase(0, cut);
      if (!word.empty()) Flush();
    }
    line_ += word;
  }

  std::string Finish() {
    lines_ += line_;
    return lines_;
  }

 private:
  void Flush() {
    lines_ += line_ + '\n';
    line_.clear();
  }

  size_t columns_;
  std::string line_;
  std::string lines_;
};

std::string WrapParagraph(const std::string& paragraph, size_t columns) {
  if (Columns(paragraph) <= columns) return paragraph;
  LineFiller filler(columns);
  for (size_t at = 0; at < paragraph.size();) {
    const size_t word = std::min(paragraph.find_first_not_of(' ', at), paragraph.size());
    const size_t end = std::min(paragraph.find(' ', word), paragraph.size());
    filler.Add(word - at, paragraph.substr(word, end - word));
    at = end;
  }
  return filler.Finish();
}

}  // namespace

std::string host::WrapBoxText(const std::string& text, size_t columns) {
  std::string wrapped;
  const std::vector<std::string> paragraphs = SplitAt(text, '\n');
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) wrapped += '\n';
    wrapped += WrapParagraph(paragraphs[i], columns);
  }
  return wrapped;
}
