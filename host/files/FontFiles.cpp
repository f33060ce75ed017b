/*
 * Asks fontconfig for scalable fonts ranked for a family and turns the answer into plain pairs of
 * file path and face index. The letter in the search pattern only influences the ranking, so fonts
 * without it can still come back; each font's own character set is checked afterwards to drop
 * those.
 */
#include "host/files/FontFiles.h"

#include <fontconfig/fontconfig.h>

namespace host {
namespace {

// fontconfig's sorted fonts for `family` holding `letter` (any when 0).
FcFontSet* SortedFonts(FcConfig* config, const char* family, char32_t letter) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = letter != 0 ? FcCharSetCreate() : nullptr;
  FcFontSet* fonts = nullptr;
  const bool asked = pattern != nullptr &&
                     FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family)) &&
                     FcPatternAddBool(pattern, FC_SCALABLE, FcTrue) &&
                     (letter == 0 || (wanted != nullptr && FcCharSetAddChar(wanted, letter) &&
                                      FcPatternAddCharSet(pattern, FC_CHARSET, wanted)));
  if (asked && FcConfigSubstitute(config, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // With trimming on (FcTrue), fontconfig leaves out fonts that add no characters to those
    // ranked before them, so the list is shorter than all the installed fonts.
    fonts = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  }
  // Reached also when a step above failed, so neither object leaks; the pattern holds its own
  // reference to the character set.
  if (wanted != nullptr) FcCharSetDestroy(wanted);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return fonts;
}

bool Has(FcPattern* font, char32_t letter) {
  FcCharSet* has = nullptr;
  return letter == 0 ||
         (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, letter));
}

}  // namespace

std::vector<FontFile> InstalledFonts(FcConfig* config, const char* family, char32_t letter) {
  std::vector<FontFile> files;
  FcFontSet* fonts = SortedFonts(config, family, letter);
  if (fonts == nullptr) return files;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* path = nullptr;
    int index = 0;
    if (!Has(font, letter) || FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The path still belongs to the font set here; FontFile's string copies it before the set is
    // destroyed.
    files.push_back(FontFile{reinterpret_cast<const char*>(path), index});
  }
  FcFontSetDestroy(fonts);
  return files;
}

}  // namespace host
