#pragma once
// Breaks a message box's text into lines that fit the box, as a system box
// wraps what it is given: the box draws each line as it comes.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace host {

// The width of a cluster (a letter with what joins it, TextClusters.h), a
// space among them, in the unit of the line's width.
using ClusterWidth = std::function<size_t(const std::string& cluster)>;

// The width of `text`: the sum of its clusters' widths.
size_t TextWidth(const std::string& text, const ClusterWidth& widthOf);

// The lines of `text`, split at its line feeds (one line more than it has
// line feeds).
std::vector<std::string> SplitLines(const std::string& text);

// `text` (UTF-8) with every line at most `width` wide, `width` > 0, each
// cluster as wide as `widthOf` says. Lines break at spaces (the spaces at a
// break go, others stay); line feeds already in the text stay; a word
// longer than a line (a path) starts a line of its own and breaks after
// its last '/' that fits, or else after the clusters that fit (at least
// one). A line breaks only between clusters, and never before a closing
// mark of Chinese or Japanese text ("。", "」"...): the letter before it goes
// to the next line with it, unless it is the line's only letter. A text
// whose lines all fit comes back unchanged.
std::string WrapBoxText(const std::string& text, size_t width, const ClusterWidth& widthOf);

// The same for a fixed-pitch font, `columns` columns wide: a cluster takes
// the columns of its letters (LetterColumns), a space one.
std::string WrapBoxText(const std::string& text, size_t columns);

}  // namespace host
