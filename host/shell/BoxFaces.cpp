/*
 * Picks the font face for each letter: the main face answers first, then fontconfig's sans-serif
 * list is searched and the outcome remembered. Faces are opened through one cache and belong to
 * the FreeType library, so callers must not release them. If setup fails, the main face stays null
 * and FaceFor returns null.
 */
#include "host/shell/BoxFaces.h"

#include <fontconfig/fontconfig.h>

#include "host/files/FontFiles.h"

namespace host {

BoxFaces::BoxFaces(int pixels) : pixels_(pixels) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  config_ = FcInitLoadConfigAndFonts();
  if (config_ == nullptr) return;
  // The first file that opens as a usable face wins; the rest are skipped.
  for (const FontFile& file : InstalledFonts(config_, "DejaVu Sans", 0))
    if (main_ == nullptr) main_ = Open(file.path, file.index);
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
  for (const FontFile& file : InstalledFonts(config_, "sans-serif", letter)) {
    // A face lacking this letter stays open in the cache, ready for a later letter.
    FT_Face face = Open(file.path, file.index);
    if (face != nullptr && FT_Get_Char_Index(face, letter) != 0) return face;
  }
  return nullptr;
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
  // Failures are stored as null, so an unusable file is not tried again.
  faces_[key] = face;
  return face;
}

}  // namespace host
