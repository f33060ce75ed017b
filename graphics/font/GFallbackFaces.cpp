/*
 * Finds a fallback face through two caches. FaceFor keeps the answer for each character; on a
 * miss, Find goes through the installed fonts in order and opens them with Open, which keeps faces
 * by file and index. Both caches keep failures as null, so they are not tried again.
 */
#include "graphics/font/GFallbackFaces.h"

#include <fontconfig/fontconfig.h>

#include "host/files/FontFiles.h"

GFallbackFaces& GFallbackFaces::Instance() {
  static GFallbackFaces faces;
  return faces;
}

GFallbackFaces::~GFallbackFaces() {
  for (auto& entry : faces)
    if (entry.second != nullptr) FT_Done_Face(entry.second);
  // The library must outlive its faces: releasing it first would leave the loop above closing
  // freed ones.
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
    // Set before the attempt, so a failed start is not repeated.
    started = true;
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  if (library == nullptr) return nullptr;
  for (const host::FontFile& file : host::InstalledFonts(nullptr, "sans-serif", code)) {
    FT_Face face = Open(file.path, file.index);
    if (face != nullptr && FT_Get_Char_Index(face, code) != 0) return face;
  }
  return nullptr;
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
