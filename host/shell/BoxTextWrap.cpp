#include "host/shell/BoxTextWrap.h"

#include <algorithm>
#include <vector>

#include "host/shell/TextClusters.h"

namespace {

// The clusters of a text by their widths.
class Measure {
 public:
  explicit Measure(const host::ClusterWidth& widthOf) : widthOf_(widthOf) {}

  size_t Width(const std::string& text) const { return host::TextWidth(text, widthOf_); }

  // The byte length of the longest start of `text` that is at most `width`
  // wide, never less than its first cluster, and not followed by a closing
  // mark unless it is that one cluster.
  size_t PrefixBytes(const std::string& text, size_t width) const {
    std::vector<size_t> ends;
    for (size_t used = 0, at = 0; at < text.size();) {
      const size_t end = host::ClusterEnd(text, at);
      used += widthOf_(text.substr(at, end - at));
      if (used > width && !ends.empty()) break;
      ends.push_back(at = end);
    }
    while (ends.size() > 1 && ends.back() < text.size() && StartsWithClosingMark(text, ends.back()))
      ends.pop_back();
    return ends.back();
  }

 private:
  static bool StartsWithClosingMark(const std::string& text, size_t at) {
    return host::IsClosingMark(host::NextLetter(text, at));
  }

  const host::ClusterWidth& widthOf_;
};

// Where a word longer than a line breaks: after its last '/' within the
// first `width` (never at its very start), else after the clusters that fit.
size_t WordBreak(const Measure& measure, const std::string& word, size_t width) {
  const size_t limit = measure.PrefixBytes(word, width);
  const size_t slash = word.rfind('/', limit - 1);
  return slash != std::string::npos && slash > 0 ? slash + 1 : limit;
}

// The lines of one paragraph (a text without line feeds), given word by
// word with the spaces before each.
class LineFiller {
 public:
  LineFiller(const Measure& measure, size_t width) : measure_(measure), width_(width) {}

  void Add(size_t spaces, std::string word) {
    const size_t spaces_width = spaces * measure_.Width(" ");
    const size_t word_width = measure_.Width(word);
    if (line_width_ + spaces_width + word_width <= width_) {
      line_ += std::string(spaces, ' ') + word;
      line_width_ += spaces_width + word_width;
      return;
    }
    // The line breaks here, and the spaces at the break go.
    if (word.empty()) return;
    if (!line_.empty()) Flush();
    while (measure_.Width(word) > width_) {
      const size_t cut = WordBreak(measure_, word, width_);
      line_ = word.substr(0, cut);
      word.erase(0, cut);
      if (!word.empty()) Flush();
    }
    line_ += word;
    line_width_ = measure_.Width(line_);
  }

  std::string Finish() {
    lines_ += line_;
    return lines_;
  }

 private:
  void Flush() {
    lines_ += line_ + '\n';
    line_.clear();
    line_width_ = 0;
  }

  const Measure& measure_;
  size_t width_;
  std::string line_;
  size_t line_width_ = 0;
  std::string lines_;
};

std::string WrapParagraph(const std::string& paragraph, const Measure& measure, size_t width) {
  if (measure.Width(paragraph) <= width) return paragraph;
  LineFiller filler(measure, width);
  for (size_t at = 0; at < paragraph.size();) {
    const size_t word = std::min(paragraph.find_first_not_of(' ', at), paragraph.size());
    const size_t end = std::min(paragraph.find(' ', word), paragraph.size());
    filler.Add(word - at, paragraph.substr(word, end - word));
    at = end;
  }
  return filler.Finish();
}

size_t ClusterColumns(const std::string& cluster) {
  size_t columns = 0;
  for (size_t at = 0; at < cluster.size();) columns += host::LetterColumns(host::NextLetter(cluster, at));
  return columns;
}

}  // namespace

size_t host::TextWidth(const std::string& text, const ClusterWidth& widthOf) {
  size_t width = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = ClusterEnd(text, at);
    width += widthOf(text.substr(at, end - at));
    at = end;
  }
  return width;
}

std::vector<std::string> host::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string host::WrapBoxText(const std::string& text, size_t width, const ClusterWidth& widthOf) {
  const Measure measure(widthOf);
  std::string wrapped;
  const std::vector<std::string> paragraphs = SplitLines(text);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) wrapped += '\n';
    wrapped += WrapParagraph(paragraphs[i], measure, width);
  }
  return wrapped;
}

std::string host::WrapBoxText(const std::string& text, size_t columns) {
  return WrapBoxText(text, columns, ClusterColumns);
}
