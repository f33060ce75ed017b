#include "host/shell/BoxFaces.h"

#include <fontconfig/fontconfig.h>

namespace {

// The installed fonts in the order of preference of fontconfig's
// configuration `config` for a text in `family`, holding `letter` unless it
// is 0; null when there are none.
FcFontSet* FontsFor(FcConfig* config, const char* family, char32_t letter) {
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
    fonts = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  }
  if (wanted != nullptr) FcCharSetDestroy(wanted);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  return fonts;
}

// Whether fontconfig says `font` has `letter` (any letter when it is 0).
bool Has(FcPattern* font, char32_t letter) {
  FcCharSet* has = nullptr;
  return letter == 0 ||
         (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, letter));
}

}  // namespace

namespace host {

BoxFaces::BoxFaces(int pixels) : pixels_(pixels) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  config_ = FcInitLoadConfigAndFonts();
  if (config_ == nullptr) return;
  FcFontSet* fonts = FontsFor(config_, "DejaVu Sans", 0);
  for (int i = 0; fonts != nullptr && i < fonts->nfont && main_ == nullptr; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    main_ = Open(reinterpret_cast<const char*>(file), index);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
}

BoxFaces::~BoxFaces() {
  // The library closes every face opened with it.
  if (library_ != nullptr) FT_Done_FreeType(library_);
  if (config_ != nullptr) FcConfigDestroy(config_);
}

FT_Face BoxFaces::FaceFor(char32_t letter) {
  if (main_ == nullptr) return nullptr;
  if (FT_Get_Char_Index(main_, letter) != 0) return main_;
  const auto known = chosen_.find(letter);
  if (known != chosen_.end()) return known->second;
  FT_Face face = Find(letter);
  chosen_[letter] = face;
  return face;
}

FT_Face BoxFaces::Find(char32_t letter) {
  FcFontSet* fonts = FontsFor(config_, "sans-serif", letter);
  if (fonts == nullptr) return nullptr;
  FT_Face found = nullptr;
  for (int i = 0; i < fonts->nfont && found == nullptr; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!Has(font, letter) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    FT_Face face = Open(reinterpret_cast<const char*>(file), index);
    if (face != nullptr && FT_Get_Char_Index(face, letter) != 0) found = face;
  }
  FcFontSetDestroy(fonts);
  return found;
}

// Only faces that scale: a face of fixed bitmap sizes cannot take the
// box's size.
FT_Face BoxFaces::Open(const std::string& file, int index) {
  const std::string key = file + "#" + std::to_string(index);
  const auto open = faces_.find(key);
  if (open != faces_.end()) return open->second;
  FT_Face face = nullptr;
  if (library_ == nullptr || FT_New_Face(library_, file.c_str(), index, &face) != 0) face = nullptr;
  if (face != nullptr && (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, pixels_) != 0)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  faces_[key] = face;
  return face;
}

}  // namespace host
