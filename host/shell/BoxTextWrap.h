#pragma once
// Breaks a message box's text into lines that fit the box, as a system box
// wraps what it is given. SDL's X11 box breaks lines only at line feeds and
// grows as wide as its longest line, so a long text is wrapped before it is
// handed over.

#include <cstddef>
#include <string>

namespace host {

// `text` (UTF-8) with every line at most `columns` columns wide, `columns`
// > 0: a letter takes one column, an East Asian wide letter (Chinese,
// Japanese, Korean, fullwidth forms, pictographs) two, as a fixed-pitch font
// draws it. Lines break at spaces (the spaces at a break go, others stay);
// line feeds already in the text stay; a word longer than a line (a path)
// starts a line of its own and breaks after its last '/' that fits, or else
// after the letters that fit (at least one). A UTF-8 sequence is never split.
// A text whose lines all fit comes back unchanged.
std::string WrapBoxText(const std::string& text, size_t columns);

}  // namespace host
