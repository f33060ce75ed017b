#pragma once
// Letters and clusters of UTF-8 text, as a message box measures, breaks and
// draws it. A cluster is what a reader takes for one letter: a letter with
// the marks that change it (accents, variation selectors, emoji skin tones,
// tags) and the letters joined to it (those after a zero width joiner, the
// second half of a flag). A line never breaks inside a cluster.

#include <cstddef>
#include <string>

namespace host {

// The letter starting at `at` (a stray continuation byte counts with its
// lead): its code point, and `at` moved past it. `at` < text.size().
char32_t NextLetter(const std::string& text, size_t& at);

// The end of the cluster starting at `at` (< text.size()): the byte after
// its last letter.
size_t ClusterEnd(const std::string& text, size_t at);

// The columns a fixed-pitch font gives `letter`: two for an East Asian wide
// letter (Chinese, Japanese, Korean, fullwidth forms, pictographs), none for
// one drawn with the letter before it or not at all (marks, joiners,
// selectors, tags), else one.
size_t LetterColumns(char32_t letter);

// Whether `letter` belongs to the cluster of the letter before it: a
// combining mark, a variation selector, a joiner, an emoji skin tone, a tag.
bool ExtendsCluster(char32_t letter);

// Whether `letter` is drawn as nothing: the joiners, variation selectors,
// tags and other format characters, which only change how the letters
// around them are drawn.
bool DrawsNothing(char32_t letter);

// Whether a line must not start with `letter`: the closing punctuation of
// Chinese and Japanese text (。、，．！？：；」』）〉》】 and their kin),
// which stays with the letter before it.
bool IsClosingMark(char32_t letter);

}  // namespace host
