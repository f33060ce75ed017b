#pragma once
// Faces for the characters that the game's fonts lack. fontconfig names an
// installed face that has the character (Debian's Droid fallback or Noto CJK
// faces for Chinese and Japanese, for example), and FreeType opens it once
// for the rest of the run, so that a player's name in another script is
// drawn rather than shown as boxes or question marks. Without fontconfig's
// configuration or such a face nothing is found, and the fonts draw as
// before. Main thread only.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>

class GFallbackFaces {
 public:
  // The one set of the process.
  static GFallbackFaces& Instance();
  GFallbackFaces(const GFallbackFaces&) = delete;
  GFallbackFaces& operator=(const GFallbackFaces&) = delete;

  // A face whose character map has the character, or null when no
  // installed face has it. The face stays open until the program ends; its
  // size is the caller's to set before each use. Every character is looked
  // up once.
  FT_Face FaceFor(char32_t code);

 private:
  GFallbackFaces() = default;
  ~GFallbackFaces();
  FT_Face Find(char32_t code);
  FT_Face Open(const std::string& file, int index);

  FT_Library library = nullptr;
  bool started = false;
  std::map<std::string, FT_Face> faces;  // by file and face index
  std::map<char32_t, FT_Face> chosen;    // null: no face has it
};
