#pragma once
// Parsing XML text with TinyXML safely. Every reader of XML files that a user
// can change goes through here, so that no document can make the parser read
// past its text or run out of stack.

#include <tinyxml.h>

#include <string>

namespace host {

// Parses `text` into `document` and tells whether it parsed without error.
// TinyXML steps over a multi-byte character by the length its lead byte
// announces, also when that swallows the quote or bracket after a stray lead
// byte or the text ends inside it. Text parsed as UTF-8 is therefore first
// made well-formed (host::ValidUtf8), and every text is padded with zero
// bytes the parser cannot step past. TinyXML also parses, prints and deletes
// nested elements recursively: a document whose start tags nest deeper than
// `max_depth` is refused (the document then reports a parsing error).
// With `unread`, a text that parsed tells there how many of its bytes follow
// the end of the document (white space after it aside): bytes no node holds,
// which the parser stopped before (0 when it parsed to the end; on an error
// 0 as well). They are counted in `text` as given, before any repair.
bool ParseXmlText(TiXmlDocument& document, std::string text, int max_depth, TiXmlEncoding encoding,
                  size_t* unread = nullptr);

}  // namespace host
