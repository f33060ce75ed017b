#include "host/core/XmlText.h"

#include <algorithm>
#include <cstring>

#include "host/core/w32codepage.h"

namespace {

constexpr size_t kParserPadding = 8;

// The text just after the first `end` at or after `p`, or null.
const char* SkipPast(const char* p, const char* end) {
  p = std::strstr(p, end);
  return p != nullptr ? p + std::strlen(end) : nullptr;
}

// From just after a tag's '<' to just after its '>', passing over quoted
// values; `empty` tells whether the tag closed itself with "/>".
const char* SkipTag(const char* p, bool& empty) {
  for (char previous = '\0'; *p != '\0'; previous = *p++) {
    if (*p == '"' || *p == '\'') {
      p = std::strchr(p + 1, *p);
      if (p == nullptr) return nullptr;
    } else if (*p == '>') {
      empty = previous == '/';
      return p + 1;
    }
  }
  return nullptr;
}

// Whether start tags nest deeper than `max_depth`, counted as the parser meets
// them; comments, CDATA sections and declarations hold no elements. Where the
// text is malformed the count errs on the deep side, which only refuses what
// the parser would refuse anyway.
bool NestsTooDeep(const char* p, int max_depth) {
  int depth = 0;
  while (p != nullptr && (p = std::strchr(p, '<')) != nullptr) {
    if (std::strncmp(p, "<!--", 4) == 0) {
      p = SkipPast(p + 4, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p = SkipPast(p + 9, "]]>");
    } else if (p[1] == '?' || p[1] == '!') {
      p = SkipPast(p + 2, ">");
    } else if (p[1] == '/') {
      depth = depth > 0 ? depth - 1 : 0;
      p = SkipPast(p + 2, ">");
    } else {
      bool empty = false;
      p = SkipTag(p + 1, empty);
      if (!empty && ++depth > max_depth) return true;
    }
  }
  return false;
}

}  // namespace

namespace host {

bool ParseXmlText(TiXmlDocument& document, std::string text, int max_depth, TiXmlEncoding encoding,
                  size_t* unread) {
  if (unread != nullptr) *unread = 0;
  // The text as given, where a repair may move its bytes and `unread` asks.
  std::string given;
  if (encoding == TIXML_ENCODING_UTF8) {
    std::string valid = ValidUtf8(text);
    if (unread != nullptr) given = std::move(text);
    text = std::move(valid);
  }
  const size_t length = text.size();
  text.append(kParserPadding, '\0');
  if (NestsTooDeep(text.c_str(), max_depth)) {
    document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  // The parser returns where it stopped, past the last node and the white
  // space after it, at the first byte it could not take as a node; null
  // when that is a zero byte (the end of the text, or one inside it).
  const char* end = document.Parse(text.c_str(), nullptr, encoding);
  if (document.Error()) return false;
  if (unread != nullptr) {
    const size_t parsed = end != nullptr ? static_cast<size_t>(end - text.c_str()) : std::strlen(text.c_str());
    const size_t stop = std::min(parsed, length);
    *unread = encoding == TIXML_ENCODING_UTF8 ? given.size() - ValidUtf8Source(given, stop) : length - stop;
  }
  return true;
}

}  // namespace host
