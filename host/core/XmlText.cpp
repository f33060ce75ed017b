#include "host/core/XmlText.h"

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

bool ParseXmlText(TiXmlDocument& document, std::string text, int max_depth, TiXmlEncoding encoding) {
  if (encoding == TIXML_ENCODING_UTF8) text = ValidUtf8(text);
  text.append(kParserPadding, '\0');
  if (NestsTooDeep(text.c_str(), max_depth)) {
    document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
  }
  document.Parse(text.c_str(), nullptr, encoding);
  return !document.Error();
}

}  // namespace host
