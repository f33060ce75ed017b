#include "graphics/font/GFallbackFaces.h"

#include <fontconfig/fontconfig.h>

namespace {

// The installed fonts in fontconfig's order of preference for a sans-serif
// text holding `code`; null when fontconfig has none.
FcFontSet* FontsFor(char32_t code) {
  FcCharSet* wanted = FcCharSetCreate();
  FcPattern* pattern = FcPatternCreate();
  FcFontSet* fonts = nullptr;
  if (wanted != nullptr && pattern != nullptr && FcCharSetAddChar(wanted, code) &&
      FcPatternAddCharSet(pattern, FC_CHARSET, wanted) &&
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif")) &&
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  }
  if (pattern != nullptr) FcPatternDestroy(pattern);
  if (wanted != nullptr) FcCharSetDestroy(wanted);
  return fonts;
}

}  // namespace

GFallbackFaces& GFallbackFaces::Instance() {
  static GFallbackFaces faces;
  return faces;
}

GFallbackFaces::~GFallbackFaces() {
  for (auto& entry : faces)
    if (entry.second != nullptr) FT_Done_Face(entry.second);
  if (library != nullptr) FT_Done_FreeType(library);
  if (started) FcFini();
}

FT_Face GFallbackFaces::FaceFor(char32_t code) {
  const auto known = chosen.find(code);
  if (known != chosen.end()) return known->second;
  FT_Face face = Find(code);
  chosen[code] = face;
  return face;
}

FT_Face GFallbackFaces::Find(char32_t code) {
  if (!started) {
    started = true;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  if (library == nullptr) return nullptr;
  FcFontSet* fonts = FontsFor(code);
  if (fonts == nullptr) return nullptr;
  FT_Face found = nullptr;
  for (int i = 0; i < fonts->nfont && found == nullptr; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, code))
      continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FT_Face face = Open(reinterpret_cast<const char*>(file), index);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0) found = face;
  }
  FcFontSetDestroy(fonts);
  return found;
}

// Only faces that scale: a face of fixed bitmap sizes cannot follow the
// size of the text it stands in for.
FT_Face GFallbackFaces::Open(const std::string& file, int index) {
  const std::string key = file + "#" + std::to_string(index);
  const auto open = faces.find(key);
  if (open != faces.end()) return open->second;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) != 0) face = nullptr;
  if (face != nullptr && !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  faces[key] = face;
  return face;
}
