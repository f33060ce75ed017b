#include "host/shell/TextClusters.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Whether `letter` lies in one of `ranges`, which are in order.
template <size_t N>
bool InRanges(const CodeRange (&ranges)[N], char32_t letter) {
  const CodeRange* after =
      std::upper_bound(std::begin(ranges), std::end(ranges), letter,
                       [](char32_t c, const CodeRange& range) { return c < range.first; });
  return after != std::begin(ranges) && letter <= std::prev(after)->last;
}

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

// The format characters, drawn as nothing: the soft hyphen, the joiners
// and direction marks, the variation selectors, the byte order mark and
// the tags, in order.
constexpr CodeRange kInvisible[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x180B, 0x180F}, {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x206F}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xE0000, 0xE0FFF},
};

// The letters that belong to the cluster of the letter before them: the
// combining marks of the common scripts, the zero width (non-)joiner, the
// variation selectors, the emoji skin tones and the tags, in order.
constexpr CodeRange kExtending[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC},   {0x06DF, 0x06E4},   {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D},
    {0x20D0, 0x20FF},   {0x3099, 0x309A},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

// Closing punctuation that a line never starts with, in order.
constexpr char32_t kClosingMarks[] = {
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017,
    0x3019, 0x301B, 0x301E, 0x301F, 0x30FB, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64,
};

constexpr char32_t kJoiner = 0x200D;

bool IsRegional(char32_t letter) { return letter >= 0x1F1E6 && letter <= 0x1F1FF; }

}  // namespace

char32_t host::NextLetter(const std::string& text, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at++]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t letter = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; at < text.size() && IsContinuation(text[at]); ++at)
    letter = (letter << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
  return letter;
}

size_t host::ClusterEnd(const std::string& text, size_t at) {
  const bool flag = IsRegional(NextLetter(text, at));
  bool joined = false;      // the letter before was a joiner
  bool flag_whole = false;  // a flag's second half came
  while (at < text.size()) {
    size_t next = at;
    const char32_t letter = NextLetter(text, next);
    const bool joins = (joined && letter != ' ') || InRanges(kExtending, letter) ||
                       (flag && !flag_whole && IsRegional(letter));
    if (!joins) break;
    flag_whole = flag_whole || IsRegional(letter);
    joined = letter == kJoiner;
    at = next;
  }
  return at;
}

size_t host::LetterColumns(char32_t letter) {
  // A skin tone, among the pictographs, stands as a picture of its own
  // where no face joins it to the letter before.
  if (InRanges(kWideLetters, letter)) return 2;
  return InRanges(kExtending, letter) || InRanges(kInvisible, letter) ? 0 : 1;
}

bool host::ExtendsCluster(char32_t letter) { return InRanges(kExtending, letter); }

bool host::DrawsNothing(char32_t letter) { return InRanges(kInvisible, letter); }

bool host::IsClosingMark(char32_t letter) {
  return std::binary_search(std::begin(kClosingMarks), std::end(kClosingMarks), letter);
}
