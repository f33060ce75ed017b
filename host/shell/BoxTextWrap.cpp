#include "host/shell/BoxTextWrap.h"

#include <vector>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Code points in `text`; a stray continuation byte counts with its lead.
size_t Columns(const std::string& text) {
  size_t count = 0;
  for (char c : text)
    if (!IsContinuation(c)) ++count;
  return count;
}

// The byte length of the first `columns` characters of `text`.
size_t PrefixBytes(const std::string& text, size_t columns) {
  size_t bytes = 0;
  for (size_t seen = 0; bytes < text.size(); ++bytes) {
    if (!IsContinuation(text[bytes]) && seen++ == columns) break;
  }
  return bytes;
}

// Where a word longer than a line breaks: after its last '/' within the
// first `columns` characters (never at its very start), else after them.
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

// The lines of one paragraph (a text without line feeds).
class LineFiller {
 public:
  explicit LineFiller(size_t columns) : columns_(columns) {}

  void Add(std::string word) {
    if (!started_) {
      started_ = true;
    } else if (Columns(line_) + 1 + Columns(word) <= columns_) {
      line_ += ' ';
    } else {
      Flush();
    }
    while (Columns(line_) + Columns(word) > columns_) {
      if (!line_.empty()) Flush();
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
  bool started_ = false;
  std::string line_;
  std::string lines_;
};

std::string WrapParagraph(const std::string& paragraph, size_t columns) {
  if (Columns(paragraph) <= columns) return paragraph;
  LineFiller filler(columns);
  for (const std::string& word : SplitAt(paragraph, ' ')) filler.Add(word);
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
