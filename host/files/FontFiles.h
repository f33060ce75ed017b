#pragma once
// The installed font files that can draw a letter, as fontconfig knows them:
// what the game's texts and the message boxes fall back on for a letter
// their own face lacks.

#include <string>
#include <vector>

typedef struct _FcConfig FcConfig;  // as fontconfig declares it

namespace host {

// A face in an installed font file.
struct FontFile {
  std::string path;
  int index = 0;  // of the face in the file
};

// The installed scalable fonts in the order of preference of fontconfig's
// configuration `config` (null: the current one) for a text in `family`,
// those fontconfig says lack `letter` left out (none when it is 0); empty
// when there are none.
std::vector<FontFile> InstalledFonts(FcConfig* config, const char* family, char32_t letter);

}  // namespace host
